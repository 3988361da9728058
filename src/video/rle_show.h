// Showing a decoded RLE picture: the picture store, two bits a pixel, copied to the
// screen in CGA mode 6 or Hercules graphics, clipped at the screen's last line.
#pragma once

#include "video/context.h"

namespace lumi::video {

// Inverts the store when `invert`, enters the adapter's mode and copies the picture.
void showRle(const VideoContext& s, bool invert);

}  // namespace lumi::video
