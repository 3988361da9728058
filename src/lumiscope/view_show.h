// The show of `lumiscope view` as view itself steers it: each picture is played by a
// fresh PC running vpslides on a script of that one picture, while the front end stays
// open. vpslides keeps the rules of its script; the keys are view's, and act at once: they
// end the show, step through the pictures, or show the same picture on the next machine
// of a list. A PC's start-up (vpslides' title) runs on the virtual clock and is not shown;
// the real clock takes over when its picture appears, so its drawing and pause are as
// vpslides makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/display.h"
#include "launch/host_options.h"
#include "lumiscope/compare.h"
#include "lumiscope/view_plan.h"

namespace lumi::lumiscope {

// What a key asks of the show.
enum class ViewKey : uint8_t {
  None,             // not one of view's keys
  Quit,             // q, Esc, Ctrl-C, Ctrl-\, closing the window or the terminal
  Next,             // Space, Right, PgDn
  Previous,         // Left, PgUp, Backspace
  First,            // Home
  Last,             // End
  NextMachine,      // Tab
  PreviousMachine,  // Shift-Tab
};

ViewKey viewKeyFor(const host::HostKey& key);

// Where the show is: a picture of `count` and a machine of `machines`.
struct ShowPosition {
  size_t picture = 0;
  size_t machine = 0;
  bool ended = false;  // the show is over
};

// The position after `key`; ViewKey::None: the picture's time ran out. After the last
// picture the show goes round again, or with `once` ends; before the first it goes to the
// last.
ShowPosition stepShow(ShowPosition at, ViewKey key, size_t count, size_t machines, bool once);

struct ViewShow {
  std::string me;                      // the command's name for messages
  launch::HostOptions host;            // display, first machine and DOS options, keys, clock, time limit
  std::vector<ViewPicture> pictures;   // probed, in show order
  ViewOptions options;                 // options.mode: the first machine's letter, 0 its richest
  std::vector<MachineChoice> machines;     // Tab's list
  uint64_t maxPixels = 0;              // --max-pixels
  std::string scratchDir;              // where the show's files go; MS-DOS's current directory
};

// Runs the show to its end; returns the exit code: 0 (also after q), the code a PC ended
// with, 3 when a virtual-clock run outlived its key script by the time limit, 2 when
// nothing could be shown.
int runViewShow(const ViewShow& show);

}  // namespace lumi::lumiscope
