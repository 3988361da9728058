// What --display=gif: names, read apart from the recorder itself so that the host
// options read it where no recorder is built (the web page).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumi::host {

// What --display=gif: names.
struct GifTarget {
  std::filesystem::path file;
  bool aspect = false;  // ",aspect": the pictures only, at the monitor's shape
};

// `text`: what follows "gif:", FILE or FILE,aspect. A last part after a comma that is a
// plain word (letters, digits, '-') is an option; anything else is part of the name.
// Nothing, with the reason, for an unknown option or no name.
std::optional<GifTarget> parseGifTarget(const std::string& text, std::string& error);

}  // namespace lumi::host
