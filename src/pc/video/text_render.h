// Text-mode scan-out shared by every card: character cells through a CP437 font into
// pixels. The card supplies the cells, the colours it resolved through its own palette
// logic, the cell geometry and the cursor; the renderer knows nothing of registers.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/display.h"

namespace lumi::pc {

// A bitmap font of 256 CP437 glyphs, 8 pixels wide.
struct Font {
  int height = 0;                 // scan lines per glyph
  std::vector<uint8_t> rows;      // 256 * height bytes; bit 7 is the leftmost pixel
};

// Raised when no console font can be loaded; the message names the package to install.
struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The CP437 font of the given glyph height (8, 14 or 16), loaded once per process from
// the system's console fonts and shared read-only. Throws FontError.
std::shared_ptr<const Font> consoleFont(int height);

// How a card draws its cells.
struct TextLook {
  const Font* font = nullptr;    // glyphs (height = scan lines used per cell, from the top)
  int cellWidth = 8;             // 8 or 9 pixels
  int cellHeight = 16;           // scan lines per character row
  bool lineGraphics = true;      // with 9-pixel cells, characters 0xC0..0xDF repeat column 8
  uint8_t cursorStart = 6;       // cursor scan lines (CRTC 0x0A/0x0B), start > end hides it
  uint8_t cursorEnd = 7;
};

// Renders cells (chars, attrs, palette, cursor, blink and mono rules) into out.pixels and
// sets out.width/height; also stores the cells in out.text.
void renderText(const host::TextCells& cells, const TextLook& look, host::Frame& out);

// The 16 CGA/RGBI colours (colour 6 brown), as 0xRRGGBB.
extern const uint32_t kRgbiColours[16];
// The 64 EGA colours indexed by a 6-bit rgbRGB palette value.
uint32_t egaColour(uint8_t value);
// A 6-bit DAC component as 8 bits: (v << 2) | (v >> 4).
inline uint8_t dac6to8(uint8_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); }

}  // namespace lumi::pc
