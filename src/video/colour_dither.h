// The RGB dither table of the 16-colour doubled writer: for every red, green and blue
// level 0..12 it names four entries of kDitherPalette whose summed 2-bit levels come
// nearest to it. The table is generated at build time by tools/mkdither.cpp from the
// rule below, which the tests check it against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "video/colour_tables.h"

namespace lumi::video {

inline constexpr int kDitherLevels = 13;  // levels 0..12 per component
inline constexpr int kDitherTargets = kDitherLevels * kDitherLevels * kDitherLevels;

// Indexed by r * 169 + g * 13 + b. Nibbles from the top: top-left, bottom-right,
// bottom-left, top-right entry.
extern const std::array<uint16_t, kDitherTargets> kRgbDitherTable;

// 2-bit level (0..3) of component c (0 red, 1 green, 2 blue) of a dither palette entry.
constexpr int ditherLevel(int entry, int c) {
  const int v = kDitherPalette[static_cast<std::size_t>(entry & 15)];
  return ((v >> (2 - c)) & 1) * 2 + ((v >> (5 - c)) & 1);
}

// The summed levels of the four entries a table word names.
constexpr std::array<int, 3> ditherSums(uint16_t word) {
  std::array<int, 3> sum{};
  for (int n = 0; n < 4; ++n) {
    for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += ditherLevel((word >> (4 * n)) & 15, c);
  }
  return sum;
}

}  // namespace lumi::video
