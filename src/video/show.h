// Showing a GIF picture in the display mode a mode letter names.
#pragma once

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Stand-in until the video output is built: shows nothing.
inline void showGif(slides::SlideShow& /*s*/, char /*letter*/) {}

}  // namespace lumi::video
