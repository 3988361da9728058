// Colour reduction: turning a GIF image's colour table into the values a display mode
// stores (RowOutput's colour map), growing the palette of colours the display shows,
// and filling the 2x2 cells of the doubled writers. Everything here works on plain
// tables; programming the hardware is left to the colour set-up.
#pragma once

#include <array>
#include <cstdint>

#include "decode/state.h"
#include "video/colour_state.h"

namespace lumi::video {

using DitherCellTable = std::array<std::array<uint8_t, 4>, 256>;

// What one image's colour mapping reads and writes: a handle passed by value.
struct ColourJob {
  ColourState& st;                  // per-picture colour state
  const decode::GifValues& gif;     // the image's tables and the header's values
  uint8_t* colourMap;               // RowOutput's 256-entry colour map
  DitherCellTable& cells;           // 2x2 cells of the doubled writers
  bool firstImage;                  // no image of this picture was set up before
  bool vga;                         // the adapter class is VGA
};

// Result of nearestColour.
struct Nearest {
  uint8_t best = 0;         // candidate index
  uint16_t distance = 0;    // squared distance at the compared precision
};

// Gives a GIF without a global table grey levels spread over the pixel depth.
void defaultGreyTable(decode::GifValues& gif, ColourState& st);

// The targetPalette entry 0..count-1 nearest to colour `index` of the current table,
// compared on the top `bits` bits of each component; the lowest index wins a tie.
Nearest nearestColour(const ColourJob& j, uint8_t index, uint8_t bits, uint16_t count);

// Colour index visited at step c, so that the background colour is allocated first.
uint8_t visitOrder(const ColourJob& j, uint16_t c);

void sixteenAlloc(ColourJob j);
void egaPaletteFromTarget(ColourState& st);
void map256(ColourJob j);
void ega64Map(ColourJob j);
// The standard-colour mapping of egaLowResMap, without programming the palette.
void egaLowResColours(ColourJob j);
// Letter "1".."4": p is 0..3. Returns the standard colour of the background.
uint8_t cgaFourColourColours(ColourJob j, uint8_t p);
void pcjrFourColours(ColourJob j);
void monoThresholdColours(ColourJob j, uint8_t threshold);
void greyLevels(ColourJob j);

void greyCells(ColourJob j);
void monoCells(ColourJob j, uint8_t threshold);
void rgbDitherCells(ColourJob j);

void targetFromEgaRegs(ColourState& st);
void dacFromTarget(ColourState& st, uint8_t shift);

}  // namespace lumi::video
