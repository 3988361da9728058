// The options screen: captions and fields where they belong, every step's accepted and
// refused values, the 480-line presets, the choices kept for the run, and a record
// typed in full and saved again unchanged.
#include "setup/options_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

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

// The screen as its layout rules draw it (data/options_screen.txt): every character and
// colour of rows 3 to 22, captions, painted fields and the record's values alike.
TEST_F(SetupTest, OptionsScreenLayout) {
  writeFile(cfg(), bytesOf(fullRecord()));
  const RunResult r = run(kToOptions);
  const Screen& s = r.screen;
  std::ifstream dump(LUMI_SETUP_DATA "/options_screen.txt");
  ASSERT_TRUE(dump);
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) {
    if (!line.empty() && line[0] == '|') lines.push_back(line.substr(1, 80));
  }
  ASSERT_EQ(lines.size(), 40u);
  const std::map<char, uint8_t> colours{{'H', 0x4F}, {'N', 0x4E}, {'I', 0x0F}};
  for (int row = 3; row <= 22; ++row) {
    const std::string& text = lines[static_cast<size_t>(2 * (row - 3))];
    const std::string& attrs = lines[static_cast<size_t>(2 * (row - 3) + 1)];
    EXPECT_EQ(s.row(row), text) << "row " << row;
    for (int col = 0; col < 80; ++col) {
      EXPECT_EQ(s.attr(row, col), colours.at(attrs[static_cast<size_t>(col)])) << "row " << row << " column " << col;
    }
  }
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
