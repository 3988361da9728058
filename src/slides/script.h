// The script interpreter: reads the slide-show script line by line, obeys the one-letter
// command at the start of each line, opens it again at its end to start from the top
// (a script edited during the show is read as it is then), and stops as soon as a key
// is waiting after a command.
#pragma once

#include <string>

namespace lumi::slides {

struct SlideShow;

inline constexpr size_t kMaxScriptLine = 255;

// Runs until a key (or a pushed "Quit") is waiting after a command.
void RunScript(SlideShow& s);
// Obeys one script line.
void ObeyLine(SlideShow& s, const std::string& line);
// Closes the open picture, if any.
void ClosePicture(SlideShow& s);
// The picture name with its extension replaced by ".VPX".
std::string MakePaletteFileName(const std::string& pictureFileName);

}  // namespace lumi::slides
