// The colour set-up run for every GIF image before its raster data is decoded: it fills
// RowOutput's colour map (and, later, the adapter's palette) from the image's colours.
#pragma once

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Prepares the colours of the image whose descriptor the parser has just read.
void colourSetup(slides::SlideShow& s);

}  // namespace lumi::video
