// The show halves of the 16-colour planar writers. Each pixel is written with write
// mode 2: the bit mask selects the pixel's bit, a read of the byte loads the latches
// with its neighbours, and the written value is the colour. The graphics controller is
// put back to its defaults afterwards. Rows that would run past a 64 KB plane are cut.
#include <algorithm>

#include "decode/read_block.h"
#include "video/cells.h"
#include "video/screen_rows.h"
#include "video/writers.h"

namespace lumi::video {

namespace {

constexpr uint16_t kGcIndex = 0x3CE;
constexpr uint16_t kGcData = 0x3CF;
constexpr uint8_t kGcRotate = 3;
constexpr uint8_t kGcMode = 5;
constexpr uint8_t kGcBitMask = 8;

void beginWriteMode2(pc::Bus& bus) {
  bus.out8(kGcIndex, kGcRotate);
  bus.out8(kGcData, 0);
  bus.out8(kGcIndex, kGcMode);
  bus.out8(kGcData, 2);
  bus.out8(kGcIndex, kGcBitMask);  // the index stays on the bit mask for every pixel
}

void endWriteMode2(pc::Bus& bus) {
  bus.out8(kGcIndex, kGcBitMask);
  bus.out8(kGcData, 0xFF);
  bus.out8(kGcIndex, kGcMode);
  bus.out8(kGcData, 0);
  bus.out8(kGcIndex, kGcRotate);
  bus.out8(kGcData, 0);
}

// Pixels x .. x + n - 1 of the row at byte offset rowStart, colour colourOf(i), every
// `step` screen columns; the controller must be in write mode 2 with index 8 selected.
template <typename ColourOf>
void writePixels(pc::Bus& bus, uint32_t rowStart, uint32_t x, uint32_t n, uint32_t step,
                 ColourOf colourOf) {
  for (uint32_t i = 0; i < n; ++i, x += step) {
    const uint32_t offset = rowStart + (x >> 3);
    if (offset >= kPlaneBytes) return;
    bus.out8(kGcData, static_cast<uint8_t>(0x80u >> (x & 7)));
    const uint32_t at = kPlanarBase + offset;
    bus.read8(at);
    bus.write8(at, colourOf(i));
  }
}

uint16_t planeStride(const VideoContext& s) {
  return decode::RowOutputView(s.pc.bus(), s.decode.mem).planeStride();
}

// A doubled row: screen rows 2y and 2y + 1, two screen columns per picture pixel; the
// four sub-pixels of a cell come from `cell`.
template <typename CellOf>
void putCells(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column,
              CellOf cellOf) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t stride = planeStride(s);
  const uint32_t top = 2u * y * stride;
  const uint32_t bottom = top + stride;
  const uint32_t x = 2u * column;
  beginWriteMode2(bus);
  writePixels(bus, top, x, n, 2, [&](uint32_t i) { return cellOf(pixels[i])[kCellTopLeft]; });
  writePixels(bus, bottom, x, n, 2, [&](uint32_t i) { return cellOf(pixels[i])[kCellBottomLeft]; });
  writePixels(bus, bottom, x + 1, n, 2, [&](uint32_t i) { return cellOf(pixels[i])[kCellBottomRight]; });
  writePixels(bus, top, x + 1, n, 2, [&](uint32_t i) { return cellOf(pixels[i])[kCellTopRight]; });
  endWriteMode2(bus);
}

void planarRow(pc::Bus& bus, uint32_t rowStart, uint16_t x, uint16_t n, const uint8_t* pixels) {
  beginWriteMode2(bus);
  writePixels(bus, rowStart, x, n, 1, [pixels](uint32_t i) { return pixels[i]; });
  endWriteMode2(bus);
}

}  // namespace

void putPlanar(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column,
               pc::FarPtr /*storeRow*/, uint16_t /*halfPitch*/) {
  planarRow(s.pc.bus(), uint32_t{y} * planeStride(s), column, n, pixels);
}

void putPlanarDouble(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr /*storeRow*/, uint16_t /*halfPitch*/) {
  putCells(s, pixels, n, y, column, [](uint8_t v) { return std::array<uint8_t, 4>{v, v, v, v}; });
}

void putPlanarDither(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr /*storeRow*/, uint16_t /*halfPitch*/) {
  putCells(s, pixels, n, y, column, [&s](uint8_t v) { return cellFor(s, v); });
}

void putPlanarRun(const VideoContext& s, uint16_t y, uint16_t x, uint16_t n, const uint8_t* pixels) {
  planarRow(s.pc.bus(), uint32_t{y} * 80, x, n, pixels);
}

}  // namespace lumi::video
