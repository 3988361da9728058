// Moving the view over a shown GIF picture in one direction until its edge.
#pragma once

#include <cstdint>

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Stand-in until the video output is built: direction is a cursor key code; moves nothing.
inline void pan(slides::SlideShow& /*s*/, uint8_t /*direction*/) {}

}  // namespace lumi::video
