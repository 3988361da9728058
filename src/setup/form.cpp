// The frame of vpsetup: see form.h and editor.h.
#include "setup/form.h"

#include <string>

#include "setup/colour_form.h"
#include "setup/editor.h"
#include "setup/field_input.h"
#include "setup/options_form.h"
#include "setup/settings_file.h"

namespace lumi::setup {

namespace {

using namespace textscreen;

// In code page 437 this byte is the double horizontal line.
constexpr char kDoubleLine = '\xCD';

// Clears screen rows top..bottom (from 1) in the colours of entry.
void clearRows(SetupEditor& e, int top, int bottom, uint8_t entry) {
  // clrScr clears only the current window, so the window is narrowed first and then set back to
  // the whole screen. The colours of entry stay current afterwards.
  pc::Console& con = e.pc.console();
  con.window(1, top, 80, bottom);
  SetColour(e.ts, entry);
  con.clrScr();
  con.window(1, 1, 80, 25);
}

// Does one step. Steps 2 and 11 edit nothing: they look at the key that ended the previous field
// to tell the direction. Tab at step 12 leads to 11, and from there to step 10 on the colour
// screen.
void runStep(SetupEditor& e) {
  FormState& f = e.form;
  const uint8_t last = e.ts.keys.lastKey;
  if (f.fieldNumber == step::kColourPass) {
    // Only Tab from step 3 leads here; anything else goes back to the start too.
    f.fieldNumber = last == key::kEnter ? 3 : step::kFirstColour;
  } else if (f.fieldNumber == step::kScreenChange) {
    if (last == key::kTab) {
      f.screenWanted = 1;
      f.fieldNumber = step::kLastColour;
    } else {
      f.screenWanted = 2;
      f.fieldNumber = step::kFirstOption;
    }
  } else if (f.fieldNumber >= step::kFirstColour && f.fieldNumber <= step::kLastColour) {
    colourStep(e);
  } else if (f.fieldNumber >= step::kFirstOption && f.fieldNumber <= step::kLastOption) {
    optionStep(e);
  } else {
    // Step 24 arrives here and ends the form as completed.
    f.formDone = true;
  }
}

}  // namespace

void drawTitle(SetupEditor& e) {
  TextServices& ts = e.ts;
  pc::Console& con = e.pc.console();
  SetBorder(ts, kBorder);
  // The title rows are cleared last, so that their colours are the current ones when the double
  // line is written.
  clearRows(e, 4, 25, kCentreHighlight);
  clearRows(e, 1, 3, kTopNormal);
  RefreshDate(ts);
  GotoRC(ts, 2, 0);
  con.write(CharString(80, kDoubleLine));
  SetColour(ts, kTopHighlight);
  GotoRC(ts, 0, 1);
  con.write(ts.dates.todayText);
  // The day name ends at column 78, mirroring the date, which starts at column 1.
  GotoRC(ts, 0, 79 - static_cast<int>(ts.dates.dayName.size()));
  con.write(ts.dates.dayName);
  GotoRC(ts, 1, 1);
  con.write(TimeText(ts));
  CenterText(ts, 0, titleText());
  CenterText(ts, 1, kSubtitleText);
  ts.status.clockSuppressed = false;
  ts.status.keyStateSuppressed = false;
}

void runForm(SetupEditor& e) {
  FormState& f = e.form;
  // The record keeps only a mode number, not the choice that led to it; a blank accepted later
  // leaves that number as loaded.
  e.options.choice480 = ' ';
  f.fieldNumber = step::kFirstColour;
  drawTitle(e);
  do {
    f.formDone = false;
    // Esc on the options screen sets the step back to 1, which must bring the colour screen back
    // too.
    if (f.fieldNumber == step::kFirstColour) f.screenWanted = 1;
    if (f.screenWanted != f.screenShown) {
      if (f.screenWanted == 1) drawColourScreen(e);
      else drawOptionsScreen(e);
    }
    runStep(e);
  } while (!f.formDone);
}

// Returns true only for Enter, and the caller then moves on itself; for Tab and Esc the step has
// already been set here. Esc at step 1 ends the form with fieldNumber still 1, which Main takes as
// cancelled.
bool afterField(SetupEditor& e) {
  FormState& f = e.form;
  switch (e.ts.keys.lastKey) {
    case key::kEsc:
      if (f.fieldNumber > step::kFirstColour) f.fieldNumber = step::kFirstColour;
      else f.formDone = true;
      return false;
    case key::kTab:
      if (f.fieldNumber > step::kColourPass) --f.fieldNumber;
      else Beep(e.ts);
      return false;
    case key::kEnter:
      return true;
    default:
      return false;
  }
}

void finishScreen(SetupEditor& e) {
  std::string start = e.ts.dirs.currentDir;
  if (!start.empty() && start.back() == '\\') start.pop_back();
  // The editor never leaves its start directory; a failure here changes nothing.
  if (!start.empty()) e.pc.dos().setCurrentDirectory(start);
  clearRows(e, 4, 25, kPlain);
  GotoRC(e.ts, 3, 0);
}

void Main(SetupEditor& e) {
  // The text services come first, because loading the settings needs the program directory from
  // them.
  StartTextServices(e.ts);
  InitFieldInput(e);
  loadSettings(e);
  runForm(e);
  // A failed save restores the screen and halts with code 2 itself, so the lines below run only
  // after success or a cancel.
  if (e.form.fieldNumber != step::kFirstColour) saveSettings(e);
  finishScreen(e);
  e.pc.halt(0);
}

int RunSetup(pc::Machine& machine, std::ostream& diag) {
  // The editor outlives the run: the exit procedures still reach its units.
  SetupEditor editor(machine);
  return pc::runProgram(machine, [&editor](pc::Machine&) { Main(editor); }, diag);
}

}  // namespace lumi::setup
