// The built vpslides program run as a process, the way a user starts it: host options,
// the png front end, the demonstration files next to the binary, exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(LUMI_BINARY_DIR) / "src" / "app" / "vpslides";

using Process = lumi::testing::CommandRun;
using lumi::testing::readFile;
using lumi::testing::runCommand;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kProgram)) << "build the vpslides target first";
    dir_ = scratch_.path;
    ASSERT_FALSE(dir_.empty());
  }
  lumi::testing::UniqueDir scratch_;
  fs::path dir_;
};

TEST_F(ProgramTest, PlaysAScriptInTheCurrentDirectory) {
  std::ofstream(dir_ / "vupixs.scr") << "; shown until Esc\r\nW\r\n";
  const Process p = runCommand("cd '" + dir_.string() + "' && '" + kProgram.string() +
                               "' --display=png:shots --time=2026-03-04T13:30:00"
                               " --keys='wait:3000 Esc' --sound-log=tones.log");
  EXPECT_EQ(p.code, 0);
  auto shot = [&](int i) {
    const std::string n = std::to_string(i);
    return dir_ / "shots" / (std::string(4 - n.size(), '0') + n + ".txt");
  };
  std::string last;
  for (int i = 1; fs::exists(shot(i)); ++i) last = readFile(shot(i));
  EXPECT_NE(last.find("L u m i s c o p e"), std::string::npos);
  EXPECT_NE(last.find("Slide Show Version 8.21"), std::string::npos);
  // The shipped VIDEO.DRV beside the program is loaded: its image takes a row.
  EXPECT_NE(last.find("=640x755"), std::string::npos);
  EXPECT_EQ(readFile(dir_ / "tones.log"), "# start_ms hz duration_ms\n");
}

// A file the run would leave that cannot be written is named before the show starts.
TEST_F(ProgramTest, AToneLogOrRecordingThatCannotBeWrittenIsNamedAndExitCodeTwo) {
  for (const std::string option : {"--display=none --sound-log=/nonexistent/dir/tones.log",
                                   "--display=gif:/nonexistent/dir/run.gif"}) {
    const Process p = runCommand("cd '" + dir_.string() + "' && '" + kProgram.string() + "' " + option +
                                 " --keys='wait:3000 Esc' 2>&1");
    EXPECT_EQ(p.code, 2) << option << "\n" << p.output;
    EXPECT_NE(p.output.find("cannot write /nonexistent/dir/"), std::string::npos) << p.output;
  }
}

TEST_F(ProgramTest, StartErrorAndVersion) {
  const Process bad = runCommand("cd '" + dir_.string() + "' && '" + kProgram.string() +
                                 "' --display=none MISSING");
  EXPECT_EQ(bad.code, 2);
  const Process version = runCommand("'" + kProgram.string() + "' --version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output, "vpslides (Lumiscope 0.1) 8.21\n");
  const Process help = runCommand("'" + kProgram.string() + "' --help");
  EXPECT_NE(help.output.find("TALMO"), std::string::npos);
  EXPECT_NE(help.output.find("--machine"), std::string::npos);
}

}  // namespace
