// The colour screen: its layout, the hint, choices applied at once to everything on the
// screen (title lines and border included), refused values, and the rule that keeps
// the input fields readable.
#include "setup/colour_form.h"

#include <gtest/gtest.h>

#include "setup_fixture.h"

namespace lumi::setup {
namespace {

using testing::RunResult;
using testing::Screen;
using testing::SetupTest;
using textscreen::kCentreHighlight;
using textscreen::kCentreNormal;
using textscreen::kInputField;
using textscreen::kTopHighlight;
using textscreen::kTopNormal;

std::string enters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " Enter";
  return s;
}

TEST_F(SetupTest, ColourScreenLayout) {
  const RunResult r = run("wait:100");
  const Screen& s = r.screen;
  EXPECT_EQ(s.text(4, 5, 47), "SCREEN TOP:    Background Color           (0-7)");
  EXPECT_EQ(s.text(9, 5, 47), "SCREEN CENTER:   Text Color - HiLight     (A-P)");
  EXPECT_EQ(s.text(12, 5, 47), "BORDER COLOR:                             (0-7)");
  EXPECT_EQ(s.attr(4, 5), 0x4E);  // centre, normal
  // The shown values of the default colour table, in the input-field colours.
  EXPECT_EQ(s.text(5, 54, 1) + s.text(6, 54, 1) + s.text(7, 54, 1) + s.text(8, 54, 1) +
                s.text(9, 54, 1) + s.text(10, 54, 1) + s.text(11, 54, 1) + s.text(12, 54, 1),
            "LP4OP0P7");
  EXPECT_EQ(s.attr(12, 54), 0x0F);
  // The hint of the field being edited, which is shown blank.
  EXPECT_EQ(s.text(4, 54, 11), "  (blank=1)");
  EXPECT_EQ(s.attr(4, 56), 0x4F);
  EXPECT_EQ(s.cursorRow, 4);
  EXPECT_EQ(s.cursorCol, 54);
  // The rule, the box and the sample grid with its bracket.
  EXPECT_EQ(s.row(13), std::string(80, '\xCD'));
  EXPECT_EQ(s.text(14, 16, 61), "\xDA" + std::string(19, '\xC4') + "[ Text Colors A - P ]" +
                                    std::string(19, '\xC4') + "\xBF");
  EXPECT_EQ(s.text(15, 1, 14), "    \xDA\xC4\xC4\xC4\xC4\xC4\xC4 0 ");
  EXPECT_EQ(s.text(17, 1, 14), "Background  2 ");
  EXPECT_EQ(s.text(18, 1, 14), "  Colors    3 ");
  EXPECT_EQ(s.text(19, 1, 14), "   0-7      4 ");
  EXPECT_EQ(s.text(22, 1, 14), "    \xC0\xC4\xC4\xC4\xC4\xC4\xC4 7 ");
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) {
      EXPECT_EQ(s.ch(15 + b, 16 + 4 * f), 'A' + f);
      EXPECT_EQ(s.attr(15 + b, 16 + 4 * f), f + 16 * b);
    }
  }
}

TEST_F(SetupTest, AcceptedColourRedrawsEverythingAtOnce) {
  // Top background red: the title lines turn red at once.
  RunResult r = run("wait:100 \"4\" Enter");
  EXPECT_EQ(editor().ts.screen.colours[kTopNormal].background, 4);
  EXPECT_EQ(editor().ts.screen.colours[kTopHighlight].background, 4);
  EXPECT_EQ(r.screen.attr(0, 0), 0x4B);
  EXPECT_EQ(r.screen.attr(0, 1), 0x4F);
  EXPECT_EQ(r.screen.attr(2, 0), 0x4B);
  EXPECT_EQ(r.screen.ch(4, 54), '4');

  // Centre background blue, normal text white: the captions and the rule follow.
  r = run("wait:100" + enters(3) + " \"1\" Enter \"p\" Enter");
  EXPECT_EQ(r.screen.attr(4, 5), 0x1F);
  EXPECT_EQ(r.screen.attr(13, 0), 0x1F);
  EXPECT_EQ(r.screen.attr(14, 16), 0x1F);  // centre, highlighted: white on blue

  // The border takes its colour, and the input fields theirs (the status cells too).
  r = run("wait:100" + enters(6) + " \"2\" Enter \"o\" Enter \"3\" Enter");
  EXPECT_EQ(r.screen.overscan, 3);
  EXPECT_EQ(r.screen.attr(3, 26), 0x2E);
  EXPECT_EQ(editor().ts.status.blankLine[0], 0x2E20);
}

