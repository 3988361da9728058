// MacPaint pictures: decoded once into the picture store, shown in one of several
// views and scrolled.
#pragma once

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::decode {

// Stand-ins until MacPaint pictures are built: they show and scroll nothing.
inline void showPaint(slides::SlideShow& /*s*/, char /*letter*/) {}
inline void scrollPaint(slides::SlideShow& /*s*/, char /*letter*/) {}

}  // namespace lumi::decode
