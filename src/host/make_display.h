// Picks and builds the front end named by --display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/display.h"

namespace lumi::host {

// How the terminal front end shows graphics screens: a protocol for real pixels, or
// character mosaics; Auto takes what the environment says the terminal can do.
enum class TerminalGraphics : uint8_t { Auto, Sixel, Kitty, Iterm, Symbols };

// What the live front ends take from the host options.
struct FrontEndOptions {
  int volume = 40;        // speaker loudness, 0..100
  bool mute = false;      // no sound at all
  std::string program;    // name for window titles and screenshots; "" for the executable's
  bool printLastScreen = true;  // the last text screen printed when the run has ended;
                                // after a failure it is printed whatever this says
  TerminalGraphics terminalGraphics = TerminalGraphics::Auto;  // pictures in the terminal
};

// True when a graphical session is reachable (X11 or Wayland).
bool graphicalSessionAvailable();

// choice: "window", "terminal", "png:DIR", "gif:FILE", "none", or "" for the default choice: a window
// when a graphical session is there and a window opens, else the terminal when standard
// input and output are terminals, else a print of the last text screen at the end. On
// failure returns null and sets error to a message for standard error.
std::unique_ptr<Display> makeDisplay(const std::string& choice, const FrontEndOptions& options,
                                     std::string& error);
std::unique_ptr<Display> makeDisplay(const std::string& choice, std::string& error);

}  // namespace lumi::host
