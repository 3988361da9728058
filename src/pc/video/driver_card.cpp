// The driver's card: see driver_card.h.
#include "pc/video/driver_card.h"

#include <algorithm>

namespace lumi::pc {

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::vector<uint8_t> buildDriverImage(const std::vector<DriverModeInfo>& modes) {
  std::vector<uint8_t> b(kDriverSignature.begin(), kDriverSignature.end());
  const size_t n = std::min<size_t>(modes.size(), 255);
  b.push_back(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const DriverModeInfo& m = modes[i];
    put16(b, m.width);
    put16(b, m.height);
    put16(b, m.colours);
    b.push_back(m.dacBits);
    b.push_back(m.flags);
    b.push_back(m.panStepX);
    b.push_back(m.panStepY);
  }
  return b;
}

DriverModeInfo decodeDriverMode(std::span<const uint8_t, kDriverModeEntrySize> e) {
  DriverModeInfo m;
  m.width = get16(&e[0]);
  m.height = get16(&e[2]);
  m.colours = get16(&e[4]);
  m.dacBits = e[6];
  m.flags = e[7];
  m.panStepX = e[8];
  m.panStepY = e[9];
  return m;
}

bool DriverCard::accepts(std::span<const uint8_t> image) {
  if (image.size() < kDriverModeTableAt) return false;
  if (!std::equal(kDriverSignature.begin(), kDriverSignature.end(), image.begin())) return false;
  const size_t n = image[kDriverModeCountAt];
  return image.size() >= kDriverModeTableAt + n * kDriverModeEntrySize;
}

bool DriverCard::recognised(FarPtr image) {
  const uint32_t at = image.linear();
  if (uint64_t{at} + kDriverModeTableAt > kVideoStart) return false;
  return std::equal(kDriverSignature.begin(), kDriverSignature.end(), bus_.ram(at));
}

void DriverCard::call(FarPtr image, const DriverCall& c) {
  if (!recognised(image)) return;
  const uint32_t at = image.linear();
  if (c.function == drvfn::kInit) {
    // The table is whatever the image carries, bounded by conventional memory.
    const uint32_t n = *bus_.ram(at + kDriverModeCountAt);
    modes_.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t e = at + kDriverModeTableAt + i * kDriverModeEntrySize;
      if (e + kDriverModeEntrySize > kVideoStart) break;
      modes_.push_back(decodeDriverMode(std::span<const uint8_t, kDriverModeEntrySize>(
          bus_.ram(e), kDriverModeEntrySize)));
    }
    initialised_ = true;
    currentMode_ = -1;
    calls_.push_back(c);
    return;
  }
  if (!initialised_) return;
  if (c.function >= drvfn::kSetMode && c.function < drvfn::kSetMode + 0x100) {
    const size_t mode = c.function - drvfn::kSetMode;
    if (mode >= modes_.size()) return;
    currentMode_ = static_cast<int>(mode);
  } else if (c.function == drvfn::kLeave) {
    currentMode_ = -1;
  } else if (c.function != drvfn::kEgaPalette && c.function != drvfn::kDacPalette &&
             c.function != drvfn::kPutRow) {
    return;
  }
  calls_.push_back(c);
}

}  // namespace lumi::pc
