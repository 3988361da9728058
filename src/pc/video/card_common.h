// Small pieces every card's scan-out shares: the colours of a monochrome monitor, the
// console font for a cell height, the cursor cell and a dark frame for a blanked screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "host/display.h"
#include "pc/video/adapter.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

// A mono monitor's colour at level 0 (dark), 1 (normal) or 2 (bright).
uint32_t phosphorColour(Phosphor p, int level);
// The palette a mono text screen hands to renderText: 0 dark, 1..7 normal, 8..15 bright.
std::array<uint32_t, 16> monoPalette(Phosphor p);
// The console font that best fills a cell of the given height (8, 14 or 16 lines).
std::shared_ptr<const Font> fontForCell(int cellHeight);
// Puts the cursor of the cells at a CRTC cursor address relative to the start address
// (both in cells); hidden when off-screen or when the CRTC says so.
void placeCursor(host::TextCells& cells, int cursorAddr, int startAddr, bool enabled);
// The four RGBI colour numbers the CGA's graphics modes show for a mode control (0x3D8)
// and colour select (0x3D9) value; 640x200 uses the first two.
std::array<uint8_t, 4> cgaGraphicsColours(uint8_t modeControl, uint8_t colourSelect);
// The CGA's graphics screen from its 16 KB layout: even scan lines in the first 8 KB,
// odd ones in the second, 80 bytes a line, from byte `start`.
void renderCgaGraphics(const uint8_t* mem16k, uint32_t start, bool hiRes,
                       const std::array<uint32_t, 4>& colours, host::Frame& out);
// A frame of one colour, for a screen whose video is switched off.
void blankFrame(host::Frame& out, int width, int height, uint32_t colour, const char* mode);

}  // namespace lumi::pc
