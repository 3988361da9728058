// The PC's address space and I/O space. One megabyte of real-mode memory, of which the
// region 0xA0000..0xBFFFF belongs to whatever video cards are plugged in, and 64 K of
// I/O ports. Cards register themselves for memory and ports; an address or port that no
// card claims reads as an empty bus does (0xFF) and swallows writes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace lumi::pc {

inline constexpr uint32_t kMemorySize = 0x100000;
inline constexpr uint32_t kVideoStart = 0xA0000;
inline constexpr uint32_t kVideoEnd = 0xC0000;
inline constexpr uint32_t kVideoPageSize = 0x1000;  // granularity of card mappings

// A real-mode segment:offset address.
struct FarPtr {
  uint16_t seg = 0;  // paragraph
  uint16_t off = 0;  // byte offset within the segment
  constexpr uint32_t linear() const { return ((uint32_t{seg} << 4) + off) & (kMemorySize - 1); }
  static constexpr FarPtr fromLinear(uint32_t a) {
    return FarPtr{static_cast<uint16_t>(a >> 4), static_cast<uint16_t>(a & 15)};
  }
  constexpr FarPtr operator+(uint32_t n) const { return fromLinear(linear() + n); }
  constexpr bool operator==(const FarPtr&) const = default;
};

// A card's video memory as the CPU sees it.
class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  // True when the card currently answers at this linear address.
  virtual bool claims(uint32_t linear) const = 0;
  virtual uint8_t read8(uint32_t linear) = 0;
  virtual void write8(uint32_t linear, uint8_t value) = 0;
  // n bytes from `linear` on, all on mapping pages this card answers at; a card whose
  // write path has a cheap common case overrides it.
  virtual void writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) write8(linear + i, src[i]);
  }
};

// A card's I/O ports. Return false for ports the card does not decode.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool in8(uint16_t port, uint8_t& value) = 0;
  virtual bool out8(uint16_t port, uint8_t value) = 0;
};

// Offsets of the BIOS data area (segment 0x40) that the PC and the programs use.
namespace bda {
inline constexpr uint32_t kBase = 0x400;
inline constexpr uint16_t kEquipment = 0x10;       // word: bits 4-5 initial video mode
inline constexpr uint16_t kKbdFlags = 0x17;        // shift and lock flags
inline constexpr uint16_t kKbdFlags2 = 0x18;       // keys held down
inline constexpr uint16_t kKbdHead = 0x1A;         // word: offset of next key to read
inline constexpr uint16_t kKbdTail = 0x1C;         // word: offset of next free slot
inline constexpr uint16_t kKbdBuffer = 0x1E;       // 16 words (scan << 8 | char)
inline constexpr uint16_t kKbdBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;       // current video mode
inline constexpr uint16_t kColumns = 0x4A;         // word: text columns
inline constexpr uint16_t kPageSize = 0x4C;        // word: bytes per page
inline constexpr uint16_t kPageStart = 0x4E;       // word: start of the active page
inline constexpr uint16_t kCursorPos = 0x50;       // 8 words: (row << 8 | col) per page
inline constexpr uint16_t kCursorShape = 0x60;     // word: (start << 8 | end)
inline constexpr uint16_t kActivePage = 0x62;      // active display page
inline constexpr uint16_t kCrtcPort = 0x63;        // word: 0x3D4 or 0x3B4
inline constexpr uint16_t kModeControl = 0x65;     // last value written to 0x3x8
inline constexpr uint16_t kPalette = 0x66;         // last value written to 0x3D9
inline constexpr uint16_t kRows = 0x84;            // text rows minus one (EGA and later)
inline constexpr uint16_t kCharHeight = 0x85;      // word: scan lines per character
inline constexpr uint16_t kEgaMisc = 0x87;         // EGA: mode options
inline constexpr uint16_t kEgaSwitches = 0x88;     // EGA: switches and feature bits
inline constexpr uint16_t kVgaFlags = 0x89;        // VGA: video display data
inline constexpr uint16_t kDccIndex = 0x8A;        // VGA: display combination index
}  // namespace bda

class Bus {
 public:
  explicit Bus(Clock& clock);
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  Clock& clock() { return clock_; }

  // Memory, through the cards for the video region.
  uint8_t read8(uint32_t linear);
  void write8(uint32_t linear, uint8_t value);
  uint16_t read16(uint32_t linear);
  void write16(uint32_t linear, uint16_t value);
  uint8_t read8(FarPtr p) { return read8(p.linear()); }
  void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }
  uint16_t read16(FarPtr p) { return read16(p.linear()); }
  void write16(FarPtr p, uint16_t v) { write16(p.linear(), v); }
  void readBlock(uint32_t linear, uint8_t* dst, uint32_t n);
  void writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) {
    // A run within one page of the video region, as a screen row nearly always is:
    // straight to its card.
    const uint32_t v = linear - kVideoStart;
    if (v < kVideoEnd - kVideoStart && n != 0 && v % kVideoPageSize + n <= kVideoPageSize) {
      activity_ += n;
      if (MemoryDevice* dev = videoPages_[v / kVideoPageSize]) dev->writeBlock(linear, src, n);
      return;
    }
    writeRuns(linear, src, n);
  }
  // Direct access to ordinary RAM (below the video region) for the programs' buffers.
  uint8_t* ram(uint32_t linear) { return &memory_[linear]; }

  // BIOS data area.
  uint8_t bda8(uint16_t off) const { return memory_[bda::kBase + off]; }
  uint16_t bda16(uint16_t off) const {
    return static_cast<uint16_t>(memory_[bda::kBase + off] | memory_[bda::kBase + off + 1] << 8);
  }
  void setBda8(uint16_t off, uint8_t v) { memory_[bda::kBase + off] = v; }
  void setBda16(uint16_t off, uint16_t v) {
    memory_[bda::kBase + off] = static_cast<uint8_t>(v);
    memory_[bda::kBase + off + 1] = static_cast<uint8_t>(v >> 8);
  }

  // I/O ports.
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);

  // Card registration. Cards call remapVideo() whenever their memory window moves.
  void attachMemory(MemoryDevice* dev);
  void attachPorts(PortDevice* dev);
  void remapVideo();

  // Counts every port access and video-memory write; the idle detector of the real
  // clock sleeps only while this stands still between keyboard polls.
  uint64_t activity() const { return activity_; }

  // Cards take their fast ways through runs of writes only while this is on; tests and
  // the benchmark turn it off to compare them with the byte-by-byte way.
  bool fastWrites() const { return fastWrites_; }
  void setFastWrites(bool on) { fastWrites_ = on; }

 private:
  void writeRuns(uint32_t linear, const uint8_t* src, uint32_t n);
  MemoryDevice* deviceAt(uint32_t linear) const {
    return videoPages_[(linear - kVideoStart) / kVideoPageSize];
  }

  Clock& clock_;
  std::vector<uint8_t> memory_;                     // 1 MiB; the video region unused
  std::vector<MemoryDevice*> memoryDevices_;        // in attachment order
  std::vector<PortDevice*> portDevices_;            // in attachment order
  std::array<MemoryDevice*, (kVideoEnd - kVideoStart) / kVideoPageSize> videoPages_{};
  uint64_t activity_ = 0;
  bool fastWrites_ = true;
};

}  // namespace lumi::pc
