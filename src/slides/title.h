// The slide show's own text screen: a three-row title band with the date, day, time,
// product title and version, and the memory line that tells how much the picture-row
// store took.
#pragma once

#include <cstdint>

namespace lumi::slides {

struct SlideShow;

inline constexpr const char* kTitle = "L u m i s c o p e";
// The program's own version: on its title screen and after --version.
inline constexpr const char* kSlidesVersion = "8.21";

// Part 0: the band; 1: the memory line; 2: both. The cursor ends at row 4, column 1.
void DrawTitleScreen(SlideShow& s, int part);

}  // namespace lumi::slides
