// A screen as the window shows it, through libvips: the 4:3 area of the monitor centred
// on black, the screen enlarged by whole pixels first and then in one smooth (linear)
// step to that area (host/placement.h). lumiscope render, compare and view's recordings
// all scale so.
#pragma once

#include <optional>
#include <string>

#include "host/display.h"
#include "lumiscope/image_library.h"

namespace lumi::lumiscope {

// `screen` (three 8-bit bands) as the window shows it in an area of width x height, as an
// image computed when it is read. False with the reason. Inside an ImageStep.
bool placeAsTheWindow(VipsImage* screen, int width, int height, ImageRef& out, std::string& error);

// The same, computed at once, in a step of its own. Needs the image library started
// (startImageLibrary).
std::optional<host::Frame> scaleAsTheWindow(const host::Frame& screen, int width, int height, std::string& error);

}  // namespace lumi::lumiscope
