// Every demonstration script plays end to end on the machine it was written for: run by
// the built vpslides from its own directory for a minute of virtual time, it shows its
// pictures (graphics snapshots, which have no text file beside them) and ends cleanly on
// Esc; on two screens the script scrolls by on the monochrome one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

const fs::path kAppDir = fs::path(LUMI_BINARY_DIR) / "src/app";

int runShow(const std::string& machine, const std::string& script, const fs::path& shots) {
  const std::string command = "cd '" + kAppDir.string() + "' && ./vpslides --machine=" + machine +
                              " --display=png:'" + shots.string() + "' --keys='wait:60000 Esc' " +
                              script + " >/dev/null 2>&1";
  return testing::runCommand(command).code;
}

// Graphics snapshots (of the screen whose file names end in `suffix`).
int pictures(const fs::path& shots, const std::string& suffix = "") {
  int n = 0;
  for (const auto& e : fs::directory_iterator(shots)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".png" && stem.size() >= suffix.size() &&
        stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        !fs::exists(fs::path(e.path()).replace_extension(".txt")))
      ++n;
  }
  return n;
}

class DemoScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_ = fs::temp_directory_path() / ("lumi_demo_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(shots_);
  }
  void TearDown() override { fs::remove_all(shots_); }
  fs::path shots_;
};

TEST_F(DemoScripts, EachMachineShowsEveryPicture) {
  struct Case {
    const char* machine;  // profile
    const char* script;   // demonstration script
    int pictures;         // snapshots with a picture, at least
  };
  for (const Case& c : {Case{"vga", "VUPIXS", 12}, Case{"cga", "DEMOCGA", 8}, Case{"ega", "DEMOEGA", 8},
                        Case{"herc", "DEMOHERC", 6}}) {
    SCOPED_TRACE(c.script);
    fs::remove_all(shots_);
    ASSERT_EQ(runShow(c.machine, c.script, shots_), 0);
    EXPECT_GE(pictures(shots_), c.pictures);
  }
}

TEST_F(DemoScripts, TwoScreensListTheScriptBesideThePictures) {
  ASSERT_EQ(runShow("mda+vga", "DEMODUAL", shots_), 0);
  EXPECT_GE(pictures(shots_, "-colour"), 5);
  const std::string text = testing::readFile(shots_ / "0002-mono.txt");
  EXPECT_NE(text.find("FPLASMA.GIF"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumi
