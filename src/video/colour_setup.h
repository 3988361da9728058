// The colour set-up run for every GIF image before its raster data is decoded: by the
// display set-up it fills RowOutput's colour map and the 2x2 cells, and programs the
// adapter's palette (EGA registers, VGA DAC, CGA palette or the driver's palette), adding
// the colours of later images of the same picture to what is already shown.
#pragma once

#include "video/colour_map.h"

#include "video/context.h"

namespace lumi::video {

// Prepares the colours of the image whose descriptor the parser has just read, by the
// display set-up's colour path.
void colourSetup(const VideoContext& s);
// The colour path of a display set-up on an adapter class.
ColourPath colourPathFor(const DisplaySetup& d, AdapterClass adapterClass);

// Palette steps of the set-up, for the paths that share them.
void thresholdPalette(const VideoContext& s, ColourState& st, uint8_t k);
void loadDacWithFile(const VideoContext& s, ColourJob& j);
void applyPalette(const VideoContext& s, ColourJob& j, bool paletteFileAllowed);
void applyPaletteVga(const VideoContext& s, ColourJob& j, bool paletteFileAllowed);

}  // namespace lumi::video
