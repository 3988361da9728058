// What --display=gif: names: see gif_target.h.
#include "host/gif_target.h"

#include <algorithm>
#include <cctype>

namespace lumi::host {

// Cuts at the last comma only, so a name may hold commas: in "a,b.gif" the dot keeps "b.gif" from
// being a plain word and the whole text stays the name.
std::optional<GifTarget> parseGifTarget(const std::string& text, std::string& error) {
  GifTarget target;
  std::string name = text;
  const size_t comma = text.rfind(',');
  if (comma != std::string::npos) {
    const std::string option = text.substr(comma + 1);
    // all_of is true for an empty range, hence the separate test: "run.gif," keeps its comma.
    const bool word = !option.empty() && std::all_of(option.begin(), option.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '-';
    });
    if (option == "aspect") {
      target.aspect = true;
      name = text.substr(0, comma);
    } else if (word) {
      error = "unknown option '" + option + "' of gif:FILE; choose aspect (gif:FILE,aspect)";
      return std::nullopt;
    }
  }
  // Tested after the cut, so ",aspect" alone fails here too.
  if (name.empty()) {
    error = "gif: needs a file name (gif:FILE or gif:FILE,aspect)";
    return std::nullopt;
  }
  target.file = name;
  return target;
}

}  // namespace lumi::host
