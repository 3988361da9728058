// A screen as the window shows it, without a window: the 4:3 area of the monitor centred
// on black, the screen enlarged by whole pixels first and then in one smooth (linear)
// step to that area (placement.h), with SDL's own scaling, as the window's renderer does
// it. For the recorders of the host, which cannot take libvips (lumiscope/scale.h).
#pragma once

#include "host/display.h"

namespace lumi::host {

// `screen` in an area of width x height. An empty screen gives a black area.
Frame scaleAsTheWindow(const Frame& screen, int width, int height);

}  // namespace lumi::host
