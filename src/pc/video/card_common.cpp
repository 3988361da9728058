// Shared scan-out helpers: see card_common.h.
#include "pc/video/card_common.h"

namespace lumi::pc {

uint32_t phosphorColour(Phosphor p, int level) {
  static constexpr uint32_t kLevels[3][3] = {
      {0x000000, 0xAAAAAA, 0xFFFFFF},  // white
      {0x000000, 0x00AA00, 0x55FF55},  // green
      {0x000000, 0xAA7000, 0xFFB030},  // amber
  };
  const int row = p == Phosphor::Green ? 1 : p == Phosphor::Amber ? 2 : 0;
  // Levels outside 0 to 2 are clamped, so -1 is dark and 5 is bright. The row above likewise falls
  // back to white for anything but green and amber.
  const int col = level < 0 ? 0 : level > 2 ? 2 : level;
  return kLevels[row][col];
}

std::array<uint32_t, 16> monoPalette(Phosphor p) {
  std::array<uint32_t, 16> pal{};
  for (int i = 0; i < 16; ++i) pal[i] = phosphorColour(p, i == 0 ? 0 : i < 8 ? 1 : 2);
  return pal;
}

std::shared_ptr<const Font> fontForCell(int cellHeight) {
  // Rounds down to a font that fits: a 15-line cell gets the 14-line font. Cells under 14 lines
  // all get the 8-line one.
  return consoleFont(cellHeight >= 16 ? 16 : cellHeight >= 14 ? 14 : 8);
}

void placeCursor(host::TextCells& cells, int cursorAddr, int startAddr, bool enabled) {
  const int rel = cursorAddr - startAddr;
  // Guards the division below when the cells have no columns.
  const int cols = cells.cols > 0 ? cells.cols : 1;
  // With 80 columns, a cursor 165 cells past the start lands in row 2, column 5. One before the
  // start or past the last row is hidden and parked at 0, 0.
  cells.cursorVisible = enabled && rel >= 0 && rel < cols * cells.rows;
  cells.cursorRow = cells.cursorVisible ? rel / cols : 0;
  cells.cursorCol = cells.cursorVisible ? rel % cols : 0;
}

std::array<uint8_t, 4> cgaGraphicsColours(uint8_t modeControl, uint8_t colourSelect) {
  std::array<uint8_t, 4> c{};
  if (modeControl & 0x10) {  // 640x200: black and the colour select's foreground
    // Entry 0 stays black, and the last two stay zero because one bit per pixel cannot select
    // them.
    c[1] = colourSelect & 15;
    return c;
  }
  const int bright = (colourSelect & 0x10) ? 8 : 0;
  c[0] = colourSelect & 15;
  // Tested before the palette bit, so with the burst off bit 5 of the colour select has no effect.
  if (modeControl & 0x04) {  // colour burst off: cyan, red, white
    c[1] = static_cast<uint8_t>(3 + bright);
    c[2] = static_cast<uint8_t>(4 + bright);
    c[3] = static_cast<uint8_t>(7 + bright);
  } else {
    const int set = (colourSelect & 0x20) ? 1 : 0;
    for (int i = 1; i < 4; ++i) c[i] = static_cast<uint8_t>(i * 2 + set + bright);
  }
  return c;
}

// The buffer must hold the full 16 KB, since the wrapped address can reach any byte of it. The
// start is in bytes, not in cells as for placeCursor.
void renderCgaGraphics(const uint8_t* mem16k, uint32_t start, bool hiRes,
                       const std::array<uint32_t, 4>& colours, host::Frame& out) {
  const int width = hiRes ? 640 : 320;
  out.width = width;
  out.height = 200;
  out.pixels.assign(static_cast<size_t>(width) * 200, 0);
  out.text.reset();
  out.mode = hiRes ? "640x200 graphics" : "320x200 graphics";
  for (int y = 0; y < 200; ++y) {
    const uint32_t row = start + (y & 1) * 0x2000u + static_cast<uint32_t>(y >> 1) * 80u;
    uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
    for (uint32_t b = 0; b < 80; ++b) {
      // The mask wraps a scrolled screen round the 16 KB. From start 0 the last line begins at
      // 0x2000 + 99 * 80 = 16112 and ends inside, but a later start can run past the end.
      const uint8_t byte = mem16k[(row + b) & 0x3FFF];
      if (hiRes) {
        for (int i = 0; i < 8; ++i) px[b * 8 + i] = colours[(byte >> (7 - i)) & 1];
      } else {
        // The leftmost pixel sits in the top bits: byte 0x1B gives colours 0, 1, 2, 3.
        for (int i = 0; i < 4; ++i) px[b * 4 + i] = colours[(byte >> (6 - 2 * i)) & 3];
      }
    }
  }
}

void blankFrame(host::Frame& out, int width, int height, uint32_t colour, const char* mode) {
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, colour);
  // Frames are reused by the caller, so text cells from an earlier text screen must be dropped
  // along with the old pixels.
  out.text.reset();
  out.mode = mode;
}

}  // namespace lumi::pc
