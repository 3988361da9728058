// The store halves of the writers: a mapped row into the picture store in the display's
// own pixel format, leftmost pixel in the most significant bits. Pixels whose bytes
// would lie beyond the store row's pitch (an image reaching past the logical screen)
// are dropped, so a row never spills into the next one or past the store.
#include <algorithm>
#include <cstring>

#include "video/context.h"
#include "video/cells.h"
#include "video/writers.h"

namespace lumi::video {

namespace {

uint8_t* rowAt(const VideoContext& s, pc::FarPtr storeRow) { return s.pc.bus().ram(storeRow.linear()); }

void putBit(uint8_t* row, uint32_t x, uint8_t value) {
  const auto mask = static_cast<uint8_t>(0x80u >> (x & 7));
  uint8_t& b = row[x >> 3];
  b = static_cast<uint8_t>((b & ~mask) | ((value & 1) != 0 ? mask : 0));
}

}  // namespace

void packBytes(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t /*halfPitch*/) {
  const uint16_t pitch = s.decode.store.rowPitch;
  if (column >= pitch) return;
  std::memcpy(rowAt(s, storeRow) + column, pixels, std::min<uint32_t>(n, pitch - column));
}

void packBits(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
              uint16_t column, uint16_t /*halfPitch*/) {
  const uint32_t limit = uint32_t{s.decode.store.rowPitch} * 8;
  if (column >= limit) return;
  const uint32_t count = std::min<uint32_t>(n, limit - column);
  uint8_t* row = rowAt(s, storeRow);
  for (uint32_t i = 0; i < count; ++i) putBit(row, column + i, pixels[i]);
}

void packPairs(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t /*halfPitch*/) {
  const uint32_t limit = uint32_t{s.decode.store.rowPitch} * 4;
  if (column >= limit) return;
  const uint32_t count = std::min<uint32_t>(n, limit - column);
  uint8_t* row = rowAt(s, storeRow);
  auto put = [row](uint32_t p, uint8_t pixel) {
    const auto shift = static_cast<uint8_t>(2 * (3 - (p & 3)));
    uint8_t& b = row[p >> 2];
    b = static_cast<uint8_t>((b & ~(3u << shift)) | ((pixel & 3u) << shift));
  };
  // Pixel by pixel up to a byte's start and after the last whole byte; whole bytes of
  // four pixels in one store.
  uint32_t i = 0;
  for (; i < count && ((column + i) & 3) != 0; ++i) put(column + i, pixels[i]);
  // The multiplication moves each pixel's two bits (in bytes 0..3 of a word) into its top
  // byte, the first pixel highest (the host is little-endian, as read_block.h requires);
  // the other partial products stay below it.
  auto four = [](uint32_t v) { return static_cast<uint8_t>(((v & 0x03030303u) * 0x40100401u) >> 24); };
  for (; i + 8 <= count; i += 8) {
    uint32_t v[2];
    std::memcpy(v, pixels + i, 8);
    const uint8_t bytes[2] = {four(v[0]), four(v[1])};
    std::memcpy(row + ((column + i) >> 2), bytes, 2);
  }
  for (; i + 4 <= count; i += 4) {
    uint32_t v;
    std::memcpy(&v, pixels + i, 4);
    row[(column + i) >> 2] = four(v);
  }
  for (; i < count; ++i) put(column + i, pixels[i]);
}

void packCells(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch) {
  // Two screen columns per picture pixel, each half of the row holding one screen row.
  const uint32_t limit = uint32_t{halfPitch} * 4;
  if (column >= limit) return;
  const uint32_t count = std::min<uint32_t>(n, limit - column);
  uint8_t* upper = rowAt(s, storeRow);
  uint8_t* lower = upper + halfPitch;
  for (uint32_t i = 0; i < count; ++i) {
    const std::array<uint8_t, 4>& c = cellFor(s, pixels[i]);
    const uint32_t q = 2 * (column + i);
    putBit(upper, q, c[kCellTopLeft]);
    putBit(upper, q + 1, c[kCellTopRight]);
    putBit(lower, q, c[kCellBottomLeft]);
    putBit(lower, q + 1, c[kCellBottomRight]);
  }
}

uint16_t WriterSink::storedPixels(uint16_t column, uint16_t n) const {
  if (ops_.packRow == nullptr || ops_.packRow == packNothing || ops_.storedBits == 0) return 0;
  // Every store half keeps within the row's pitch at its bits a pixel; the doubled kinds'
  // cells keep within half a row each, at four pixels a byte.
  const decode::StoreGeometry& g = s_.decode.store;
  const uint32_t limit = ops_.packRow == packCells ? uint32_t{g.halfPitch} * 4 : uint32_t{g.rowPitch} * 8 / ops_.storedBits;
  return column >= limit ? 0 : static_cast<uint16_t>(std::min<uint32_t>(n, limit - column));
}

void packNothing(const VideoContext& /*s*/, const uint8_t* /*pixels*/, uint16_t /*n*/,
                 pc::FarPtr /*storeRow*/, uint16_t /*column*/, uint16_t /*halfPitch*/) {}

}  // namespace lumi::video
