// The frame of vpsetup: the three title lines, the form loop over the colour screen and
// the options screen, the judging of the key that ended a field, and the end of the
// screen.
#pragma once

#include <string>

namespace lumi::setup {

struct SetupEditor;

// Steps of the form loop.
namespace step {
inline constexpr int kFirstColour = 1;
inline constexpr int kColourPass = 2;    // Tab from step 3 passes through to step 1
inline constexpr int kLastColour = 10;
inline constexpr int kScreenChange = 11;
inline constexpr int kFirstOption = 12;
inline constexpr int kLastOption = 23;
inline constexpr int kFinished = 24;
}  // namespace step

// The program's own version: in its title and after --version.
inline constexpr const char* kSetupVersion = "8.51";
inline std::string titleText() { return std::string("Lumiscope   Version ") + kSetupVersion; }
inline constexpr const char* kSubtitleText = "Color Install and Configuration Control";

// Border, title lines with date, day and time, and the centre cleared below them.
void drawTitle(SetupEditor& e);
// Runs the form; afterwards fieldNumber is 1 when cancelled and 24 when completed.
void runForm(SetupEditor& e);
// Judges the key that ended a field edit: Enter accepts; Tab steps back, Esc goes back to
// the first field or, from there, cancels the form.
bool afterField(SetupEditor& e);
// Back to the start directory, the centre cleared in the plain colours, the cursor at
// its top left; the title lines stay.
void finishScreen(SetupEditor& e);

}  // namespace lumi::setup
