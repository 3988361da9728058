// The options screen: see options_form.h. Record fields edited in place hold what was
// typed whatever key ended the edit; the booleans and the 480-line mode change only when
// their field is accepted.
#include "setup/options_form.h"

#include <string>
#include <string_view>

#include "setup/editor.h"
#include "setup/field_input.h"
#include "setup/form.h"

namespace lumi::setup {

namespace {

using namespace textscreen;

// One caption: where it stands, whether highlighted, its text.
struct Caption {
  int row;           // from 0
  int col;           // from 0
  bool highlight;    // centreHighlight colours, else centreNormal
  const char* text;  // as shown
};

// The captions leave gaps that the fields are painted into, so both tables must agree. "Force
// video mode _______" fills columns 1 to 24 and three blanks follow; its field is the middle one,
// column 26.
constexpr Caption kCaptions[] = {
    {3, 1, true, "Force video mode _______   (or blank)"},
    {4, 2, false, "H. +H   Hercules"},
    {5, 2, false, "C. +C   CGA"},
    {6, 2, false, "E. +E   EGA"},
    {7, 2, false, "M. +M   MCGA"},
    {8, 2, false, "V. +V   VGA"},
    {10, 1, true, "480 line EGA ___________   (or blank)"},
    {11, 2, false, "1. /A   Ahead Systems"},
    {12, 2, false, "2. /G   Genoa"},
    {13, 2, false, "3. /T   Tseng"},
    {14, 2, false, "4. /V   VGA (eg. Zenith \"VGA\""},
    {15, 2, false, "5. /P   Paradise AutoSwitch EGA 480"},
    {16, 2, false, "6. /nnn Other"},
    {18, 1, true, "EGA panning ____________   (or blank)"},
    {19, 2, false, "E. #E   Bypass horizontal panning"},
    {21, 1, true, "PCjr/Tandy 1000 ________   (or blank)"},
    {22, 2, false, "J. #J   Enable PCjr video modes"},
    {3, 40, true, "Read buffer size ____________________"},
    {4, 41, false, "S. #MS  Small  =  2k"},
    {5, 41, false, "M. #MM  Medium = 25k (default)"},
    {6, 41, false, "L. #ML  Large  = 50k"},
    {8, 40, true, "Directory size ___________________"},
    {9, 44, false, "#Dnnnn (0..9999 files)"},
    {11, 40, true, "[F4] Directory mask ______"},
    {13, 40, true, "[F3] Two columns (Y/N) ______________"},
    {15, 40, true, "[F5] Full directory (Y/N) ___________"},
    {17, 40, true, "[F2] Log to drive/subdirectory"},
    {20, 40, true, "Quiet mode _______________   (or blank)"},
    {21, 42, true, "Q. #Q    Turn sounds off"},
};

// Empty fields painted at each draw: (row, column, width).
constexpr int kFields[][3] = {{20, 67, 1}, {18, 40, 39}, {15, 78, 1}, {13, 78, 1},
                              {11, 67, 12}, {8, 75, 4},  {3, 78, 1},  {21, 26, 1},
                              {18, 26, 1},  {10, 26, 1}, {3, 26, 1}};

// A blank counts like any letter, so a list such as " E" is what lets a field be left empty.
bool oneOf(char c, std::string_view allowed) { return allowed.find(c) != std::string_view::npos; }

void advance(SetupEditor& e, int to) { e.form.fieldNumber = static_cast<int16_t>(to); }

// A one-character field whose accepted letter sets a flag.
void flagStep(SetupEditor& e, int row, int col, char& choice, std::string_view allowed,
              char onLetter, bool& flag) {
  // The letter is kept in choice even when it is refused, while the flag changes only after Enter
  // on an allowed letter. A refusal leaves the step number alone, so the form loop edits the same
  // field again.
  editChar(e, row, col, choice);
  if (!afterField(e)) return;
  if (!oneOf(choice, allowed)) {
    Beep(e.ts);
    return;
  }
  // With onLetter 'E', an accepted E gives true and an accepted blank gives false.
  flag = choice == onLetter;
  advance(e, e.form.fieldNumber + 1);
}

// A blank keeps the current mode, "0" to "5" take a preset, and "6" leads to the number field at
// step 14; the other accepted choices jump over it to step 15.
void choice480Step(SetupEditor& e) {
  OptionsState& o = e.options;
  editChar(e, 10, 26, o.choice480);
  if (!afterField(e)) return;
  if (o.choice480 == ' ') {
    advance(e, 15);
  } else if (o.choice480 >= '0' && o.choice480 <= '5') {
    // The range check above matches the six entries of the table, so the index stays inside it:
    // "2" gives mode 115 and "0" gives -1.
    e.settings.mode480 = kPreset480[static_cast<size_t>(o.choice480 - '0')];
    advance(e, 15);
  } else if (o.choice480 == '6') {
    advance(e, 14);
  } else {
    Beep(e.ts);
  }
}

void otherModeStep(SetupEditor& e) {
  OptionsState& o = e.options;
  editNumber(e, 16, 26, 3, o.otherMode);
  if (!afterField(e)) return;
  // A number outside 8..255 stays in otherMode for correction, but mode480 keeps its old value
  // until a valid one is accepted.
  if (o.otherMode < 8 || o.otherMode > 255) {
    Beep(e.ts);
    return;
  }
  e.settings.mode480 = o.otherMode;
  advance(e, 15);
}

}  // namespace

void drawOptionsScreen(SetupEditor& e) {
  TextServices& ts = e.ts;
  pc::Console& con = e.pc.console();
  SettingsRecord& r = e.settings.record;
  OptionsState& o = e.options;
  // The window counts rows from 1, so 4..25 are rows 3..24 of the tables here, and the title lines
  // survive the clearing.
  con.window(1, 4, 80, 25);
  SetColour(ts, kCentreHighlight);
  con.clrScr();
  con.window(1, 1, 80, 25);

  // The letters are derived from the record at each draw, so a letter typed but never accepted is
  // dropped when the screen is drawn again.
  o.panChoice = r.panBypass ? 'E' : ' ';
  o.pcjrChoice = r.pcjrModes ? 'J' : ' ';
  o.columnsChoice = r.twoColumns ? 'Y' : 'N';
  o.fullDirChoice = r.fullDirectory ? 'Y' : 'N';
  o.quietChoice = r.quietMode ? 'Q' : ' ';

  // The order is captions, empty fields, values: each layer writes over the one before it.
  for (const Caption& c : kCaptions) {
    SetColour(ts, c.highlight ? kCentreHighlight : kCentreNormal);
    GotoRC(ts, c.row, c.col);
    con.write(c.text);
  }
  for (const auto& f : kFields) paintField(e, f[0], f[1], f[2]);

  // Values go straight into their cells: a stray control byte from the file is shown,
  // never acted on.
  showField(e, 3, 26, std::string(1, r.forceVideo), 1);
  showField(e, 18, 26, std::string(1, o.panChoice), 1);
  showField(e, 21, 26, std::string(1, o.pcjrChoice), 1);
  showField(e, 3, 78, std::string(1, r.bufferLetter), 1);
  // Cutting to 4 characters first keeps the padding count below from wrapping around: 120 becomes
  // " 120", and a five-digit number shows its last four.
  const std::string size = numberInField(std::to_string(r.dirSize), 4);
  showField(e, 8, 75, std::string(4 - size.size(), ' ') + size, 4);
  // Shows the first 12 characters; the editor lets the mask run to 63 and scrolls within the same
  // cells.
  showField(e, 11, 67, r.dirMask, 12);
  showField(e, 13, 78, std::string(1, o.columnsChoice), 1);
  showField(e, 15, 78, std::string(1, o.fullDirChoice), 1);
  showField(e, 18, 40, r.logPath, 39);
  showField(e, 20, 67, std::string(1, o.quietChoice), 1);

  SetColour(ts, kCentreHighlight);
  ts.status.lastFlags = 255;
  // Tells the form loop that the wanted screen is up; otherwise it would draw it again before
  // every step.
  e.form.screenShown = 2;
}

// Edits the field of the current step. A return without advance either keeps the step, after a
// beep, or leaves the one afterField has set for Tab or Esc.
void optionStep(SetupEditor& e) {
  SettingsRecord& r = e.settings.record;
  OptionsState& o = e.options;
  switch (e.form.fieldNumber) {
    case 12:
      editChar(e, 3, 26, r.forceVideo);
      if (!afterField(e)) return;
      // The list starts with a blank, which stands for no forced adapter.
      if (oneOf(r.forceVideo, " CEHMV")) advance(e, 13);
      else Beep(e.ts);
      return;
    case 13:
      choice480Step(e);
      return;
    case 14:
      otherModeStep(e);
      return;
    case 15:
      // On Tab, afterField has already moved the step from 15 to 14, and the check below takes it
      // on to 13.
      flagStep(e, 18, 26, o.panChoice, " E", 'E', r.panBypass);
      // The mode-number field is reached only through choice "6": Tab skips it.
      if (e.ts.keys.lastKey == key::kTab && e.form.fieldNumber == 14) advance(e, 13);
      return;
    case 16:
      flagStep(e, 21, 26, o.pcjrChoice, " J", 'J', r.pcjrModes);
      return;
    case 17:
      editChar(e, 3, 78, r.bufferLetter);
      if (!afterField(e)) return;
      // No blank in this list: a buffer size must be chosen before the form goes on.
      if (oneOf(r.bufferLetter, "LMS")) advance(e, 18);
      else Beep(e.ts);
      return;
    case 18:
      editNumber(e, 8, 75, 4, r.dirSize);
      // Four typed digits give at most 9999, the upper limit in the caption, so no range check
      // follows.
      if (afterField(e)) advance(e, 19);
      return;
    case 19:
      // Any mode but "U" or "u" leaves the case as typed.
      editText(e, 11, 67, 63, 12, r.dirMask, 'l');
      if (afterField(e)) advance(e, 20);
      return;
    case 20:
      flagStep(e, 13, 78, o.columnsChoice, "NY", 'Y', r.twoColumns);
      return;
    case 21:
      flagStep(e, 15, 78, o.fullDirChoice, "NY", 'Y', r.fullDirectory);
      return;
    case 22:
      editText(e, 18, 40, 63, 39, r.logPath, 'l');
      if (afterField(e)) advance(e, 23);
      return;
    case 23:
      // Accepting this last field advances to step 24, which ends the form and leads to the save.
      flagStep(e, 20, 67, o.quietChoice, " Q", 'Q', r.quietMode);
      return;
    default:
      return;
  }
}

}  // namespace lumi::setup
