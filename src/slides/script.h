// The script interpreter: reads the slide-show script line by line, obeys the one-letter
// command at the start of each line, opens it again at its end to start from the top
// (a script edited during the show is read as it is then), and stops as soon as a key
// is waiting after a command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decode/state.h"
#include "video/show.h"

namespace lumi::slides {

struct SlideShow;

inline constexpr size_t kMaxScriptLine = 255;

// The interpreter's judgements of a line, which `ObeyLine` acts on and which a script
// can be checked with without running it.

// The command of a line, by its first letter in either case; None for an empty line and
// for any other first character (a comment, or a letter that is no command).
enum class Command : uint8_t { None, Pause, Open, Show, Pan, Wait, Quit };
Command CommandOf(std::string_view line);

// D: a whole number of seconds read from at most kMaxPauseDigits characters after the
// letter; a pause outside kMinPauseSeconds..kMaxPauseSeconds is no pause.
inline constexpr size_t kMaxPauseDigits = 10;
inline constexpr int32_t kMinPauseSeconds = 1;
inline constexpr int32_t kMaxPauseSeconds = 30;
enum class PauseVerdict : uint8_t { NoNumber, NotANumber, OutOfRange, Pause };
struct LinePause {
  PauseVerdict verdict = PauseVerdict::NoNumber;
  int32_t seconds = 0;  // the number read (OutOfRange and Pause)
};
LinePause PauseOf(std::string_view line);

// M: the mode letter of the line ("M" alone is "1"), and whether the open picture is
// shown with it on this machine: a GIF by its screen header and the display set-up, an
// RLE picture with any letter, a MacPaint picture by its views. Nothing for a letter
// refused, which `ObeyLine` answers with the error tone; else the letter the picture is
// shown with (a GIF's after the older numberings, with its mode).
char ModeLetterOf(std::string_view line);
std::optional<video::AcceptedLetter> ModeLetterAccepted(SlideShow& s, char letter);

// P: where a letter moves a picture of a kind; the letters each kind takes, in the
// order they are named.
enum class PanDirection : uint8_t { None, Up, Down, Left, Right };
PanDirection PanDirectionOf(decode::ImageKind kind, char letter);
std::string_view PanLetters(decode::ImageKind kind);

// Runs until a key (or a pushed "Quit") is waiting after a command.
void RunScript(SlideShow& s);
// Obeys one script line.
void ObeyLine(SlideShow& s, const std::string& line);
// Closes the open picture, if any.
void ClosePicture(SlideShow& s);
// The picture name with its extension replaced by ".VPX".
std::string MakePaletteFileName(const std::string& pictureFileName);

}  // namespace lumi::slides
