// Colour reduction for every display family: nearest-colour search, palette growth in
// visiting order, the fixed 64-, 16- and 4-colour palettes, the two-colour threshold
// and the grey and RGB cells of the doubled writers.
#include "video/colour_map.h"

#include <algorithm>

#include "video/colour_dither.h"
#include "video/colour_tables.h"

namespace lumi::video {

namespace {

const uint8_t* tableEntry(const ColourJob& j, uint8_t i) { return &j.gif.currentTable[size_t{i} * 3]; }

void setTarget(ColourState& st, uint16_t slot, const uint8_t* rgb) {
  std::copy(rgb, rgb + 3, st.targetPalette.begin() + slot * 3);
}

void setTarget(ColourState& st, uint16_t slot, const Rgb& rgb) { setTarget(st, slot, rgb.data()); }

// j is a copy, but its references and pointer reach the shared state. The caller makes sure that a
// slot is free.
void allocate(ColourJob j, uint8_t i) {
  j.colourMap[i] = static_cast<uint8_t>(j.st.allocatedCount);
  setTarget(j.st, j.st.allocatedCount, tableEntry(j, i));
  ++j.st.allocatedCount;
}

// Colours the image's table holds, never more than the colour map has room for.
uint16_t colourCount(const ColourJob& j) { return std::min<uint16_t>(j.gif.currentColours, 256); }

}  // namespace

void defaultGreyTable(decode::GifValues& gif, ColourState& st) {
  for (int i = 0; i < 256; ++i) {
    std::fill_n(gif.globalTable.begin() + i * 3, 3, static_cast<uint8_t>(i));
  }
  // Shallower images get the top value of each equal step: at 2 bits the step is 64 and the greys
  // are 63, 127, 191 and 255.
  if (gif.bitsPerPixel < 8) {
    const int step = 1 << (8 - gif.bitsPerPixel);
    const int colours = std::min<int>(gif.globalColours, 256);
    for (int i = 0; i < colours; ++i) {
      std::fill_n(gif.globalTable.begin() + i * 3, 3, static_cast<uint8_t>((i + 1) * step - 1));
    }
  }
  st.backgroundColour = 0;
}

// With count 0 the result stays at index 0 and distance 65535. The sum fits 16 bits up to bits =
// 7, where the largest is 3 * 127 * 127 = 48387.
Nearest nearestColour(const ColourJob& j, uint8_t index, uint8_t bits, uint16_t count) {
  const int shift = 8 - std::min<int>(bits, 8);
  const uint8_t* colour = tableEntry(j, index);
  Nearest n{0, 65535};
  for (uint16_t k = 0; k < std::min<uint16_t>(count, 256); ++k) {
    const uint8_t* cand = &j.st.targetPalette[size_t{k} * 3];
    uint16_t d = 0;
    for (int c = 0; c < 3; ++c) {
      const int16_t diff = static_cast<int16_t>((cand[c] >> shift) - (colour[c] >> shift));
      d = static_cast<uint16_t>(d + diff * diff);
    }
    if (d < n.distance) {
      n = Nearest{static_cast<uint8_t>(k), d};
      if (d == 0) break;
    }
  }
  return n;
}

// Exchanges the turns of index 0 and the background: with background 5 the order is 5, 1, 2, 3, 4,
// 0, 6. In an empty palette the background thereby gets slot 0.
uint8_t visitOrder(const ColourJob& j, uint16_t c) {
  const uint8_t bg = j.st.backgroundColour;
  // A background index outside the table would take index 0's turn and leave it unmapped.
  if (j.firstImage && bg < colourCount(j)) {
    if (c == 0) return bg;
    if (c == bg) return 0;
  }
  return static_cast<uint8_t>(c);
}

void sixteenAlloc(ColourJob j) {
  // On VGA a picture of at most 16 global colours is compared at the DAC's 6 bits; otherwise the 2
  // bits per component that an EGA register can hold decide.
  const uint8_t bits = j.vga && j.gif.globalColours <= 16 ? 6 : 2;
  for (uint16_t c = 0; c < colourCount(j); ++c) {
    const uint8_t i = visitOrder(j, c);
    // Such a first image takes one slot per index without a search while slots last, so equal
    // colours get separate slots.
    if (j.st.allocatedCount == 0 || (j.firstImage && j.gif.globalColours <= 16 && j.st.allocatedCount < 16)) {
      allocate(j, i);
      continue;
    }
    const Nearest n = nearestColour(j, i, bits, j.st.allocatedCount);
    if (n.distance != 0 && j.st.allocatedCount < 16) {
      allocate(j, i);
    } else {
      j.colourMap[i] = n.best;
    }
  }
  egaPaletteFromTarget(j.st);
}

void egaPaletteFromTarget(ColourState& st) {
  std::copy(kDefaultEgaPalette.begin(), kDefaultEgaPalette.end(), st.egaPaletteRegs.begin());
  st.sixteenColourPalette = true;
  constexpr std::array<uint8_t, 3> kPrimary{4, 2, 1};
  constexpr std::array<uint8_t, 3> kSecondary{32, 16, 8};
  for (size_t i = 0; i < 16; ++i) {
    uint8_t v = 0;
    for (size_t c = 0; c < 3; ++c) {
      // Keeps the top two bits: (0xAA, 0x55, 0) has levels 2, 1 and 0, which set 4 and 16 and give
      // 0x14.
      const uint8_t level = st.targetPalette[i * 3 + c] >> 6;
      if (level & 2) v = static_cast<uint8_t>(v | kPrimary[c]);
      if (level & 1) v = static_cast<uint8_t>(v | kSecondary[c]);
    }
    st.egaPaletteRegs[i] = v;
  }
}

void map256(ColourJob j) {
  for (uint16_t c = 0; c < colourCount(j); ++c) {
    const uint8_t i = visitOrder(j, c);
    // The first image maps one to one in visiting order, duplicates included; later images reuse
    // equal colours and fill what is left of the 256 slots.
    if ((j.st.allocatedCount == 0 || j.firstImage) && j.st.allocatedCount < 256) {
      allocate(j, i);
      continue;
    }
    const Nearest n = nearestColour(j, i, 6, j.st.allocatedCount);
    if (n.distance != 0 && j.st.allocatedCount < 256) {
      allocate(j, i);
    } else {
      j.colourMap[i] = n.best;
    }
  }
}

void ega64Map(ColourJob j) {
  // Later images are compared with the 64 colours laid down here and leave allocatedCount alone.
  if (j.firstImage) {
    for (uint8_t v = 0; v < 64; ++v) setTarget(j.st, v, egaColour(v));
    j.st.allocatedCount = 64;
  }
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    j.colourMap[i] = kEgaToIrgb[nearestColour(j, static_cast<uint8_t>(i), 3, 64).best & 63];
  }
}

