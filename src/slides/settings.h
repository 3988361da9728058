// The settings file VUPIX.CFG and the command line, applied in that order so that an
// option overrides the file: forced adapter, 640x480 mode number, EGA panning and PCjr
// options, read-buffer size, mode-letter numbering, the script's and the video
// driver's file names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::slides {

struct SlideShow;

// The whole of the settings and command-line processing, once at start-up.
void ApplySettingsAndOptions(SlideShow& s);

// letter: one of H, C, E, M, V. Sets the adapter class and clears a start-up error.
void ForceAdapter(SlideShow& s, char letter);
// S: 2 KB, L: 50 KB, anything else 25 KB.
void SetBufferSize(SlideShow& s, char letter);
// A full name from `param` (directory, name and extension each taken from it when it
// has them, else from the defaults), at most 78 characters.
std::string ComposePath(const std::string& param, const std::string& defaultDir,
                        const std::string& defaultName, const std::string& defaultExt);
// A whole number as the run time converts one: blanks before, a sign, decimal digits
// or "$" and hexadecimal digits, nothing after.
std::optional<int32_t> ConvertNumber(std::string_view text);
// The DOS command line as its blank-separated words.
std::vector<std::string> CommandWords(const std::vector<std::string>& args);

}  // namespace lumi::slides
