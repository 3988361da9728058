// The frame of vpsetup: the title lines, the screen left at the end, and the way Enter,
// Tab and Esc move through the fields of both screens. Where a run stops with its keys
// used up, the screen shows the field being edited: the colour screen's hint stands on
// that field's row, an options field has the cursor.
#include "setup/form.h"

#include <gtest/gtest.h>

#include "setup_fixture.h"

namespace lumi::setup {
namespace {

using testing::RunResult;
using testing::Screen;
using testing::SetupTest;

std::string enters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " Enter";
  return s;
}

// The colour field being edited: the row of its hint, or -1.
int hintRow(const Screen& s) {
  for (int row = 4; row <= 12; ++row) {
    if (s.text(row, 56, 7) == "(blank=") return row;
  }
  return -1;
}

TEST_F(SetupTest, TitleLinesAndTheScreenLeftAtTheEnd) {
  const RunResult r = run("wait:2300 Esc");
  EXPECT_EQ(r.code, 0);
  const Screen& s = r.screen;
  EXPECT_EQ(s.text(0, 1, 10), "03-04-2026");
  EXPECT_EQ(s.text(0, 27, 24), "Lumiscope   Version 8.51");
  EXPECT_EQ(s.text(0, 70, 10), "Wednesday ");
  EXPECT_EQ(s.text(1, 20, 39), "Color Install and Configuration Control");
  // The clock went on while the editor waited.
  EXPECT_EQ(s.text(1, 1, 10), "01:30:02pm");
  EXPECT_EQ(s.row(2), std::string(80, '\xCD'));
  EXPECT_EQ(s.attr(0, 0), 0x1B);   // top, normal
  EXPECT_EQ(s.attr(0, 27), 0x1F);  // top, highlighted
  EXPECT_EQ(s.attr(2, 40), 0x1B);
  for (int row = 3; row < 25; ++row) {
    EXPECT_EQ(s.row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(s.attr(row, 0), 0x07) << row;
  }
  EXPECT_EQ(s.cursorRow, 3);
  EXPECT_EQ(s.cursorCol, 0);
  EXPECT_NE(r.texts.front().find("Color Install and Configuration Control"), std::string::npos);
}

TEST_F(SetupTest, EnterTabAndEscMoveThroughTheColourFields) {
  struct Case {
    const char* keys;  // typed; the run stops at the next field
    int row;           // where that field's hint stands
    int beeps;         // refused keys
  };
  const Case cases[] = {
      {"", 4, 0},
      {"Tab", 4, 1},                      // nothing before the first field
      {"Enter", 5, 0},                    // step 1 goes on to 3
      {"Enter Tab", 4, 0},                // and Tab from 3 passes 2 back to 1
      {"Enter Enter Enter Tab", 6, 0},
      {"Enter Enter Enter Enter Esc", 4, 0},
      {"Shift-Tab Enter Enter", 6, 1},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string("wait:100 ") + c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(hintRow(r.screen), c.row);
    EXPECT_EQ(r.beeps(), c.beeps);
  }
}

TEST_F(SetupTest, ScreenChangeBetweenStepsTenAndTwelve) {
  // Step 10 accepted: the options screen, its first field under the cursor.
  RunResult r = run("wait:100" + enters(9));
  EXPECT_EQ(r.screen.text(3, 1, 16), "Force video mode");
  EXPECT_EQ(hintRow(r.screen), -1);
  EXPECT_EQ(r.screen.cursorRow, 3);
  EXPECT_EQ(r.screen.cursorCol, 26);
  // Tab from step 12 passes step 11 back to step 10 on the colour screen.
  r = run("wait:100" + enters(9) + " Tab");
  EXPECT_EQ(hintRow(r.screen), 12);
  EXPECT_EQ(r.screen.text(14, 16, 1), "\xDA");
  // Esc from any options field goes back to the first colour field.
  r = run("wait:100" + enters(9) + " Enter Enter Esc");
  EXPECT_EQ(hintRow(r.screen), 4);
}

TEST_F(SetupTest, TabFromPanningSkipsTheModeNumber) {
  // Step 13 "6", step 14 a mode number, step 15 Tab: back to step 13, with the
  // choice still there (so the cursor stands after it).
  const RunResult r = run("wait:100" + enters(9) + " Enter \"6\" Enter \"200\" Enter Tab");
  EXPECT_EQ(r.beeps(), 0);
  EXPECT_EQ(r.screen.cursorRow, 10);
  EXPECT_EQ(r.screen.cursorCol, 27);
  EXPECT_EQ(r.screen.ch(10, 26), '6');
  // Without choice 6, Tab from 15 also lands on 13.
  const RunResult plain = run("wait:100" + enters(9) + " Enter Enter Tab");
  EXPECT_EQ(plain.screen.cursorRow, 10);
  EXPECT_EQ(plain.screen.cursorCol, 26);
}

TEST_F(SetupTest, EscOnTheFirstFieldAfterChangesStillSavesNothing) {
  const RunResult r = run("wait:100 \"2\" Enter \"A\" Enter" + enters(7) + " Enter Esc Esc");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(editor().form.fieldNumber, 1);
  EXPECT_TRUE(listing(bin()).empty());
}

}  // namespace
}  // namespace lumi::setup
