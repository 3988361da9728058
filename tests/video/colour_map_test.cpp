// Colour reduction on plain tables: grey defaults, the nearest-colour search with its
// tie and early-stop rules, the background-first visiting order, 16- and 256-colour
// allocation, the fixed palettes, the two-colour threshold and the 2x2 cells.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "video/colour_map.h"
#include "video/colour_tables.h"

namespace lumi::video {
namespace {

using RgbList = std::vector<std::array<uint8_t, 3>>;

// One image's tables and the state they map into.
struct Job {
  ColourState st;
  decode::GifValues gif;
  std::array<uint8_t, 256> map{};
  DitherCellTable cells{};
  ColourJob job(bool first = true, bool vga = false) { return ColourJob{st, gif, map.data(), cells, first, vga}; }
  void colours(const RgbList& list, uint16_t global = 0) {
    gif.currentColours = static_cast<uint16_t>(list.size());
    gif.globalColours = global ? global : gif.currentColours;
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t c = 0; c < 3; ++c) gif.currentTable[i * 3 + c] = list[i][c];
    }
  }
  void targets(const RgbList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t c = 0; c < 3; ++c) st.targetPalette[i * 3 + c] = list[i][c];
    }
  }
  std::array<uint8_t, 3> target(size_t i) const {
    return {st.targetPalette[i * 3], st.targetPalette[i * 3 + 1], st.targetPalette[i * 3 + 2]};
  }
};

TEST(DefaultGreyTable, SpreadsTheLevelsOverThePixelDepth) {
  struct Case {
    uint8_t bits;
    std::vector<uint8_t> greys;
  };
  const Case cases[] = {{2, {63, 127, 191, 255}}, {1, {127, 255}}, {4, {15, 31, 47, 63}}, {8, {0, 1, 2, 255}}};
  for (const Case& c : cases) {
    Job j;
    j.gif.bitsPerPixel = c.bits;
    j.gif.globalColours = static_cast<uint16_t>(1 << c.bits);
    j.st.backgroundColour = 3;
    defaultGreyTable(j.gif, j.st);
    for (size_t i = 0; i < c.greys.size(); ++i) {
      const size_t at = c.bits == 8 && i == 3 ? 255 : i;
      EXPECT_EQ(j.gif.globalTable[at * 3], c.greys[i]) << int(c.bits) << " entry " << at;
      EXPECT_EQ(j.gif.globalTable[at * 3 + 2], c.greys[i]);
    }
    EXPECT_EQ(j.st.backgroundColour, 0);
  }
}

TEST(NearestColour, LowestIndexWinsTiesAndAnExactMatchStops) {
  Job j;
  j.colours({{100, 100, 100}});
  // 1 and 2 are equally far; 3 and 4 are both exact, 4 must never be chosen.
  j.targets({{0, 0, 0}, {90, 100, 100}, {110, 100, 100}, {100, 100, 100}, {100, 100, 100}});
  EXPECT_EQ(nearestColour(j.job(), 0, 8, 3).best, 1);
  EXPECT_EQ(nearestColour(j.job(), 0, 8, 3).distance, 100);
  EXPECT_EQ(nearestColour(j.job(), 0, 8, 5).best, 3);
  EXPECT_EQ(nearestColour(j.job(), 0, 8, 5).distance, 0);
  // At 2 bits 100 and 110 are the same level: candidate 1 (90 -> level 1) is exact first.
  EXPECT_EQ(nearestColour(j.job(), 0, 2, 5).best, 1);
  EXPECT_EQ(nearestColour(j.job(), 0, 2, 5).distance, 0);
  EXPECT_EQ(nearestColour(j.job(), 0, 8, 0).distance, 65535);
}

