// The vpsetup executable as a user runs it: a full edit from scripted keys with
// snapshots on disk, the saved file, and --help and --version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "command_run.h"
#include "setup/settings_record.h"

namespace lumi::setup {
namespace {

namespace fs = std::filesystem;

const fs::path kBuilt = LUMI_BINARY_DIR "/src/app/vpsetup";

using ProgramRun = lumi::testing::CommandRun;
using lumi::testing::readFile;

// Standard output and error together.
ProgramRun runProgram(const fs::path& exe, const std::string& args) {
  // The arguments pass through the shell, so the caller must quote any that hold spaces or
  // backslashes.
  return lumi::testing::runCommand(exe.string() + " " + args + " 2>&1");
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBuilt)) << "build the vpsetup target first";
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the name, so the directory is emptied before each.
    dir_ = fs::temp_directory_path() / ("lumi_vpsetup_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "BIN");
    // A copy of its own, so the settings file goes beside it, not into the build tree.
    fs::copy_file(kBuilt, exe());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path exe() const { return dir_ / "BIN" / "vpsetup"; }
  fs::path dir_;
};

TEST_F(ProgramTest, FullEditFromScriptedKeys) {
  const fs::path shots = dir_ / "shots";
  // Nine Enters pass the colour fields and eleven the options. The mode number field is passed
  // over because the 480-line choice is 2, not 6. Ctrl-Y and Backspace clear the values already
  // shown, 120 and "N", before new ones are typed. The four backslashes before TEMP become two in
  // this string and one in the saved path; the single quotes around the keys stop the shell from
  // changing them.
  const std::string keys =
      "wait:300 \"1\" Enter Enter Enter \"0\" Enter Enter Enter Enter Enter Enter"
      " wait:300 \"c\" Enter \"2\" Enter Enter \"j\" Enter \"s\" Enter"
      " Ctrl-Y \"64\" Enter \"*.RLE\" Enter Enter Backspace \"y\" Enter"
      " \"C:\\\\TEMP\" Enter Enter wait:300";
  const ProgramRun r = runProgram(exe(), "--display=png:" + shots.string() +
                                             " --time=2026-03-04T13:30:00 --keys='" + keys + "'");
  ASSERT_EQ(r.code, 0) << r.output;

  SettingsRecord expected;
  // The "1" typed in the first field becomes the background of both the second and third pairs.
  // Options not set below keep the defaults of SettingsRecord, as their fields were only passed
  // with Enter.
  expected.colours = {{{7, 0}, {11, 1}, {15, 1}, {14, 0}, {15, 0}, {15, 0}, {7, 7}}};
  expected.mode480 = 115;
  expected.forceVideo = 'C';
  expected.logPath = "C:\\TEMP";
  expected.dirMask = "*.RLE";
  expected.pcjrModes = true;
  expected.bufferLetter = 'S';
  expected.fullDirectory = true;
  expected.dirSize = 64;
  const SettingsBytes b = encodeSettings(expected);
  EXPECT_EQ(readFile(dir_ / "BIN" / "VUPIX.CFG"), std::string(b.begin(), b.end()));

  // The last snapshot: the title lines above a cleared screen.
  std::string last;
  // Directory order is unspecified, so the greatest path is taken; this needs snapshot names that
  // sort in the order they were taken.
  for (const auto& e : fs::directory_iterator(shots)) {
    if (e.path().extension() == ".txt" && e.path().string() > last) last = e.path().string();
  }
  ASSERT_FALSE(last.empty());
  std::istringstream text(readFile(last));
  std::string line;
  std::getline(text, line);
  EXPECT_NE(line.find("03-04-2026"), std::string::npos) << line;
  EXPECT_NE(line.find("Lumiscope   Version 8.51"), std::string::npos) << line;
  EXPECT_NE(line.find("Wednesday"), std::string::npos) << line;
  std::getline(text, line);
  EXPECT_NE(line.find("Color Install and Configuration Control"), std::string::npos) << line;
  // Reads past the third line, the rule under the titles, which is not blank.
  std::getline(text, line);
  // Rows count from 1 here, for the failure message only.
  for (int row = 4; std::getline(text, line); ++row) {
    EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << "row " << row << ": " << line;
  }
}

TEST_F(ProgramTest, HelpAndVersion) {
  const ProgramRun help = runProgram(exe(), "--help");
  EXPECT_EQ(help.code, 0);
  for (const char* word : {"Usage: vpsetup", "VUPIX.CFG", "TALMO", "Ctrl-Y", "Ctrl-Left", "Insert",
                           "Scroll Lock", "Esc", "--machine", "--display", "--keys"}) {
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
  }
  const ProgramRun version = runProgram(exe(), "--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output, "vpsetup (Lumiscope 0.1) 8.51\n");
  // A refused machine name must give exit code 2 and be repeated in the message, on either output
  // stream.
  const ProgramRun bad = runProgram(exe(), "--machine=amiga --display=none");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("amiga"), std::string::npos);
}

}  // namespace
}  // namespace lumi::setup
