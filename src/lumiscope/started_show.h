// vpslides brought up to the point where it would open its script: adapter class,
// settings file and command line, video driver, the memory plan (the reader and the
// picture store) and the mode letters the machine allows. lumiscope asks this show, rather than rules of its own, what vpslides
// would make of a machine, a command line, a picture or a script line.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine/machine.h"
#include "video/context.h"

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::lumiscope {

// A screen in picture pixels.
struct ScreenBox {
  int width = 0;   // pixels across
  int height = 0;  // rows
};

// What vpslides' start-up made of the machine and its command line.
struct ShowFacts {
  bool started = false;            // no start-up error
  std::string startMessage;        // the start-up error's message, when not started
  video::AdapterClass adapterClass = video::AdapterClass::None;
  int16_t mode480 = -1;            // BIOS mode of the 640x480 16-colour mode, <= 0 none
  int16_t letterScheme = 4;        // older mode-letter numbering, 1..3, else none
  bool pcjrModes = false;          // "Q" and "R" allowed
  std::bitset<256> allowedModes;   // letters M may use
  std::vector<ScreenBox> driverModes;  // screen of each driver mode, "S" onwards
};

// Starts vpslides on a machine of that configuration (its display shows nothing) and,
// when it started, runs `body` on the show before the script would be opened. Returns
// the facts; a run-time error inside `body` ends it as it ends the program.
ShowFacts startShow(const pc::MachineConfig& config,
                    const std::function<void(slides::SlideShow&)>& body = {});

}  // namespace lumi::lumiscope
