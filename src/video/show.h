// Showing a GIF picture in the display mode a mode letter names: the M command.
#pragma once

#include <optional>

#include "video/mode_select.h"

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Chooses the mode for the letter, sets it up, decodes the open GIF into it and
// computes the pan limits; a letter the machine does not allow, or "Z" for a picture
// wider than 320 pixels, only sounds the error tone.
void showGif(slides::SlideShow& s, char letter);
// What M with `letter` shows the open GIF in (its screen header read): the letter after
// the older numberings and its mode; nothing when the letter is refused.
struct AcceptedLetter {
  char letter;        // after translation
  ModeChoice choice;  // its mode and writer
};
std::optional<AcceptedLetter> acceptLetter(slides::SlideShow& s, char letter);
// The set-up and decoding proper, for the accepted letter in the display set-up.
void setupDisplay(slides::SlideShow& s);

}  // namespace lumi::video
