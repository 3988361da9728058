// Picture-store geometry: see picture_store.h.
#include "video/picture_store.h"

#include <algorithm>

namespace lumi::video {

// Turns a picture's width and depth into the row layout in `g` and returns how many rows fit.
uint16_t storeGeometry(const decode::PictureMemory& mem, uint16_t width, uint8_t bits,
                       decode::StoreGeometry& g) {
  const uint32_t bytes = (uint32_t{width} * bits) >> 3;
  // 720 pixels at 1 bit are 90 bytes, so 6 units: pitch 96, half pitch 48.
  const uint32_t paras = std::clamp<uint32_t>((bytes + 15) / 16, 1, kMaxRowParas);
  g.rowParas = static_cast<uint16_t>(paras);
  g.rowPitch = static_cast<uint16_t>(paras * 16);
  g.halfPitch = static_cast<uint16_t>(paras * 8);
  const uint32_t rows = mem.storeBytes() / g.rowPitch;
  return static_cast<uint16_t>(std::min<uint32_t>(rows, kMaxStoreRows));
}

}  // namespace lumi::video
