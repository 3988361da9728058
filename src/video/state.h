// State of the video output that lives between commands: the display set-up of the
// picture on the screen, its colours, the pan position over it, and the pause after
// text returns.
#pragma once

#include <array>
#include <cstdint>

#include "video/colour_state.h"
#include "video/display_setup.h"
#include "video/pan_state.h"

namespace lumi::video {

struct VideoState {
  uint16_t textRestoreDelay = 125;  // ms to wait after the text mode is back
  DisplaySetup display;             // set-up of the GIF last shown
  PanState pan;                     // window position and planar virtual screen
  ColourState colour;               // palettes and colour mapping of the picture shown
  std::array<std::array<uint8_t, 4>, 256> ditherCells{};  // 2x2 cell per pixel value
};

}  // namespace lumi::video
