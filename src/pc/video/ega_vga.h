// The EGA and the VGA: misc output, sequencer, graphics controller, attribute
// controller, a CRTC at 0x3D4 or 0x3B4 (misc output bit 0), input status 1, the VGA's
// DAC, and four planes of video memory behind a window that graphics controller
// register 6 places. The EGA's registers are mostly write-only; the VGA's read back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/video/adapter.h"
#include "pc/video/beam.h"
#include "pc/video/dac.h"

namespace lumi::pc {

// Register numbers and bits of the EGA/VGA register groups.
namespace seq {
inline constexpr uint8_t kReset = 0x00;
inline constexpr uint8_t kClocking = 0x01;     // bit 0: 8-dot characters, bit 3: half clock, bit 5: screen off
inline constexpr uint8_t kMapMask = 0x02;      // planes written
inline constexpr uint8_t kCharMap = 0x03;
inline constexpr uint8_t kMemoryMode = 0x04;   // bit 2: no odd/even, bit 3: chain 4 (VGA)
inline constexpr uint8_t kCount = 5;
inline constexpr uint8_t kEightDots = 0x01;
inline constexpr uint8_t kHalfClock = 0x08;
inline constexpr uint8_t kScreenOff = 0x20;
inline constexpr uint8_t kNoOddEven = 0x04;
inline constexpr uint8_t kChain4 = 0x08;
}  // namespace seq

namespace gc {
inline constexpr uint8_t kSetReset = 0x00;
inline constexpr uint8_t kEnableSetReset = 0x01;
inline constexpr uint8_t kColourCompare = 0x02;
inline constexpr uint8_t kRotate = 0x03;       // bits 0-2 count, bits 3-4 function
inline constexpr uint8_t kReadMap = 0x04;
inline constexpr uint8_t kMode = 0x05;         // bits 0-1 write mode, bit 3 read mode, bit 4 odd/even
inline constexpr uint8_t kMisc = 0x06;         // bit 0 graphics, bits 2-3 memory map
inline constexpr uint8_t kColourDontCare = 0x07;
inline constexpr uint8_t kBitMask = 0x08;
inline constexpr uint8_t kCount = 9;
inline constexpr uint8_t kReadMode1 = 0x08;
inline constexpr uint8_t kOddEven = 0x10;
inline constexpr uint8_t kShiftInterleave = 0x20;  // mode: CGA 2-bit pixels from planes 0/1
inline constexpr uint8_t kShift256 = 0x40;         // mode: VGA 256-colour shifting
inline constexpr uint8_t kGraphics = 0x01;
}  // namespace gc

namespace ac {
inline constexpr uint8_t kPaletteCount = 16;   // registers 0x00..0x0F
inline constexpr uint8_t kModeControl = 0x10;  // bit 1 mono, bit 2 line graphics, bit 3 blink, bit 6 8-bit, bit 7 P54
inline constexpr uint8_t kOverscan = 0x11;
inline constexpr uint8_t kPlaneEnable = 0x12;
inline constexpr uint8_t kPanning = 0x13;
inline constexpr uint8_t kColourSelect = 0x14;  // VGA
inline constexpr uint8_t kCount = 0x15;
inline constexpr uint8_t kPaletteSource = 0x20;  // index bit: the screen shows the palette
inline constexpr uint8_t kMono = 0x02;
inline constexpr uint8_t kLineGraphics = 0x04;
inline constexpr uint8_t kBlink = 0x08;
inline constexpr uint8_t kEightBit = 0x40;
inline constexpr uint8_t kP54Select = 0x80;
}  // namespace ac

namespace vcrtc {
inline constexpr uint8_t kHTotal = 0x00;
inline constexpr uint8_t kHDisplayEnd = 0x01;
inline constexpr uint8_t kVTotal = 0x06;
inline constexpr uint8_t kOverflow = 0x07;
inline constexpr uint8_t kPresetRow = 0x08;
inline constexpr uint8_t kMaxScanLine = 0x09;  // bit 7: double scan (VGA)
inline constexpr uint8_t kCursorStart = 0x0A;  // bit 5: cursor off
inline constexpr uint8_t kCursorEnd = 0x0B;
inline constexpr uint8_t kStartHigh = 0x0C;
inline constexpr uint8_t kStartLow = 0x0D;
inline constexpr uint8_t kCursorHigh = 0x0E;
inline constexpr uint8_t kCursorLow = 0x0F;
inline constexpr uint8_t kVRetraceStart = 0x10;
inline constexpr uint8_t kVRetraceEnd = 0x11;  // bit 7: protect registers 0-7 (VGA)
inline constexpr uint8_t kVDisplayEnd = 0x12;
inline constexpr uint8_t kOffset = 0x13;
inline constexpr uint8_t kUnderline = 0x14;
inline constexpr uint8_t kModeControl = 0x17;  // bits below
inline constexpr uint8_t kCount = 0x19;
inline constexpr uint8_t kBank13 = 0x01;       // clear: address bit 13 from row scan bit 0
inline constexpr uint8_t kBank14 = 0x02;       // clear: address bit 14 from row scan bit 1
inline constexpr uint8_t kAddressWrap = 0x20;  // word mode: bit 15 (else 13) into bit 0
inline constexpr uint8_t kByteMode = 0x40;     // clear: word mode, addresses shifted left
}  // namespace vcrtc

namespace misc {
inline constexpr uint8_t kColourPorts = 0x01;  // CRTC and status at 0x3Dx, else 0x3Bx
inline constexpr uint8_t kRamEnable = 0x02;
inline constexpr uint8_t kClockShift = 2;      // bits 2-3 select the dot clock
inline constexpr uint8_t kNegativeVSync = 0x80;  // 350/480 lines; clear: 200-line monitor mode
}  // namespace misc

class EgaVgaCard : public Adapter {
 public:
  EgaVgaCard(Bus& bus, const AdapterSpec& build);

