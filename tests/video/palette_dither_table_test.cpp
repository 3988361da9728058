// The generated RGB dither table: its telling rows, that every word reaches the least
// squared error any four entries can, and how many targets are met exactly.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "video/colour_dither.h"

namespace lumi::video {
namespace {

// Each channel runs from 0 to 12, so red steps by 13 * 13 = 169: (12, 6, 0) reads entry 2106.
// Nothing checks the range.
uint16_t word(int r, int g, int b) { return kRgbDitherTable[static_cast<size_t>(r * 169 + g * 13 + b)]; }

TEST(RgbDitherTable, TellingRows) {
  struct Row {
    int r, g, b;
    uint16_t w;
  };
  // A word holds four 4-bit colours whose channel levels add up: 0xEECC gives red 3+3+3+3 = 12 and
  // green 3+3 = 6.
  const Row rows[] = {{0, 0, 0, 0x0000},  {12, 12, 12, 0xFFFF}, {4, 4, 4, 0x8888}, {8, 8, 8, 0x7777},
                      {6, 6, 6, 0x7788},  {2, 2, 2, 0x3344},    {1, 1, 1, 0x1240}, {1, 0, 0, 0x4000},
                      {5, 0, 0, 0xC440},  {12, 6, 0, 0xEECC},   {0, 0, 11, 0x1999}};
  for (const Row& row : rows) {
    EXPECT_EQ(word(row.r, row.g, row.b), row.w) << row.r << "," << row.g << "," << row.b;
  }
  // Blue 11 is out of reach: 1+3+3+3 makes 10, one short.
  EXPECT_EQ(ditherSums(0x1999), (std::array<int, 3>{0, 0, 10}));
}

TEST(RgbDitherTable, LeastErrorEverywhereAnd1195ExactTargets) {
  std::set<std::array<int, 3>> reachable;
  // Many words share the same sums, so the set keeps the search below short.
  for (int w = 0; w < 65536; ++w) reachable.insert(ditherSums(static_cast<uint16_t>(w)));
  int exact = 0;
  for (int r = 0; r < 13; ++r) {
    for (int g = 0; g < 13; ++g) {
      for (int b = 0; b < 13; ++b) {
        const std::array<int, 3> t{r, g, b};
        auto err = [&](const std::array<int, 3>& s) {
          int e = 0;
          for (int c = 0; c < 3; ++c) e += (s[c] - t[c]) * (s[c] - t[c]);
          return e;
        };
        // Above any possible error, which is at most 3 * 12 * 12 = 432.
        int best = 1 << 30;
        for (const auto& s : reachable) best = std::min(best, err(s));
        const int got = err(ditherSums(word(r, g, b)));
        // Errors are compared, not words, because different words can tie.
        EXPECT_EQ(got, best) << r << "," << g << "," << b;
        exact += got == 0;
      }
    }
  }
  EXPECT_EQ(exact, 1195);
}

}  // namespace
}  // namespace lumi::video
