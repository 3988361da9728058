// The DAC: see dac.h.
#include "pc/video/dac.h"

#include "pc/video/text_render.h"

namespace lumi::pc {

// Keeps the register state behind the DAC's four ports. Writing either index restarts at an
// entry's first component; data accesses then step through three components before moving on to
// the next entry. Writes and reads advance separate indexes, so neither disturbs the other's
// position.
bool Dac::write(uint16_t port, uint8_t value) {
  switch (port) {
    case dacport::kPelMask: {
      const bool changed = pelMask != value;
      pelMask = value;
      return changed;
    }
    case dacport::kReadIndex:
      readIndex = value;
      readStep = 0;
      reading = true;
      return false;
    case dacport::kWriteIndex:
      writeIndex = value;
      writeStep = 0;
      reading = false;
      return false;
    case dacport::kData: {
      uint8_t& c = rgb[writeIndex * 3u + writeStep];
      const bool changed = c != (value & 0x3F);
      c = value & 0x3F;
      if (++writeStep == 3) {
        writeStep = 0;
        // The 8-bit index wraps from entry 255 to 0, so a longer run of data writes stays inside
        // the table.
        ++writeIndex;
      }
      return changed;
    }
    default:
      return false;
  }
}

bool Dac::read(uint16_t port, uint8_t& value) {
  switch (port) {
    case dacport::kPelMask: value = pelMask; return true;
    case dacport::kReadIndex: value = reading ? dacport::kStateReading : 0; return true;
    case dacport::kWriteIndex: value = writeIndex; return true;
    case dacport::kData:
      value = rgb[readIndex * 3u + readStep];
      if (++readStep == 3) {
        readStep = 0;
        ++readIndex;
      }
      return true;
    default: return false;
  }
}

uint32_t Dac::entryColour(uint8_t entry) const {
  const uint8_t* c = &rgb[entry * 3u];
  return uint32_t{dac6to8(c[0])} << 16 | uint32_t{dac6to8(c[1])} << 8 | dac6to8(c[2]);
}

}  // namespace lumi::pc
