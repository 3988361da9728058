// Front-end choice: see make_display.h.
#include "host/make_display.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "host/null_display.h"
#include "host/png_display.h"
#include "host/sdl_display.h"
#include "host/terminal_display.h"
#include "host/text_dump_display.h"

namespace lumi::host {

namespace {

bool standardStreamsAreTerminals() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
         std::string(term) != "dumb";
}

}  // namespace

bool graphicalSessionAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Display> makeDisplay(const std::string& spec, const FrontEndOptions& given,
                                     std::string& error) {
  FrontEndOptions options = given;
  if (options.program.empty()) options.program = program_invocation_short_name;
  try {
    if (spec == "none") return std::make_unique<NullDisplay>();
    if (spec.rfind("png:", 0) == 0) return std::make_unique<PngDisplay>(spec.substr(4));
    if (spec == "window") return std::make_unique<SdlDisplay>(options);
    if (spec == "terminal") return std::make_unique<TerminalDisplay>(options);
    if (!spec.empty()) {
      error = "unknown display '" + spec + "'; choose window, terminal, png:DIR or none";
      return nullptr;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  // The default: the best live front end that works here, else the last text screen.
  if (graphicalSessionAvailable()) {
    try {
      return std::make_unique<SdlDisplay>(options);
    } catch (const std::exception&) {
      // No window after all (no server, no driver): try the terminal.
    }
  }
  if (standardStreamsAreTerminals()) {
    try {
      return std::make_unique<TerminalDisplay>(options);
    } catch (const std::exception&) {
      // Not a usable terminal: fall through.
    }
  }
  return std::make_unique<TextDumpDisplay>();
}

std::unique_ptr<Display> makeDisplay(const std::string& spec, std::string& error) {
  return makeDisplay(spec, FrontEndOptions{}, error);
}

}  // namespace lumi::host