void egaLowResColours(ColourJob j) {
  const uint8_t bgIndex = j.st.backgroundColour;
  ega64Map(j);
  // From here on backgroundColour is a display colour, not a table index; later images reuse it
  // for the same exchange.
  if (j.firstImage) j.st.backgroundColour = j.colourMap[bgIndex];
  const uint8_t bg = j.st.backgroundColour;
  if (bg == 0) return;
  // Swaps values 0 and bg so that background pixels are stored as 0: with bg 1, a 1 becomes 0 and
  // a 0 becomes 1. egaLowResMap swaps the registers to match.
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    if (j.colourMap[i] == 0) {
      j.colourMap[i] = bg;
    } else if (j.colourMap[i] == bg) {
      j.colourMap[i] = 0;
    }
  }
}

uint8_t cgaFourColourColours(ColourJob j, uint8_t p) {
  uint8_t a = 0;
  if (j.firstImage) {
    // The 16 standard colours stay only until the background's nearest is found; the four colours
    // of palette p then replace the first of them.
    for (uint16_t k = 0; k < 16; ++k) setTarget(j.st, k, kIrgbColours[k]);
    a = nearestColour(j, j.st.backgroundColour, 7, 16).best;
    for (uint16_t k = 0; k < 4; ++k) setTarget(j.st, k, kCgaPalettes[p & 3][k]);
    setTarget(j.st, 0, kIrgbColours[a & 15]);
    j.st.allocatedCount = 4;
  }
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    j.colourMap[i] = nearestColour(j, static_cast<uint8_t>(i), 7, 4).best;
  }
  return a;
}

