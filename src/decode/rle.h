// RLE pictures: decoded once into the picture store and copied to the screen.
#pragma once

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::decode {

// Stand-in until RLE pictures are built: shows nothing; invert is true for letter "I".
inline void showRle(slides::SlideShow& /*s*/, bool /*invert*/) {}

}  // namespace lumi::decode
