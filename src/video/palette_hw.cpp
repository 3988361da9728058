// Palette hardware access; see palette_hw.h.
#include "video/palette_hw.h"

#include "video/context.h"

namespace lumi::video {

namespace {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
// A card without a status port reads 0xFF for ever; give up waiting after this many reads.
constexpr int kMaxStatusReads = 200000;

void waitRetraceStart(pc::Bus& bus) {
  int n = 0;
  while ((bus.in8(kInputStatus) & kVerticalRetrace) != 0 && ++n < kMaxStatusReads) {
  }
  n = 0;
  while ((bus.in8(kInputStatus) & kVerticalRetrace) == 0 && ++n < kMaxStatusReads) {
  }
}

}  // namespace

void setPaletteRegs(const VideoContext& s, const Palette17& regs) { s.pc.video().setAllPalette(regs.data()); }

void loadDac(pc::Bus& bus, const std::array<uint8_t, 768>& dac) {
  bus.out8(kDacWriteIndex, 0);
  for (size_t entry = 0; entry < 256; ++entry) {
    // A group is written within one retrace so the update does not show as snow; the
    // virtual PC has no interrupts to hold off meanwhile.
    if (entry % kDacGroup == 0) waitRetraceStart(bus);
    for (size_t c = 0; c < 3; ++c) bus.out8(kDacData, dac[entry * 3 + c]);
  }
}

void setCgaColours(const VideoContext& s, uint8_t selector, uint8_t value) {
  if (selector == 0) {
    s.pc.video().setCgaBackground(value);
  } else {
    s.pc.video().setCgaPaletteSet(value);
  }
}

}  // namespace lumi::video