TEST_F(SetupTest, EmptyEntryKeepsTheColourAndRefusedValuesBeep) {
  struct Case {
    const char* keys;  // typed
    int hintRow;       // the field edited afterwards
    int beeps;         // refused keys
  };
  const Case cases[] = {
      {"Enter", 5, 0},                 // empty: the colour stays
      {"\"9\" Enter", 4, 1},           // not a background
      {"\"a\" Enter", 4, 1},
      {"Enter \"Q\" Enter", 5, 1},     // not a foreground
      {"Enter \"5\" Enter", 5, 1},
      {"Enter \"p\" Enter", 6, 0},     // lower case counts
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string("wait:100 ") + c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.screen.text(c.hintRow, 56, 7), "(blank=");
    EXPECT_EQ(r.beeps(), c.beeps);
    const textscreen::ColourTable defaults = textscreen::DefaultColours(false);
    EXPECT_EQ(editor().ts.screen.colours[kTopNormal].background, defaults[kTopNormal].background);
  }
  // The refused value is no longer shown once the step comes back.
  const RunResult r = run("wait:100 \"9\" Enter");
  EXPECT_EQ(r.screen.text(4, 54, 11), "  (blank=1)");
}

TEST_F(SetupTest, InputTextMustDifferFromItsBackground) {
  // Step 9 with "A" (black) on the black background: refused; the repeat offers white.
  const RunResult r = run("wait:100" + enters(7) + " \"a\" Enter");
  EXPECT_EQ(r.beeps(), 1);
  EXPECT_EQ(r.screen.text(11, 56, 9), "(blank=P)");
  EXPECT_EQ(editor().ts.screen.colours[kInputField].foreground, 15);
  // A background chosen equal to the text: step 9 turns the text white before it asks.
  const RunResult same = run("wait:100" + enters(6) + " \"7\" Enter Enter Enter");
  EXPECT_EQ(same.beeps(), 0);
  EXPECT_EQ(editor().ts.screen.colours[kInputField].foreground, 15);
  EXPECT_EQ(editor().ts.screen.colours[kInputField].background, 7);
}

TEST_F(SetupTest, MonochromeScreenStartsFromTheMonochromeTable) {
  const RunResult r = run("wait:100", "mda");
  const Screen& s = r.screen;
  std::string shown;
  for (int row = 5; row <= 12; ++row) shown += s.ch(row, 54);
  EXPECT_EQ(shown, "HP0HP0J0");
  EXPECT_EQ(s.text(4, 56, 9), "(blank=0)");
  EXPECT_EQ(s.ch(22, 76), 'P');
  EXPECT_EQ(s.attr(4, 5), 0x07);
}

TEST_F(SetupTest, ChosenColoursAreSaved) {
  const RunResult r = run("wait:100 \"6\" Enter \"a\" Enter \"b\" Enter \"0\" Enter \"c\" Enter \"d\" Enter"
                          " \"7\" Enter \"e\" Enter \"5\" Enter" +
                          enters(4) + " \"m\" Enter" + enters(6));
  EXPECT_EQ(r.code, 0);
  const std::string saved = readFile(cfg());
  ASSERT_EQ(saved.size(), kSettingsSize);
  EXPECT_EQ(saved.substr(0, 14), std::string("\x07\x00\x00\x06\x01\x06\x02\x00\x03\x00\x04\x07\x07\x05", 14));
}

}  // namespace
}  // namespace lumi::setup
