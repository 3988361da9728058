// Showing a decoded MacPaint picture: the choice of view, the five views, and
// scrolling. The full-size copies take 72-byte rows from paintTop on and centre them on
// the screen line; a row the picture store does not reach shows white. The half-size
// view turns each 2x2 cell into one of five levels and draws it through the planar
// writer.
#include "video/paint_show.h"

#include <algorithm>
#include <array>
#include <bit>

#include "decode/paint.h"
#include "video/mode_set.h"
#include "video/screen_rows.h"
#include "video/writers.h"

namespace lumi::video {

namespace {

using decode::kPaintMaxRows;
using decode::kPaintPalettes;
using decode::kPaintRowBytes;
using decode::PaintView;

using Row = std::array<uint8_t, kPaintRowBytes>;

// CGA mode 6: 200 lines in two banks; 576 pixels centred at byte 4.
constexpr uint16_t kCgaGroups = 100;
constexpr uint32_t kColourLeft = 4;
// Planar and MCGA two-colour modes: one 80-byte line after another at 0xA000.
constexpr uint16_t kPlanarLines = 480;
// Hercules: 348 lines in four banks; 576 pixels centred at byte 9.
constexpr uint16_t kHercGroups = 87;
constexpr uint32_t kHercLeft = 9;
// The half-size view: 288 pixels a line from x = 152.
constexpr uint16_t kHalfWidth = kPaintRowBytes * 4;
constexpr uint16_t kHalfLeft = 152;

// Picture row `row` from the store, white where the store ends.
Row paintRow(const VideoContext& s, uint32_t row) {
  Row r;
  r.fill(0xFF);
  const uint32_t at = row * kPaintRowBytes;
  if (at + kPaintRowBytes <= s.decode.mem.storeBytes()) {
    const uint8_t* p = s.pc.bus().ram(s.decode.mem.pictureBuffer.linear() + at);
    std::copy(p, p + kPaintRowBytes, r.begin());
  }
  return r;
}

// The first picture row of the view; the scroll keeps it at 0 or above.
uint32_t topRow(const decode::PaintState& paint) { return static_cast<uint32_t>(std::max<int16_t>(paint.paintTop, 0)); }

void copyCga(const VideoContext& s) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t top = topRow(s.decode.paint);
  for (uint32_t g = 0; g < kCgaGroups; ++g) {
    const uint32_t offset = kColourLeft + g * kCgaLine;
    const Row even = paintRow(s, top + 2 * g);
    const Row odd = paintRow(s, top + 2 * g + 1);
    bus.writeBlock(kCgaBase + offset, even.data(), kPaintRowBytes);
    bus.writeBlock(kCgaBase + kCgaBank + offset, odd.data(), kPaintRowBytes);
  }
}

// The mode set left write mode 0 to all four planes, so a byte gives colours 0 and 15;
// in MCGA mode 0x11 the same bytes are the pixels themselves.
void copyPlanar(const VideoContext& s) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t top = topRow(s.decode.paint);
  for (uint32_t line = 0; line < kPlanarLines; ++line) {
    const Row r = paintRow(s, top + line);
    bus.writeBlock(kPlanarBase + kColourLeft + line * kCgaLine, r.data(), kPaintRowBytes);
  }
}

void copyHercules(const VideoContext& s) {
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

void drawHalf(const VideoContext& s) {
  decode::PaintState& paint = s.decode.paint;
  const std::array<uint8_t, 5>& levels = kPaintPalettes[paint.paintPalette % kPaintPalettes.size()];
  std::copy(levels.begin(), levels.end(), paint.paintPaletteBlock.begin() + 1);
  s.pc.video().setAllPalette(paint.paintPaletteBlock.data());
  for (uint32_t i = 0; i < paint.paintRows / 2u; ++i) {
    const auto line = halfLine(paintRow(s, 2 * i), paintRow(s, 2 * i + 1));
    putPlanarRun(s, static_cast<uint16_t>(i), kHalfLeft, kHalfWidth, line.data());
  }
  noticeSound(s);
}

PaintView fullSizeView(AdapterClass adapterClass) {
  switch (adapterClass) {
    case AdapterClass::Hercules: return PaintView::Hercules;
    case AdapterClass::Cga: return PaintView::Cga;
    case AdapterClass::Ega:
    case AdapterClass::Vga: return PaintView::Planar;
    case AdapterClass::Mcga: return PaintView::Mcga;
    default: return PaintView::None;
  }
}

}  // namespace

void showPaintView(const VideoContext& s, PaintView view) {
  decode::PaintState& paint = s.decode.paint;
  paint.paintTop = 0;
  paint.paintView = static_cast<uint8_t>(view);
  paint.paintStep = 2;
  const int16_t mode480 = s.opts.mode480;
  const bool lines480 = mode480 > 0;
  const auto maxTop = [&paint](int32_t lines) {
    paint.paintMaxTop = static_cast<int16_t>(int32_t{paint.paintRows} - lines);
  };
  switch (view) {
    case PaintView::Cga:
      enterGraphics(s, mode::kCgaMono);
      maxTop(200);
      break;
    case PaintView::Planar:
    case PaintView::Half:
      enterGraphics(s, lines480 ? static_cast<uint8_t>(mode480) : mode::kEga640x350);
      maxTop(lines480 ? 480 : 350);
      break;
    case PaintView::Hercules:
      enterGraphics(s, kHerculesGraphics);
      maxTop(348);
      break;
    case PaintView::Mcga:
      enterGraphics(s, mode::kVgaMono);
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

void redrawPaint(const VideoContext& s) {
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

bool paintLetterShown(AdapterClass adapterClass, char letter) {
  if (letter == '1' || letter == '2') return fullSizeView(adapterClass) != PaintView::None;
  return adapterClass == AdapterClass::Ega || adapterClass == AdapterClass::Vga;
}

void showPaint(const VideoContext& s, char letter) {
  decode::PaintState& paint = s.decode.paint;
  paint.paintRows = std::min(paint.paintRows, kPaintMaxRows);
  if (letter == '1' || letter == '2') {
    showPaintView(s, fullSizeView(s.opts.adapterClass));
    return;
  }
  paint.paintPalette = letter >= 'A' && letter <= 'J' ? static_cast<uint8_t>(letter - 'A') : 6;
  showPaintView(s, PaintView::Half);
}

void scrollPaint(const VideoContext& s, char letter) {
  decode::PaintState& paint = s.decode.paint;
  const auto view = static_cast<PaintView>(paint.paintView);
  if (view == PaintView::None || view == PaintView::Half) return;
  switch (textscreen::UpCase(letter)) {
    case 'D':
      while (paint.paintTop < paint.paintMaxTop) {
        paint.paintTop = static_cast<int16_t>(
            std::min<int32_t>(int32_t{paint.paintTop} + paint.paintStep, paint.paintMaxTop));
        redrawPaint(s);
      }
      break;
    case 'U':
      while (paint.paintTop > 0) {
        paint.paintTop = static_cast<int16_t>(std::max<int32_t>(int32_t{paint.paintTop} - paint.paintStep, 0));
        redrawPaint(s);
      }
      break;
    default:
      break;
  }
}

}  // namespace lumi::video
