// The program-wide state of vpsetup, one plain struct per unit: the settings file, the
// form loop, the options screen's working values and the field editors.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "setup/settings_record.h"

namespace lumi::setup {

// The settings file and what the editor keeps outside the record while it runs.
struct SettingsFileState {
  SettingsRecord record;     // the fields being edited; its colours are filled at save
  int16_t mode480 = -1;      // the 480-line mode number, copied into the record at save
  std::string settingsPath;  // ProgramDir followed by VUPIX.CFG, at most 78 characters
};

// The form loop over the two screens.
struct FormState {
  int16_t fieldNumber = 1;  // 1..10 colour screen, 11 screen change, 12..23 options, 24 done
  bool formDone = false;    // leave the loop after this pass
  uint8_t screenWanted = 1; // 1 colour screen, 2 options screen
  uint8_t screenShown = 0;  // screen last drawn, 0 to force a redraw
};

// Working values of the options screen besides the record fields edited in place.
struct OptionsState {
  char choice480 = ' ';      // the 480-line choice; kept for the whole run
  int16_t otherMode = 0;     // the mode number typed for choice "6"; kept for the whole run
  char panChoice = ' ';      // "E" or blank, made from panBypass at each draw
  char pcjrChoice = ' ';     // "J" or blank, made from pcjrModes
  char columnsChoice = 'N';  // "Y" or "N", made from twoColumns
  char fullDirChoice = 'N';  // "Y" or "N", made from fullDirectory
  char quietChoice = ' ';    // "Q" or blank, made from quietMode
};

// The field editors' unit.
struct FieldInputState {
  std::bitset<256> exitKeys;        // key codes that end an edit: Tab, Enter, Esc
  std::array<uint16_t, 80> line{};  // the cells a field is built in
};

}  // namespace lumi::setup
