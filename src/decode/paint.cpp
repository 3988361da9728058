// MacPaint decoding, the choice of view and scrolling. The packed rows are read as one
// stream: a run may cross a row and, at the end, carry up to 128 bytes past the 720th
// row. Nothing is ever written past the end of the picture store.
#include "decode/paint.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/sounds.h"
#include "decode/state.h"
#include "slides/script.h"
#include "slides/show.h"

namespace lumi::decode {

namespace {

constexpr uint32_t kLongestRun = 129;

uint32_t storeBytes(const slides::SlideShow& s) { return uint32_t{s.show.pictureRows} * 640; }

// Stores `value` inverted at out[at], when the store reaches that far.
void put(uint8_t* out, uint32_t limit, uint32_t at, uint8_t value) {
  if (at < limit) out[at] = static_cast<uint8_t>(~value);
}

char upCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

PaintView fullSizeView(uint8_t adapterClass) {
  switch (adapterClass) {
    case 1:
      return PaintView::Hercules;
    case 2:
      return PaintView::Cga;
    case 3:
    case 5:
      return PaintView::Planar;
    case 4:
      return PaintView::Mcga;
    default:
      return PaintView::None;
  }
}

}  // namespace

void decodePaint(slides::SlideShow& s) {
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  h.position = s.decode.paintDataOffset;
  storeHeader(s.pc.bus(), s.show.readBlock, h);

  uint8_t* out = s.pc.bus().ram(s.show.pictureBuffer.linear());
  const uint32_t limit = std::min(storeBytes(s), kPaintBytes + kLongestRun);
  uint32_t count = 0;
  while (count < kPaintBytes) {
    const std::optional<uint8_t> head = nextByte(s);
    if (!head) break;
    const auto n = static_cast<int8_t>(*head);
    const uint32_t at = count;
    if (n >= 0) {
      const uint32_t len = static_cast<uint32_t>(n) + 1;
      count += len;  // a run the file cuts short still counts; its bytes stay white
      for (uint32_t i = 0; i < len; ++i) {
        const std::optional<uint8_t> b = nextByte(s);
        if (!b) break;
        put(out, limit, at + i, *b);
      }
    } else {
      const auto len = static_cast<uint32_t>(1 - int32_t{n});  // 2..129
      count += len;
      const std::optional<uint8_t> b = nextByte(s);
      if (!b) break;
      for (uint32_t i = 0; i < len; ++i) put(out, limit, at + i, *b);
    }
  }
  s.decode.paint.paintRows = static_cast<uint16_t>(count / kPaintRowBytes);
}

void loadPaint(slides::SlideShow& s) {
  uint8_t* store = s.pc.bus().ram(s.show.pictureBuffer.linear());
  std::memset(store, 0xFF, std::min(storeBytes(s), kPaintBytes));
  decodePaint(s);
  slides::ClosePicture(s);
}

bool paintLetterShown(uint8_t adapterClass, char letter) {
  if (letter == '1' || letter == '2') return fullSizeView(adapterClass) != PaintView::None;
  return adapterClass == 3 || adapterClass == 5;
}

void showPaint(slides::SlideShow& s, char letter) {
  PaintState& paint = s.decode.paint;
  if (s.show.pictureOpen) loadPaint(s);
  paint.paintRows = std::min(paint.paintRows, kPaintMaxRows);
  if (letter == '1' || letter == '2') {
    const PaintView view = fullSizeView(s.show.adapterClass);
    // With no adapter class there is no graphics mode to show the picture in.
    if (view != PaintView::None) showPaintView(s, view);
    return;
  }
  paint.paintPalette = letter >= 'A' && letter <= 'J' ? static_cast<uint8_t>(letter - 'A') : 6;
  if (paintLetterShown(s.show.adapterClass, letter)) {
    showPaintView(s, PaintView::Half);
  } else {
    slides::WarnSound(s);
  }
}

void scrollPaint(slides::SlideShow& s, char letter) {
  PaintState& paint = s.decode.paint;
  const auto view = static_cast<PaintView>(paint.paintView);
  if (view == PaintView::None || view == PaintView::Half) return;
  switch (upCase(letter)) {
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

}  // namespace lumi::decode
