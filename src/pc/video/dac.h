// The DAC of the MCGA and the VGA at ports 0x3C6-0x3C9: 256 entries of 6-bit red, green
// and blue, a write index and a read index each stepping through an entry's three
// components, the pel mask every pixel value goes through, and the state read at 0x3C7
// (which of the two indexes was set last). The driver's card listens to the same ports.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::pc {

namespace dacport {
inline constexpr uint16_t kPelMask = 0x3C6;
inline constexpr uint16_t kReadIndex = 0x3C7;   // written: read index; read: state
inline constexpr uint16_t kWriteIndex = 0x3C8;
inline constexpr uint16_t kData = 0x3C9;
inline constexpr uint8_t kStateReading = 0x03;  // 0x3C7 after a read index was set
}  // namespace dacport

struct Dac {
  std::array<uint8_t, 256 * 3> rgb{};  // 6-bit components, three an entry
  uint8_t pelMask = 0xFF;              // 0x3C6
  uint8_t writeIndex = 0;              // 0x3C8: entry the next 0x3C9 write goes to
  uint8_t readIndex = 0;               // 0x3C7: entry the next 0x3C9 read comes from
  uint8_t writeStep = 0;               // component of the next 0x3C9 write
  uint8_t readStep = 0;                // component of the next 0x3C9 read
  bool reading = false;                // the index set last was the read index

  static bool ownsPort(uint16_t port) { return port >= dacport::kPelMask && port <= dacport::kData; }
  // A write to one of the DAC's ports; true when it changed what the screen shows (the
  // pel mask or a component).
  bool write(uint16_t port, uint8_t value);
  // A read of one of the DAC's ports; false for any other port.
  bool read(uint16_t port, uint8_t& value);
  // True when the last 0x3C9 write completed an entry: writeIndex has moved past it.
  bool entryCompleted() const { return writeStep == 0; }
  // An entry as 0xRRGGBB.
  uint32_t entryColour(uint8_t entry) const;
  // What a pixel value shows: the entry the pel mask leaves of it.
  uint32_t colour(uint8_t value) const { return entryColour(value & pelMask); }
};

}  // namespace lumi::pc