  bool claims(uint32_t linear) const override;
  uint8_t read8(uint32_t linear) override;
  void write8(uint32_t linear, uint8_t value) override;
  void writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) override;
  bool in8(uint16_t port, uint8_t& value) override;
  bool out8(uint16_t port, uint8_t value) override;
  void render(host::Frame& out) const override;

  bool vga() const { return kind() == CardKind::Vga; }
  // 0 64K, 1 128K, 2 192K, 3 256K, as the BIOS reports it.
  uint8_t memoryCode() const;
  // Input status 1 as it reads now (no time charged, flip-flop untouched).
  uint8_t inputStatus1() const;
  uint16_t crtcBase() const { return (misc_ & misc::kColourPorts) ? 0x3D4 : 0x3B4; }

  // Register files, for tests and for the scan-out.
  uint8_t miscOutput() const { return misc_; }
  const std::array<uint8_t, seq::kCount>& sequencer() const { return seq_; }
  const std::array<uint8_t, gc::kCount>& graphics() const { return gc_; }
  const std::array<uint8_t, ac::kCount>& attribute() const { return ac_; }
  const std::array<uint8_t, vcrtc::kCount>& crtcRegs() const { return crtc_; }
  const std::array<uint8_t, 256 * 3>& dac() const { return dac_.rgb; }
  uint8_t plane(int p, uint32_t offset) const { return memory_[quad(offset & planeMask_) + (p & 3)]; }
  const std::array<uint8_t, 4>& latches() const { return latch_; }

 private:
  // Where the four planes' bytes at a plane offset (within the plane) start.
  uint32_t quad(uint32_t offset) const { return (offset & 3) << planeShift_ | (offset & ~3u); }
  uint8_t& cell(int p, uint32_t offset) { return memory_[quad(offset) + p]; }
  uint8_t cell(int p, uint32_t offset) const { return memory_[quad(offset) + p]; }

  BeamTiming timing() const;
  BeamTiming computeTiming() const;
  void retimed();
  uint32_t windowBase() const {
    static constexpr uint32_t kBases[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    return kBases[(gc_[gc::kMisc] >> 2) & 3];
  }
  uint32_t windowSize() const;
  uint32_t displayLines() const;
  uint32_t memoryAddress(uint32_t ma, uint32_t rowScan) const;
  uint32_t resolveColour(uint8_t index) const;
  uint8_t aluAndMask(int plane, uint8_t data, uint8_t mask) const;
  bool plainWrite(uint8_t planes) const;
  // The planes a CPU write at window offset `a` goes to, and the offset within them.
  struct PlaneSlot {
    uint8_t planes;   // bit per plane
    uint32_t offset;  // within each plane
  };
  PlaneSlot writeSlot(uint32_t a) const;
  // Puts the byte unchanged into the slot's planes; true when that changed one.
  bool storePlain(PlaneSlot slot, uint8_t value);
  // Write mode 2 into the slot's planes; true when that changed one.
  bool storeMode2(PlaneSlot slot, uint8_t value);
  // A plain run into the planes `planes` at offsets from `offset` on, within the plane;
  // true when it changed a byte.
  bool storePlanar(uint8_t planes, uint32_t offset, const uint8_t* src, uint32_t n);
  void writeCrtc(uint8_t value);
  void writeAttribute(uint8_t value);
  bool inCommon(uint16_t port, uint8_t& value);
  void renderTextScreen(host::Frame& out) const;
  void renderGraphicsScreen(host::Frame& out) const;

  uint8_t misc_ = 0;                       // misc output 0x3C2
  uint8_t feature_ = 0;                    // feature control 0x3?A
  std::array<uint8_t, seq::kCount> seq_{};  // sequencer 0x3C5
  uint8_t seqIndex_ = 0;                   // 0x3C4
  std::array<uint8_t, gc::kCount> gc_{};   // graphics controller 0x3CF
  uint8_t gcIndex_ = 0;                    // 0x3CE
  std::array<uint8_t, ac::kCount> ac_{};   // attribute controller
  uint8_t acIndex_ = 0;                    // index with the palette-source bit
  bool acData_ = false;                    // flip-flop: next 0x3C0 write is data
  std::array<uint8_t, vcrtc::kCount> crtc_{};  // CRTC 0x3?5
  uint8_t crtcIndex_ = 0;                  // 0x3?4
  Dac dac_;                                // VGA only: 0x3C6-0x3C9
  // Video memory, the four planes' bytes at one offset side by side (a 32-bit word,
  // plane p in byte p: the latches load it at once), the offsets in four runs of a
  // plane's size by their remainder mod 4. Chain 4 puts byte a in plane a mod 4 at
  // offset a rounded down to four: in the first run, at index a, so that a run of
  // chain-4 bytes is a run of memory.
  std::vector<uint8_t> memory_;
  uint32_t planeMask_ = 0xFFFF;            // plane size minus one
  uint8_t planeShift_ = 16;                // log2 of the plane size
  std::array<uint8_t, 4> latch_{};         // filled by every CPU read
  // Beam timing from the CRTC, sequencer and clock registers, kept until one of them
  // changes: programs poll the status port in tight loops.
  mutable BeamTiming timing_{};
  mutable bool timingKnown_ = false;
  // Input status 1 as last computed, good from statusFrom_ until statusUntil_: a status
  // loop then costs a comparison a read.
  mutable uint8_t status_ = 0;
  mutable uint64_t statusFrom_ = 0;
  mutable uint64_t statusUntil_ = 0;
};

}  // namespace lumi::pc
