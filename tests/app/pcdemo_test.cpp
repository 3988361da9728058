// The pcdemo executable as a user runs it: snapshots on disk, and clear words with exit
// code 2 for a bad host option or a missing font package.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace {

namespace fs = std::filesystem;

// Standard output and error together.
lumi::testing::CommandRun runDemo(const std::string& args, const std::string& env = "") {
  // The shell sets env for this one command because it stands before the program's path. args go
  // in unquoted, so a value with spaces needs its own quotes, as in --keys='wait:500 Enter'.
  return lumi::testing::runCommand(env + " '" LUMI_BINARY_DIR "/src/app/pcdemo' " + args + " 2>&1");
}

TEST(Pcdemo, WritesSnapshotsOfTheTextScreen) {
  const fs::path dir = fs::temp_directory_path() / ("lumi_pcdemo_" + std::to_string(getpid()));
  // Snapshots left by an earlier process with the same id would satisfy the checks below.
  fs::remove_all(dir);
  const lumi::testing::CommandRun r = runDemo("--machine=ega --display=png:" + dir.string() +
                        " --time=2026-12-16T10:00:00 --keys='wait:500 Enter'");
  // EXPECT, not ASSERT, so a failure still reaches the remove_all at the end.
  EXPECT_EQ(r.code, 0) << r.output;
  const std::string text = lumi::testing::readFile(dir / "0001.txt");
  EXPECT_NE(text.find("Machine: ega   text mode 3"), std::string::npos) << text;
  EXPECT_NE(text.find("EGA info: BL=03 CL=09"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "0001.png"));
  fs::remove_all(dir);
}

TEST(Pcdemo, BadHostOptionsNameTheWordAndTheChoices) {
  const lumi::testing::CommandRun machine = runDemo("--machine=amiga --display=none");
  EXPECT_EQ(machine.code, 2);
  EXPECT_NE(machine.output.find("amiga"), std::string::npos) << machine.output;
  // The command line does not contain this word, so finding it shows that the message lists the
  // choices.
  EXPECT_NE(machine.output.find("mda+vga"), std::string::npos) << machine.output;
  const lumi::testing::CommandRun option = runDemo("--colour=yes --display=none");
  EXPECT_EQ(option.code, 2);
  EXPECT_NE(option.output.find("--colour=yes"), std::string::npos) << option.output;
  // This run was given no --machine, so the word can only come from the program's own message.
  EXPECT_NE(option.output.find("--machine"), std::string::npos) << option.output;
}

TEST(Pcdemo, MissingFontPackageIsNamed) {
  const fs::path empty = fs::temp_directory_path() / ("lumi_nofont_" + std::to_string(getpid()));
  fs::create_directories(empty);
  // The snapshots would go inside the empty font directory, so one remove_all clears both.
  const lumi::testing::CommandRun r = runDemo("--display=png:" + (empty / "shots").string(), "LUMI_FONT_DIR=" + empty.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("console-setup-linux"), std::string::npos) << r.output;
  fs::remove_all(empty);
}

}  // namespace
