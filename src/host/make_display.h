// Picks and builds the front end named by --display.
#pragma once

#include <memory>
#include <string>

#include "host/display.h"

namespace lumi::host {

// True when a graphical session is reachable (X11 or Wayland).
bool graphicalSessionAvailable();

// spec: "window", "terminal", "png:DIR", "none", or "" for the default choice. On
// failure returns null and sets error to a message for standard error.
std::unique_ptr<Display> makeDisplay(const std::string& spec, std::string& error);

}  // namespace lumi::host
