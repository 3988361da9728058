// The 6845 CRT controller of the CGA, MDA and Hercules cards (and the CGA-style CRTC
// of the MCGA): 18 registers behind an index port. Which registers read back depends
// on the chip; a plain 6845 returns only the cursor and light-pen registers.
#pragma once

#include <array>
#include <cstdint>

#include "pc/video/beam.h"

namespace lumi::pc {

// Register numbers.
namespace crtc {
inline constexpr uint8_t kHTotal = 0x00;
inline constexpr uint8_t kHDisplayed = 0x01;
inline constexpr uint8_t kHSyncPos = 0x02;
inline constexpr uint8_t kSyncWidth = 0x03;
inline constexpr uint8_t kVTotal = 0x04;
inline constexpr uint8_t kVTotalAdjust = 0x05;
inline constexpr uint8_t kVDisplayed = 0x06;
inline constexpr uint8_t kVSyncPos = 0x07;
inline constexpr uint8_t kInterlace = 0x08;
inline constexpr uint8_t kMaxScanLine = 0x09;
inline constexpr uint8_t kCursorStart = 0x0A;  // bits 5-6: 01 = cursor off
inline constexpr uint8_t kCursorEnd = 0x0B;
inline constexpr uint8_t kStartHigh = 0x0C;
inline constexpr uint8_t kStartLow = 0x0D;
inline constexpr uint8_t kCursorHigh = 0x0E;
inline constexpr uint8_t kCursorLow = 0x0F;
inline constexpr uint8_t kCount = 18;
}  // namespace crtc

struct Crtc6845 {
  std::array<uint8_t, crtc::kCount> regs{};  // register file
  uint8_t index = 0;                         // selected register (5 bits)
  bool allReadable = false;                  // a CRTC variant whose registers all read back

  void selectIndex(uint8_t v) { index = v & 0x1F; }
  // A write to one of the ports the 6845 answers at: even ports take the index, odd ones
  // the data. True when a register changed.
  bool writePort(uint16_t port, uint8_t v) {
    if (port & 1) return write(v);
    selectIndex(v);
    return false;
  }
  // False when the write changed nothing visible.
  bool write(uint8_t v) {
    if (index >= crtc::kCount || regs[index] == v) return false;
    regs[index] = v;
    return true;
  }
  uint8_t read() const {
    if (index >= crtc::kCount) return 0;
    if (allReadable || index >= crtc::kCursorHigh) return regs[index];
    return 0;
  }
  uint16_t startAddress() const {
    return static_cast<uint16_t>((regs[crtc::kStartHigh] & 0x3F) << 8 | regs[crtc::kStartLow]);
  }
  uint16_t cursorAddress() const {
    return static_cast<uint16_t>((regs[crtc::kCursorHigh] & 0x3F) << 8 | regs[crtc::kCursorLow]);
  }
  int scanLinesPerRow() const { return (regs[crtc::kMaxScanLine] & 0x1F) + 1; }
  bool cursorDisabled() const { return (regs[crtc::kCursorStart] & 0x60) == 0x20; }

  // Frame rhythm for characters of dotsPerChar dots at dotClockHz. A 6845's vertical
  // sync lasts 16 lines; its horizontal and vertical totals count from zero.
  BeamTiming timing(uint32_t dotsPerChar, uint64_t dotClockHz) const {
    const uint32_t rowLines = static_cast<uint32_t>(scanLinesPerRow());
    const uint64_t dots = (uint64_t{regs[crtc::kHTotal]} + 1) * dotsPerChar;
    const uint64_t shown = std::min<uint64_t>(regs[crtc::kHDisplayed], regs[crtc::kHTotal] + 1u);
    BeamTiming t;
    t.lineNs = dots * 1000000000ull / dotClockHz;
    t.activeNs = shown * dotsPerChar * 1000000000ull / dotClockHz;
    t.totalLines = (uint32_t{regs[crtc::kVTotal] & 0x7Fu} + 1) * rowLines +
                   (regs[crtc::kVTotalAdjust] & 0x1Fu);
    t.displayLines = uint32_t{regs[crtc::kVDisplayed] & 0x7Fu} * rowLines;
    t.vsyncStart = uint32_t{regs[crtc::kVSyncPos] & 0x7Fu} * rowLines;
    t.vsyncLines = 16;
    return t;
  }
};

}  // namespace lumi::pc
