// textscreen/ holds the units both programs share, over the virtual PC alone: the screen
// unit, adapter detection, keyboard, sounds and status line, directories, date and
// time, small utilities. Each unit's state is one plain struct, started once, in a
// fixed order, before the program's own code.
#pragma once

#include <cstdint>

#include "textscreen/datetime.h"
#include "textscreen/directory.h"
#include "textscreen/keyboard.h"
#include "textscreen/screen.h"
#include "textscreen/status.h"
#include "textscreen/utilities.h"

namespace lumi::pc {
class Machine;
}

namespace lumi::textscreen {

struct TextServices {
  explicit TextServices(pc::Machine& machine) : pc(machine) {}
  TextServices(const TextServices&) = delete;
  TextServices& operator=(const TextServices&) = delete;

  pc::Machine& pc;         // the PC the program runs on
  uint8_t fileMode = 2;    // open mode of the run time's untyped files (2 read-write)
  KeyboardUnit keys;       // key queue
  DateTimeUnit dates;      // date and time texts
  DirectoryUnit dirs;      // current, program and shared directories
  ScreenUnit screen;       // adapters, colours, cursor shapes
  StatusUnit status;       // sounds and the status display
};

// Starts the units in their order: utilities (nothing to do), keyboard, date and time,
// directories, screen with adapter detection, sound and status.
void StartTextServices(TextServices& ts);

}  // namespace lumi::textscreen
