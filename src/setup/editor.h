// setup/ is the program vpsetup, the settings editor: the settings file and its record
// (which vpslides reads too), the form loop, the options and colour screens and the
// field editors, over the text-screen units. One SetupEditor is one run: the machine,
// the units it shares with the slide-show player, and the state of its own units.
// Tests create as many as they like.
#pragma once

#include <iosfwd>

#include "pc/machine/machine.h"
#include "setup/state.h"
#include "textscreen/services.h"

namespace lumi::setup {

inline constexpr const char* kSettingsName = "VUPIX.CFG";

struct SetupEditor {
  explicit SetupEditor(pc::Machine& machine) : pc(machine), ts(machine) {}
  SetupEditor(const SetupEditor&) = delete;
  SetupEditor& operator=(const SetupEditor&) = delete;

  pc::Machine& pc;               // the PC the editor runs on
  textscreen::TextServices ts;   // screen, keyboard, sounds, directories, date and time
  SettingsFileState settings;    // the record and the file's name
  FormState form;                // the form loop
  OptionsState options;          // the options screen's working values
  FieldInputState input;         // the field editors
};

// Starts the units in their order (the text services, then field input), edits the
// settings and ends: exit code 0, or 2 after a failed save.
void Main(SetupEditor& e);

// Runs vpsetup on the machine with its exit procedures and returns the exit code.
int RunSetup(pc::Machine& machine, std::ostream& diag);

}  // namespace lumi::setup
