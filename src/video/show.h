// The display side of the M command for a GIF: the display set-up that the mode letter,
// the adapter and the picture's header give, computed once as one value; entering it
// (mode, RowOutput, picture store, virtual screen); and, once the decoder is through,
// the pan limits.
#pragma once

#include <optional>

#include "decode/state.h"
#include "video/context.h"
#include "video/display_setup.h"
#include "video/mode_select.h"

namespace lumi::video {

// Everything an accepted M command sets up before the decoder runs.
struct DisplayPlan {
  DisplaySetup display;         // mode, writer, flags and colour path; visible size of the mode
  uint8_t driverMode = 0;       // driver mode for "S".."Y"
  ScreenSize screen;            // the mode's screen in screen pixels
  decode::StoreGeometry store;  // store rows for the writer's pixel format
  uint16_t storeRows = 0;       // picture rows the store holds in that format
};

// What M with `letter` shows the GIF whose screen header was read in: the letter after
// the older numberings and its mode; nothing, silently, when the letter is refused (one
// the machine does not allow, or "Z" for a picture wider than 320 pixels). The script
// interpreter refuses a letter by this judgement alone.
struct AcceptedLetter {
  char letter;        // after translation
  ModeChoice choice;  // its mode and writer
};
std::optional<AcceptedLetter> acceptLetter(const VideoContext& s, char letter);
// The set-up for an accepted letter and the GIF whose screen header was read.
DisplayPlan planDisplay(const VideoContext& s, const AcceptedLetter& accepted);
// Enters the planned mode and prepares RowOutput, the store, the virtual screen and the
// pan position for the decoder.
void enterDisplay(const VideoContext& s, const DisplayPlan& plan);
// After decoding: the widest edge cut to the logical screen, and the pan limits.
void finishDisplay(const VideoContext& s);

}  // namespace lumi::video
