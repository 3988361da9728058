// Front-end choice: see make_display.h.
#include "host/make_display.h"

#include <cstdlib>
#include <exception>

#include "host/null_display.h"
#include "host/png_display.h"
#include "host/text_dump_display.h"

namespace lumi::host {

bool graphicalSessionAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Display> makeDisplay(const std::string& spec, std::string& error) {
  try {
    if (spec == "none") return std::make_unique<NullDisplay>();
    if (spec.rfind("png:", 0) == 0) return std::make_unique<PngDisplay>(spec.substr(4));
    if (spec == "window" || spec == "terminal") {
      error = "the " + spec + " front end is not available in this build; use --display=png:DIR or none";
      return nullptr;
    }
    // Until the live front ends exist, the default shows the last text screen on exit.
    return std::make_unique<TextDumpDisplay>();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace lumi::host
