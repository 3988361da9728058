// Where a screen's picture goes in an area of the host's: a centred 4:3 area, as the
// monitors of the time showed it, reached by whole-pixel enlargement first and one smooth
// step for the rest. The window places its screens so, and lumiscope render its PNGs.
#pragma once

#include <algorithm>
#include <cstdint>

namespace lumi::host {

struct Placement {
  int x = 0;       // left edge in the area
  int y = 0;       // top edge
  int w = 0;       // width of the 4:3 part
  int h = 0;       // height
  int scaleX = 1;  // whole-pixel enlargement across, before the smooth step
  int scaleY = 1;  // and down
};

// The monitor's shape: the largest 4:3 area within areaW x areaH, centred in it (no
// scaling). Every front end that shows a screen at the monitor's shape starts from it.
inline Placement monitorArea(int areaW, int areaH) {
  Placement p;
  if (areaW <= 0 || areaH <= 0) return p;
  if (static_cast<int64_t>(areaW) * 3 >= static_cast<int64_t>(areaH) * 4) {
    p.h = areaH;
    p.w = std::min(areaW, static_cast<int>(int64_t{areaH} * 4 / 3));
  } else {
    p.w = areaW;
    p.h = std::min(areaH, static_cast<int>(int64_t{areaW} * 3 / 4));
  }
  p.x = (areaW - p.w) / 2;
  p.y = (areaH - p.h) / 2;
  return p;
}

// The smallest 4:3 area as wide as width and as high as height; its width a multiple of
// four, so that the height is whole. Pictures rendered or recorded at the monitor's
// shape take this size.
inline void fourThreeSize(int width, int height, int& outWidth, int& outHeight) {
  const int w = std::max(width, (height * 4 + 2) / 3);
  outWidth = (w + 3) / 4 * 4;
  outHeight = outWidth / 4 * 3;
}

// A picture of pictureW x pictureH in an area of areaW x areaH: the monitor's area and
// the whole-pixel enlargement that goes before the smooth step.
inline Placement placePicture(int pictureW, int pictureH, int areaW, int areaH) {
  Placement p = monitorArea(areaW, areaH);
  if (p.w <= 0) return p;
  if (pictureW > 0 && pictureH > 0) {
    p.scaleX = std::max(1, p.w / pictureW);
    p.scaleY = std::max(1, p.h / pictureH);
  }
  return p;
}

}  // namespace lumi::host
