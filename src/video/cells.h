// The 2x2 cell of screen pixels that the doubled writers draw for one pixel value.
#pragma once

#include <array>
#include <cstdint>

#include "video/context.h"

namespace lumi::video {

// Byte order of a cell: top-left, bottom-right, top-right, bottom-left.
inline constexpr int kCellTopLeft = 0;
inline constexpr int kCellBottomRight = 1;
inline constexpr int kCellTopRight = 2;
inline constexpr int kCellBottomLeft = 3;

inline const std::array<uint8_t, 4>& cellFor(const VideoContext& s, uint8_t value) {
  return s.video.ditherCells[value];
}

}  // namespace lumi::video