void pcjrFourColours(ColourJob j) {
  for (uint16_t k = 0; k < 4; ++k) setTarget(j.st, k, kCgaPalettes[0][k]);
  j.st.allocatedCount = 4;
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    j.colourMap[i] = nearestColour(j, static_cast<uint8_t>(i), 7, 4).best;
  }
}

void monoThresholdColours(ColourJob j, uint8_t threshold) {
  // Threshold 8 gives grey 136, and the cut lies about halfway to it: greys up to 69 map to 0,
  // from 70 on to 1. The lower clamp keeps the two targets apart.
  const uint8_t grey = static_cast<uint8_t>(17 * std::clamp<int>(threshold, 1, 15));
  setTarget(j.st, 0, Rgb{0, 0, 0});
  setTarget(j.st, 1, Rgb{grey, grey, grey});
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    j.colourMap[i] = nearestColour(j, static_cast<uint8_t>(i), 7, 2).best;
  }
}

void greyLevels(ColourJob j) {
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    const uint8_t* c = tableEntry(j, static_cast<uint8_t>(i));
    // The largest sum, 765, gives 15, so there are sixteen levels.
    j.colourMap[i] = static_cast<uint8_t>((c[0] + c[1] + c[2]) / 48);
  }
}

namespace {

void greyCell(ColourJob j, uint8_t i) {
  j.colourMap[i] = i;
  const uint8_t* c = tableEntry(j, i);
  // Five levels: the largest sum, 765, gives 3825 / 768 = 4.
  const int level = (c[0] + c[1] + c[2]) * 5 / 768;
  j.cells[i] = kGreyPatterns[static_cast<size_t>(level)];
}

}  // namespace

void greyCells(ColourJob j) {
  // Pixel values beyond the table would otherwise draw cells left from an earlier image.
  for (auto& cell : j.cells) cell.fill(0);
  for (uint16_t i = 0; i < colourCount(j); ++i) greyCell(j, static_cast<uint8_t>(i));
}

void monoCells(ColourJob j, uint8_t threshold) {
  for (auto& cell : j.cells) cell.fill(0);
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    greyCell(j, static_cast<uint8_t>(i));
    for (uint8_t& b : j.cells[i]) b = b >= threshold ? 1 : 0;
  }
}

void rgbDitherCells(ColourJob j) {
  for (auto& cell : j.cells) cell.fill(0);
  for (uint16_t i = 0; i < colourCount(j); ++i) {
    j.colourMap[i] = static_cast<uint8_t>(i);
    const uint8_t* c = tableEntry(j, static_cast<uint8_t>(i));
    // Scales 0..255 to the table's levels 0..12: 255 * 13 >> 8 is 12.
    const int r = c[0] * 13 >> 8, g = c[1] * 13 >> 8, b = c[2] * 13 >> 8;
    const uint16_t w = kRgbDitherTable[static_cast<size_t>(r * 169 + g * 13 + b)];
    // The word ends with bottom-left, top-right, while a cell stores these two the other way
    // round: 0x1234 becomes {1, 2, 4, 3}.
    j.cells[i] = {static_cast<uint8_t>(w >> 12), static_cast<uint8_t>((w >> 8) & 15),
                  static_cast<uint8_t>(w & 15), static_cast<uint8_t>((w >> 4) & 15)};
  }
}

void targetFromEgaRegs(ColourState& st) {
  for (uint16_t i = 0; i < 16; ++i) setTarget(st, i, egaColour(st.egaPaletteRegs[i] & 63));
}

void dacFromTarget(ColourState& st, uint8_t shift) {
  // Entries past allocatedCount keep their old values.
  const size_t n = size_t{std::min<uint16_t>(st.allocatedCount, 256)} * 3;
  for (size_t k = 0; k < n; ++k) st.dacTable[k] = static_cast<uint8_t>(st.targetPalette[k] >> (shift & 7));
}

}  // namespace lumi::video
