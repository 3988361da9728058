// The five MacPaint views. The full-size copies take 72-byte rows from paintTop on and
// centre them on the screen line; a row the picture store does not reach shows white.
// The half-size view turns each 2x2 cell into one of five levels and draws it through
// the planar writer.
#include <algorithm>
#include <array>
#include <bit>

#include "decode/paint.h"
#include "decode/sounds.h"
#include "decode/state.h"
#include "slides/show.h"
#include "video/mode_set.h"
#include "video/writers.h"

namespace lumi::decode {

namespace {

using Row = std::array<uint8_t, kPaintRowBytes>;

// CGA mode 6: 200 lines in two banks, 80 bytes a line; 576 pixels centred at byte 4.
constexpr uint32_t kCgaEven = 0xB8000;
constexpr uint32_t kCgaOdd = 0xBA000;
constexpr uint16_t kCgaGroups = 100;
constexpr uint32_t kColourLine = 80;
constexpr uint32_t kColourLeft = 4;
// Planar and MCGA two-colour modes: one line after another at 0xA000.
constexpr uint32_t kPlanarBase = 0xA0000;
constexpr uint16_t kPlanarLines = 480;
// Hercules: 348 lines in four banks, 90 bytes a line; 576 pixels centred at byte 9.
constexpr uint32_t kHercBase = 0xB0000;
constexpr uint32_t kHercBank = 0x2000;
constexpr uint16_t kHercGroups = 87;
constexpr uint32_t kHercLine = 90;
constexpr uint32_t kHercLeft = 9;
// The half-size view: 288 pixels a line from x = 152.
constexpr uint16_t kHalfWidth = kPaintRowBytes * 4;
constexpr uint16_t kHalfLeft = 152;

constexpr uint8_t kMode6 = 6;
constexpr uint8_t kMode350 = 0x10;
constexpr uint8_t kMode11 = 0x11;

// Picture row `row` from the store, white where the store ends.
Row paintRow(slides::SlideShow& s, uint32_t row) {
  Row r;
  r.fill(0xFF);
  const uint32_t at = row * kPaintRowBytes;
  if (at + kPaintRowBytes <= uint32_t{s.show.pictureRows} * 640) {
    const uint8_t* p = s.pc.bus().ram(s.show.pictureBuffer.linear() + at);
    std::copy(p, p + kPaintRowBytes, r.begin());
  }
  return r;
}

// The first picture row of the view; the scroll keeps it at 0 or above.
uint32_t topRow(const PaintState& paint) { return static_cast<uint32_t>(std::max<int16_t>(paint.paintTop, 0)); }

void copyCga(slides::SlideShow& s) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t top = topRow(s.decode.paint);
  for (uint32_t g = 0; g < kCgaGroups; ++g) {
    const uint32_t offset = kColourLeft + g * kColourLine;
    const Row even = paintRow(s, top + 2 * g);
    const Row odd = paintRow(s, top + 2 * g + 1);
    bus.writeBlock(kCgaEven + offset, even.data(), kPaintRowBytes);
    bus.writeBlock(kCgaOdd + offset, odd.data(), kPaintRowBytes);
  }
}

// The mode set left write mode 0 to all four planes, so a byte gives colours 0 and 15;
// in MCGA mode 0x11 the same bytes are the pixels themselves.
void copyPlanar(slides::SlideShow& s) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t top = topRow(s.decode.paint);
  for (uint32_t line = 0; line < kPlanarLines; ++line) {
    const Row r = paintRow(s, top + line);
    bus.writeBlock(kPlanarBase + kColourLeft + line * kColourLine, r.data(), kPaintRowBytes);
  }
}

void copyHercules(slides::SlideShow& s) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t top = topRow(s.decode.paint);
  for (uint32_t g = 0; g < kHercGroups; ++g) {
    for (uint32_t bank = 0; bank < 4; ++bank) {
      const Row r = paintRow(s, top + 4 * g + bank);
      bus.writeBlock(kHercBase + bank * kHercBank + kHercLeft + g * kHercLine, r.data(), kPaintRowBytes);
    }
  }
}

// Level 1 + white bits of each 2x2 cell of picture rows 2i and 2i + 1.
std::array<uint8_t, kHalfWidth> halfLine(const Row& upper, const Row& lower) {
  std::array<uint8_t, kHalfWidth> out{};
  for (uint32_t x = 0; x < kHalfWidth; ++x) {
    const uint32_t shift = 6 - 2 * (x % 4);
    const uint32_t bits = ((upper[x / 4] >> shift) & 3u) << 2 | ((lower[x / 4] >> shift) & 3u);
    out[x] = static_cast<uint8_t>(1 + std::popcount(bits));
  }
  return out;
}

void drawHalf(slides::SlideShow& s) {
  PaintState& paint = s.decode.paint;
  const std::array<uint8_t, 5>& levels = kPaintPalettes[paint.paintPalette % kPaintPalettes.size()];
  std::copy(levels.begin(), levels.end(), paint.paintPaletteBlock.begin() + 1);
  s.pc.video().setAllPalette(paint.paintPaletteBlock.data());
  for (uint32_t i = 0; i < paint.paintRows / 2u; ++i) {
    const auto line = halfLine(paintRow(s, 2 * i), paintRow(s, 2 * i + 1));
    video::putPlanarRun(s, static_cast<uint16_t>(i), kHalfLeft, kHalfWidth, line.data());
  }
  slides::NoticeSound(s);
}

}  // namespace

void showPaintView(slides::SlideShow& s, PaintView view) {
  PaintState& paint = s.decode.paint;
  paint.paintTop = 0;
  paint.paintView = static_cast<uint8_t>(view);
  paint.paintStep = 2;
  const int16_t mode480 = s.show.mode480;
  const bool lines480 = mode480 > 0;
  const auto maxTop = [&paint](int32_t lines) {
    paint.paintMaxTop = static_cast<int16_t>(int32_t{paint.paintRows} - lines);
  };
  switch (view) {
    case PaintView::Cga:
      video::enterGraphics(s, kMode6);
      maxTop(200);
      break;
    case PaintView::Planar:
    case PaintView::Half:
      video::enterGraphics(s, lines480 ? static_cast<uint8_t>(mode480) : kMode350);
      maxTop(lines480 ? 480 : 350);
      break;
    case PaintView::Hercules:
      video::enterGraphics(s, video::kHerculesGraphics);
      maxTop(348);
      break;
    case PaintView::Mcga:
      video::enterGraphics(s, kMode11);
      maxTop(480);
      break;
    case PaintView::None:
      return;
  }
  if (view == PaintView::Half) {
    drawHalf(s);
  } else {
    redrawPaint(s);
  }
}

void redrawPaint(slides::SlideShow& s) {
  switch (static_cast<PaintView>(s.decode.paint.paintView)) {
    case PaintView::Cga:
      copyCga(s);
      break;
    case PaintView::Planar:
    case PaintView::Mcga:
      copyPlanar(s);
      break;
    case PaintView::Hercules:
      copyHercules(s);
      break;
    default:
      break;
  }
}

}  // namespace lumi::decode
