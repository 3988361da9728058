// Front-end choice: see make_display.h.
#include "host/make_display.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "host/gif_display.h"
#include "host/png_display.h"
#include "host/sdl_display.h"
#include "host/terminal_display.h"
#include "host/text_dump_display.h"

namespace lumi::host {

namespace {

bool standardStreamsAreTerminals() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace

bool graphicalSessionAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Display> makeDisplay(const std::string& choice, const FrontEndOptions& given,
                                     std::string& error) {
  FrontEndOptions options = given;
  if (options.program.empty()) options.program = program_invocation_short_name;
  try {
    if (choice == "none") return std::make_unique<NoneDisplay>();
    if (choice.rfind("png:", 0) == 0) return std::make_unique<PngDisplay>(choice.substr(4));
    if (choice.rfind("gif:", 0) == 0) {
      const std::optional<GifTarget> gif = parseGifTarget(choice.substr(4), error);
      if (!gif) return nullptr;
      if (gif->aspect) return std::make_unique<GifPicturesDisplay>(gif->file, options.program);
      return std::make_unique<GifDisplay>(gif->file);
    }
    if (choice == "window") return std::make_unique<SdlDisplay>(options);
    if (choice == "terminal") return std::make_unique<TerminalDisplay>(options);
    if (!choice.empty()) {
      error = "unknown display '" + choice + "'; choose window, terminal, png:DIR, gif:FILE or none";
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
  // A user at a terminal that cannot show the run (TERM=dumb) hears why; the print of
  // the last text screen is for output that goes elsewhere.
  if (standardStreamsAreTerminals()) {
    try {
      return std::make_unique<TerminalDisplay>(options);
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
  }
  return std::make_unique<TextDumpDisplay>();
}

std::unique_ptr<Display> makeDisplay(const std::string& choice, std::string& error) {
  return makeDisplay(choice, FrontEndOptions{}, error);
}

}  // namespace lumi::host
