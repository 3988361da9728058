// Text-mode scan-out: each character cell through the font into pixels, with the colour
// rules of colour and monochrome adapters, the ninth-column rule and the cursor. Blinking
// cells are drawn in their visible phase so that pictures of a screen are stable.
#include <algorithm>

#include "pc/video/text_render.h"

namespace lumi::pc {

const uint32_t kRgbiColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint32_t egaColour(uint8_t value) {
  // Bits 0-2 are the primary blue, green, red (2/3 intensity), bits 3-5 the secondary (1/3).
  auto level = [value](int primary, int secondary) -> uint32_t {
    return ((value >> primary) & 1) * 0xAAu + ((value >> secondary) & 1) * 0x55u;
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

namespace {

constexpr int kMaxCols = 256;       // far beyond any adapter; bounds a bad cell count
constexpr int kMaxRows = 128;
constexpr int kMaxCellHeight = 32;  // the CRTC's scan-line field is five bits

// The colours a cell is drawn in.
struct CellColours {
  uint32_t fg = 0;          // glyph pixels
  uint32_t bg = 0;          // everything else
  uint32_t cursor = 0;      // cursor lines
  bool glyph = true;        // false: the character is not shown at all
  bool underline = false;   // mono underline on the last glyph row
};

CellColours colourCell(uint8_t attr, const host::TextCells& cells) {
  const auto& pal = cells.palette;
  CellColours c;
  if (!cells.mono) {
    c.fg = pal[attr & 15];
    c.bg = pal[cells.blinkEnabled ? (attr >> 4 & 7) : (attr >> 4 & 15)];
    c.cursor = c.fg;
    return c;
  }
  uint32_t normal = pal[7];
  uint32_t bright = pal[15];
  uint32_t black = pal[0];
  bool brightBg = !cells.blinkEnabled && (attr & 0x80);
  uint8_t low = attr & 0x77;
  if (low == 0) {
    // Non-display: the cell is black, but the cursor still shows over it.
    c.fg = c.bg = black;
    c.cursor = normal;
    c.glyph = false;
  } else if (low == 0x70) {
    c.fg = black;
    c.bg = brightBg ? bright : normal;
    c.cursor = c.fg;
  } else {
    c.fg = (attr & 0x08) ? bright : normal;
    c.bg = black;
    c.cursor = c.fg;
    c.underline = (attr & 0x07) == 1 && (attr & 0x70) == 0;
  }
  return c;
}

}  // namespace

void renderText(const host::TextCells& cells, const TextLook& look, host::Frame& out) {
  const int cols = std::clamp(cells.cols, 0, kMaxCols);
  const int rows = std::clamp(cells.rows, 0, kMaxRows);
  const int cw = look.cellWidth >= 9 ? 9 : 8;
  const int ch = std::clamp(look.cellHeight, 1, kMaxCellHeight);
  const Font* font = look.font;
  const int glyphRows = font ? std::min(font->height, ch) : 0;
  const bool fontOk = font && font->height > 0 &&
                      font->rows.size() >= 256 * static_cast<size_t>(font->height);

  out.width = cols * cw;
  out.height = rows * ch;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  out.text = cells;

  const size_t count = static_cast<size_t>(cols) * rows;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const size_t i = static_cast<size_t>(row) * cols + col;
      const uint8_t code = i < cells.chars.size() && i < count ? cells.chars[i] : 0;
      const uint8_t attr = i < cells.attrs.size() && i < count ? cells.attrs[i] : 0x07;
      const CellColours c = colourCell(attr, cells);
      const bool repeat8 = cw == 9 && look.lineGraphics && code >= 0xC0 && code <= 0xDF;
      const uint8_t* glyph = fontOk ? &font->rows[static_cast<size_t>(code) * font->height] : nullptr;
      for (int y = 0; y < ch; ++y) {
        uint32_t bits = 0;
        if (c.glyph && glyph && y < glyphRows) {
          if (c.underline && y == glyphRows - 1) {
            bits = 0x1FF;  // the underline runs through the ninth column too
          } else {
            bits = uint32_t{glyph[y]} << 1 | (repeat8 ? (glyph[y] & 1u) : 0u);
          }
        }
        // bits now holds 9 columns, bit 8 leftmost; 8-pixel cells use the top eight.
        uint32_t* px = &out.pixels[(static_cast<size_t>(row) * ch + y) * out.width +
                                   static_cast<size_t>(col) * cw];
        for (int x = 0; x < cw; ++x) px[x] = (bits >> (8 - x) & 1) ? c.fg : c.bg;
      }
    }
  }

  const bool cursorOn = cells.cursorVisible && look.cursorStart <= look.cursorEnd &&
                        cells.cursorRow >= 0 && cells.cursorRow < rows &&
                        cells.cursorCol >= 0 && cells.cursorCol < cols;
  if (cursorOn) {
    const size_t i = static_cast<size_t>(cells.cursorRow) * cols + cells.cursorCol;
    const uint8_t attr = i < cells.attrs.size() ? cells.attrs[i] : 0x07;
    const uint32_t colour = colourCell(attr, cells).cursor;
    const int last = std::min<int>(look.cursorEnd, ch - 1);
    for (int y = look.cursorStart; y <= last; ++y) {
      uint32_t* px = &out.pixels[(static_cast<size_t>(cells.cursorRow) * ch + y) * out.width +
                                 static_cast<size_t>(cells.cursorCol) * cw];
      std::fill(px, px + cw, colour);
    }
  }
}

}  // namespace lumi::pc
