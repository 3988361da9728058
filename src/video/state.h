// State of the video output that lives between commands.
#pragma once

#include <cstdint>

namespace lumi::video {

struct VideoState {
  uint16_t textRestoreDelay = 125;  // ms to wait after the text mode is back
};

}  // namespace lumi::video