TEST(VisitOrder, BackgroundFirstOnTheFirstImageOnly) {
  Job j;
  j.colours(RgbList(8));
  j.st.backgroundColour = 5;
  std::vector<int> first, later;
  for (uint16_t c = 0; c < 8; ++c) {
    first.push_back(visitOrder(j.job(true), c));
    later.push_back(visitOrder(j.job(false), c));
  }
  EXPECT_EQ(first, (std::vector<int>{5, 1, 2, 3, 4, 0, 6, 7}));
  EXPECT_EQ(later, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // A background beyond the table must not take index 0's turn.
  j.st.backgroundColour = 200;
  EXPECT_EQ(visitOrder(j.job(true), 0), 0);
}

TEST(SixteenAlloc, ManyColoursShareSlotsAtTwoBitPrecision) {
  Job j;
  RgbList list;
  for (int i = 0; i < 256; ++i) list.push_back({uint8_t(i), uint8_t(i), uint8_t(255 - i)});
  j.colours(list);
  j.st.backgroundColour = 200;
  sixteenAlloc(j.job(true, true));
  // Each run of 64 has the same top two bits: four slots, the background's first.
  EXPECT_EQ(j.st.allocatedCount, 4);
  EXPECT_EQ(j.target(0), (std::array<uint8_t, 3>{200, 200, 55}));
  EXPECT_EQ(j.map[200], 0);
  EXPECT_EQ(j.map[0], 1);
  EXPECT_EQ(j.map[63], 1);
  EXPECT_EQ(j.map[64], 2);
  EXPECT_EQ(j.map[255], 0);  // level 3 belongs to the background's slot
  EXPECT_TRUE(j.st.sixteenColourPalette);
  // Slot 0 (levels 3, 3, 0): primary red and green, secondary red and green.
  EXPECT_EQ(j.st.egaPaletteRegs[0], 4 + 2 + 32 + 16);
  EXPECT_EQ(j.st.egaPaletteRegs[1], 1 + 8);  // levels 0, 0, 3
  EXPECT_EQ(j.st.egaPaletteRegs[4], 0);  // an unused slot holds black
}

TEST(SixteenAlloc, StopsAtSixteenAndLaterImagesAdd) {
  Job j;
  RgbList list;
  for (int i = 0; i < 32; ++i) list.push_back({uint8_t(i * 8), 0, 0});
  j.colours(list, 32);
  sixteenAlloc(j.job(true, false));
  EXPECT_EQ(j.st.allocatedCount, 4);  // red levels 0..3 only
  Job& k = j;
  k.colours({{0, 255, 0}, {0, 0, 255}, {0, 0, 0}}, 32);
  k.st.countBefore = k.st.allocatedCount;
  sixteenAlloc(k.job(false, false));
  EXPECT_EQ(k.st.allocatedCount, 6);
  EXPECT_EQ(k.map[0], 4);
  EXPECT_EQ(k.map[1], 5);
  EXPECT_EQ(k.map[2], 0);
  // A full palette maps every new colour to its nearest.
  RgbList many;
  for (int i = 0; i < 64; ++i) many.push_back({uint8_t((i & 3) * 85), uint8_t((i >> 2 & 3) * 85), uint8_t((i >> 4) * 85)});
  k.colours(many, 32);
  sixteenAlloc(k.job(false, false));
  EXPECT_EQ(k.st.allocatedCount, 16);
  for (int i = 0; i < 64; ++i) EXPECT_LT(k.map[i], 16);
}

TEST(Map256, FirstImageTakesAllLaterImagesAddUpTo256) {
  Job j;
  j.colours({{10, 10, 10}, {10, 10, 10}, {20, 0, 0}});
  j.st.backgroundColour = 2;
  map256(j.job(true));
  EXPECT_EQ(j.st.allocatedCount, 3);  // duplicates too: the first image is copied whole
  EXPECT_EQ(j.map[2], 0);
  EXPECT_EQ(j.map[0], 2);
  j.colours({{10, 11, 10}, {200, 0, 0}});  // 11 is 10 at 6 bits
  map256(j.job(false));
  EXPECT_EQ(j.map[0], 1);
  EXPECT_EQ(j.map[1], 3);
  EXPECT_EQ(j.st.allocatedCount, 4);
}

TEST(Ega64Map, StandardColourOfTheNearestEgaValue) {
  Job j;
  j.colours({{0, 0, 0}, {0xAA, 0x55, 0}, {0xFF, 0xFF, 0xFF}, {0x55, 0x55, 0x55}, {0, 0, 0xAA}, {0x55, 0, 0}});
  ega64Map(j.job(true));
  EXPECT_EQ(j.st.allocatedCount, 64);
  EXPECT_EQ(j.target(20), egaColour(20));
  EXPECT_EQ((std::vector<int>(j.map.begin(), j.map.begin() + 6)), (std::vector<int>{0, 6, 15, 8, 1, 0}));
}

TEST(EgaLowResColours, BackgroundBecomesEntryZero) {
  Job j;
  j.colours({{0, 0, 0}, {0, 0, 0xAA}, {0xFF, 0xFF, 0xFF}});
  j.st.backgroundColour = 1;
  egaLowResColours(j.job(true));
  EXPECT_EQ(j.st.backgroundColour, 1);
  EXPECT_EQ(j.map[0], 1);
  EXPECT_EQ(j.map[1], 0);
  EXPECT_EQ(j.map[2], 15);
}

TEST(CgaFourColours, BackgroundNearestStandardColourAndLetterPalettes) {
  Job j;
  j.colours({{0, 0, 0}, {0, 0x99, 0x99}, {0xFF, 0xFF, 0xFF}, {0xB0, 0, 0xB0}, {0x20, 0x20, 0xB0}});
  j.st.backgroundColour = 4;  // near blue
  const uint8_t a = cgaFourColourColours(j.job(true), 2);  // letter "3"
  EXPECT_EQ(a, 1);
  EXPECT_EQ(j.st.allocatedCount, 4);
  EXPECT_EQ(j.target(0), kIrgbColours[1]);
  EXPECT_EQ(j.target(3), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ((std::vector<int>(j.map.begin(), j.map.begin() + 5)), (std::vector<int>{0, 1, 3, 2, 0}));
}

TEST(PcjrFourColours, FirstPaletteRow) {
  Job j;
  j.colours({{0xFF, 0xF0, 0}, {0, 0xA0, 0}, {0xA0, 0, 0}, {5, 5, 5}});
  pcjrFourColours(j.job(true));
  EXPECT_EQ((std::vector<int>(j.map.begin(), j.map.begin() + 4)), (std::vector<int>{3, 1, 2, 0}));
}

TEST(MonoThreshold, LetterSetsTheGreyToCompareWith) {
  struct Case {
    uint8_t threshold;
    std::vector<int> expected;
  };
  // Greys 9 and 10 lie either side of half of 17; 128 against 255; 250 near white.
  const RgbList colours{{9, 9, 9}, {10, 10, 10}, {127, 127, 127}, {128, 128, 128}, {250, 250, 250}};
  const Case cases[] = {{1, {0, 1, 1, 1, 1}}, {15, {0, 0, 0, 1, 1}}};
  for (const Case& c : cases) {
    Job j;
    j.colours(colours);
    monoThresholdColours(j.job(true), c.threshold);
    EXPECT_EQ((std::vector<int>(j.map.begin(), j.map.begin() + 5)), c.expected) << int(c.threshold);
  }
}

TEST(GreyLevels, SumOverFortyEight) {
  Job j;
  j.colours({{0, 0, 0}, {47, 0, 0}, {16, 16, 16}, {255, 255, 255}, {128, 128, 127}});
  greyLevels(j.job(true));
  EXPECT_EQ((std::vector<int>(j.map.begin(), j.map.begin() + 5)), (std::vector<int>{0, 0, 1, 15, 7}));
}

TEST(Cells, GreyMonoAndRgbCells) {
  Job j;
  j.colours({{0, 0, 0}, {100, 100, 100}, {255, 255, 255}, {255, 0, 0}});
  j.cells[200] = {9, 9, 9, 9};
  greyCells(j.job(true));
  EXPECT_EQ(j.cells[0], kGreyPatterns[0]);
  EXPECT_EQ(j.cells[1], kGreyPatterns[1]);  // 300 * 5 / 768 = 1
  EXPECT_EQ(j.cells[2], kGreyPatterns[4]);
  EXPECT_EQ(j.cells[200], (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(j.map[3], 3);

  monoCells(j.job(true), 5);
  EXPECT_EQ(j.cells[1], (std::array<uint8_t, 4>{0, 0, 1, 1}));  // {0, 2, 5, 11}
  EXPECT_EQ(j.cells[2], (std::array<uint8_t, 4>{1, 1, 1, 1}));

  // Pure red: level 12 * ... -> r = 255 * 13 >> 8 = 12, word (12, 0, 0) = four entry 12s.
  j.colours({{255, 0, 0}, {0x55, 0x55, 0x55}, {0, 0, 200}});
  rgbDitherCells(j.job(true));
  EXPECT_EQ(j.cells[0], (std::array<uint8_t, 4>{12, 12, 12, 12}));
  EXPECT_EQ(j.cells[1], (std::array<uint8_t, 4>{8, 8, 8, 8}));  // level 4 each: entry 8
  // (0, 0, 10) -> 0x1999: top-left 1, bottom-right 9, top-right 9, bottom-left 9.
  EXPECT_EQ(j.cells[2], (std::array<uint8_t, 4>{1, 9, 9, 9}));
}

TEST(PaletteTables, TargetsFromRegistersAndDacShift) {
  ColourState st;
  for (uint8_t i = 0; i < 16; ++i) st.egaPaletteRegs[i] = static_cast<uint8_t>(63 - i);
  targetFromEgaRegs(st);
  EXPECT_EQ(st.targetPalette[0], 0xFF);
  EXPECT_EQ(st.targetPalette[15 * 3], egaColour(48)[0]);
  st.allocatedCount = 2;
  st.dacTable[6] = 77;
  dacFromTarget(st, 2);
  EXPECT_EQ(st.dacTable[0], 63);
  EXPECT_EQ(st.dacTable[6], 77);  // beyond allocatedCount: untouched
}

}  // namespace
}  // namespace lumi::video
