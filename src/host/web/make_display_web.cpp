// Front-end choice in the web page: the page's canvases, or nothing at all. The other
// front ends (window, terminal, snapshot files) have no place in a browser.
#include <memory>

#include "host/make_display.h"
#include "host/null_display.h"
#include "host/web/canvas_display.h"

namespace lumi::host {

bool graphicalSessionAvailable() { return true; }

std::unique_ptr<Display> makeDisplay(const std::string& choice, const FrontEndOptions& options,
                                     std::string& error) {
  if (choice.empty() || choice == "window") return std::make_unique<CanvasDisplay>(options);
  if (choice == "none") return std::make_unique<NullDisplay>();
  error = "display '" + choice + "' is not available in the web page; choose window or none";
  return nullptr;
}

std::unique_ptr<Display> makeDisplay(const std::string& choice, std::string& error) {
  return makeDisplay(choice, FrontEndOptions{}, error);
}

}  // namespace lumi::host
