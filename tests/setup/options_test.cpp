// The options screen: captions and fields where they belong, every step's accepted and
// refused values, the 480-line presets, the choices kept for the run, and a record
// typed in full and saved again unchanged.
#include "setup/options_form.h"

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

// To the first options field with every colour kept.
const std::string kToOptions = "wait:100" + enters(9);

SettingsRecord fullRecord() {
  SettingsRecord r;
  r.colours = textscreen::DefaultColours(false);
  r.mode480 = 37;
  r.forceVideo = 'E';
  r.logPath = "C:\\LUMISCOPE\\LOGS\\A-RATHER-LONG-DIRECTORY-NAME\\";
  r.dirMask = "C:\\PICTURES\\HOLIDAY\\*.GIF";
  r.twoColumns = true;
  r.panBypass = true;
  r.pcjrModes = true;
  r.bufferLetter = 'M';
  r.fullDirectory = true;
  r.dirSize = 300;
  r.quietMode = true;
  return r;
}

int16_t mode480Of(const std::string& file) {
  return static_cast<int16_t>(static_cast<uint8_t>(file[14]) | static_cast<uint8_t>(file[15]) << 8);
}

TEST_F(SetupTest, OptionsScreenLayout) {
  writeFile(cfg(), bytesOf(fullRecord()));
  const RunResult r = run(kToOptions);
  const Screen& s = r.screen;
  struct Caption {
    int row;           // from 0
    int col;           // from 0
    bool highlight;    // centre highlight colours, else centre normal
    const char* text;  // as shown
  };
  const Caption captions[] = {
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
  // The painted fields cover a few of the captions' blanks.
  const int fields[][3] = {{20, 67, 1}, {18, 40, 39}, {15, 78, 1}, {13, 78, 1}, {11, 67, 12}, {8, 75, 4},
                           {3, 78, 1},  {21, 26, 1},  {18, 26, 1}, {10, 26, 1}, {3, 26, 1}};
  auto inField = [&](int row, int col) {
    for (const auto& f : fields) {
      if (f[0] == row && col >= f[1] && col < f[1] + f[2]) return true;
    }
    return false;
  };
  for (const Caption& c : captions) {
    const std::string text = c.text;
    for (size_t i = 0; i < text.size(); ++i) {
      const int col = c.col + static_cast<int>(i);
      if (inField(c.row, col)) continue;
      EXPECT_EQ(s.ch(c.row, col), text[i]) << c.text << " at " << col;
      EXPECT_EQ(s.attr(c.row, col), c.highlight ? 0x4F : 0x4E) << c.text << " at " << col;
    }
  }
  EXPECT_EQ(s.text(3, 25, 13), " E (or blank)");
  // The values, in the input-field colours.
  struct Value {
    int row;           // from 0
    int col;           // from 0
    std::string text;  // what the field shows
  };
  const Value values[] = {
      {3, 26, "E"},  {10, 26, " "}, {18, 26, "E"},           {21, 26, "J"},
      {3, 78, "M"},  {8, 75, " 300"}, {11, 67, "C:\\PICTURES\\"}, {13, 78, "Y"},
      {15, 78, "Y"}, {18, 40, "C:\\LUMISCOPE\\LOGS\\A-RATHER-LONG-DIRECTO"},
      {20, 67, "Q"},
  };
  for (const Value& v : values) {
    EXPECT_EQ(s.text(v.row, v.col, static_cast<int>(v.text.size())), v.text) << v.row << "," << v.col;
    EXPECT_EQ(s.attr(v.row, v.col), 0x0F) << v.row << "," << v.col;
  }
  // The mode-number field is not painted until it is edited.
  EXPECT_EQ(s.attr(16, 26), 0x4F);
}

TEST_F(SetupTest, The480LineChoices) {
  struct Case {
    const char* keys;  // at step 13 and 14
    int16_t mode480;   // saved
    int beeps;         // refused values
  };
  const Case cases[] = {
      {"Enter", 37, 0},         // blank keeps the file's value
      {"\"0\" Enter", -1, 0},  {"\"1\" Enter", 38, 0}, {"\"2\" Enter", 115, 0},
      {"\"3\" Enter", 37, 0},  {"\"4\" Enter", 18, 0}, {"\"5\" Enter", 80, 0},
      {"\"7\" Enter Backspace \"4\" Enter", 18, 1},
      {"\"6\" Enter \"7\" Enter Ctrl-Y \"300\" Enter Ctrl-Y \"200\" Enter", 200, 2},
      {"\"6\" Enter \"8\" Enter", 8, 0},
      {"\"6\" Enter \"255\" Enter", 255, 0},
      {"\"6\" Enter \"-\" \".\" \"25\" Enter", 25, 2},
  };
  for (const Case& c : cases) {
    writeFile(cfg(), bytesOf(fullRecord()));
    const RunResult r = run(kToOptions + " Enter " + c.keys + enters(9));
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(mode480Of(readFile(cfg())), c.mode480);
    EXPECT_EQ(r.beeps(), c.beeps);
  }
  EXPECT_EQ(kPreset480, (std::array<int16_t, 6>{-1, 38, 115, 37, 18, 80}));
}

TEST_F(SetupTest, ChoiceAndModeNumberAreKeptForTheRun) {
  // "6" and 99, then Esc back to the colour screen and forward again: step 13 offers
  // the 6, step 14 the 99.
  const std::string keys = kToOptions + " Enter \"6\" Enter \"99\" Enter Esc" + enters(9) + " Enter";
  RunResult r = run(keys);
  EXPECT_EQ(r.screen.cursorRow, 10);
  EXPECT_EQ(r.screen.ch(10, 26), '6');
  r = run(keys + " Enter");
  EXPECT_EQ(r.screen.text(16, 26, 3), " 99");
  EXPECT_EQ(r.screen.cursorCol, 29);
}

TEST_F(SetupTest, EachOptionStepAcceptsItsValues) {
  struct Case {
    int step;          // 12..23
    const char* keys;  // typed there, ending with the accepting Enter
    int beeps;         // refused values on the way
  };
  // From a new file every step starts blank or "N" (20, 21) or at 120 (18).
  const Case cases[] = {
      {12, "\"x\" Enter Backspace \"v\" Enter", 1}, {12, "\"h\" Enter", 0},
      {15, "\"j\" Enter Backspace \"e\" Enter", 1}, {16, "\"e\" Enter Backspace \"j\" Enter", 1},
      {17, "Enter \"x\" Enter Backspace \"s\" Enter", 2},
      {20, "Backspace \"q\" Enter Backspace \"y\" Enter", 1},
      {21, "Backspace Enter Home \"n\" Enter", 1},
      {23, "\"y\" Enter Backspace \"q\" Enter", 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(cfg());
    std::string keys = kToOptions;
    for (int step = 12; step <= 23; ++step) {
      if (step == 14) continue;
      if (step == c.step) keys += std::string(" ") + c.keys;
      else if (step == 17) keys += " \"m\" Enter";
      else keys += " Enter";
    }
    const RunResult r = run(keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.beeps(), c.beeps);
    EXPECT_EQ(readFile(cfg()).size(), kSettingsSize);
  }
}

TEST_F(SetupTest, TypedOptionsAreSavedAndSavedAgainUnchanged) {
  const std::string keys = kToOptions +
                           " \"v\" Enter"                  // forced VGA
                           " \"4\" Enter"                  // 480 lines: VGA
                           " \"e\" Enter \"j\" Enter"      // panning bypass, PCjr modes
                           " \"l\" Enter"                  // large buffer
                           " Ctrl-Y \"2500\" Enter"        // directory size
                           " \"A:\\\\PICTURES\\\\SUMMER\\\\*.GIF\" Enter"
                           " Backspace \"y\" Enter Home \"y\" Enter"
                           " \"C:\\\\LOG\" Enter \"q\" Enter";
  RunResult r = run(keys);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.beeps(), 0);
  SettingsRecord expected;
  expected.colours = textscreen::DefaultColours(false);
  expected.mode480 = 18;
  expected.forceVideo = 'V';
  expected.logPath = "C:\\LOG";
  expected.dirMask = "A:\\PICTURES\\SUMMER\\*.GIF";
  expected.twoColumns = expected.panBypass = expected.pcjrModes = true;
  expected.fullDirectory = expected.quietMode = true;
  expected.bufferLetter = 'L';
  expected.dirSize = 2500;
  const std::string first = readFile(cfg());
  EXPECT_EQ(first, bytesOf(expected));

  // Enter on every field with its shown value saves the same settings again.
  r = run("wait:100" + enters(9 + 11));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.beeps(), 0);
  EXPECT_EQ(readFile(cfg()), first);
}

TEST_F(SetupTest, ChoicesLeftWithoutEnterAreForgottenOnRedraw) {
  writeFile(cfg(), bytesOf(fullRecord()));
  // Panning cleared and left with Esc; back on the options screen it shows "E" again.
  const RunResult r = run(kToOptions + " Enter Enter Backspace Esc" + enters(9));
  EXPECT_EQ(r.screen.ch(18, 26), 'E');
  EXPECT_TRUE(editor().settings.record.panBypass);
}

TEST_F(SetupTest, OversizedDirectorySizeStaysInItsField) {
  SettingsRecord rec = fullRecord();
  rec.dirSize = 31234;
  writeFile(cfg(), bytesOf(rec));
  const RunResult r = run(kToOptions);
  EXPECT_EQ(r.screen.text(8, 74, 6), " 1234 ");
  EXPECT_EQ(r.screen.attr(8, 74), 0x4F);
  EXPECT_EQ(r.screen.attr(8, 79), 0x4F);
}

}  // namespace
}  // namespace lumi::setup
