// `cmake --install` into a fresh prefix: the launchers, the programs with VIDEO.DRV, the
// demonstration show and the manual pages land where they belong, and the installed
// vpslides plays the installed show, keeping its settings in the user's directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

using ShellRun = testing::CommandRun;
using testing::readFile;

// Standard output and error together.
ShellRun shell(const std::string& command) { return testing::runCommand(command + " 2>&1"); }

// Each test works on its own fresh install. The prefix, the home directory and the snapshots all
// lie under root_, so removing root_ clears everything. Its name holds the process id but not the
// test's name, so tests in one process share it and rely on running one after another.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("lumi_install_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // Single quotes keep paths with spaces whole, but a path that itself holds a single quote
    // would break the command. The assertion below is fatal: after a failed install the test body
    // is skipped, while TearDown still clears up.
    const ShellRun r = shell(std::string("'") + LUMI_CMAKE + "' --install '" + LUMI_BINARY_DIR +
                        "' --prefix '" + (root_ / "prefix").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path prefix() const { return root_ / "prefix"; }
  fs::path root_;
};

TEST_F(InstallTest, FilesLandWhereLinuxUsersLookForThem) {
  // These checks are not fatal, so one run names each absent file instead of stopping at the
  // first.
  for (const char* f : {"bin/vpslides", "bin/vpsetup", "bin/lumiscope", "libexec/lumiscope/vpslides",
                        "libexec/lumiscope/vpsetup", "libexec/lumiscope/lumiscope", "libexec/lumiscope/VIDEO.DRV",
                        "share/man/man1/vpslides.1.gz", "share/man/man1/vpsetup.1.gz",
                        "share/man/man1/lumiscope.1.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / f)) << f;
  for (const char* f : {"VUPIXS.SCR", "DEMOCGA.SCR", "DEMOEGA.SCR", "DEMOHERC.SCR", "DEMODUAL.SCR",
                        "PLASMA.GIF", "SHAPES.GIF", "SKYLINE.GIF", "MAP.GIF", "SPHERE.GIF", "TILES.GIF",
                        "PLANET.RLE", "MOON.MAC"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share/lumiscope/demo" / f)) << f;
  // The permissions are a bit mask, so the launcher counts as executable when its owner_exec bit
  // survives the AND.
  const auto perms = fs::status(prefix() / "bin/vpslides").permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  const ShellRun page = testing::runCommand("gzip -dc '" + (prefix() / "share/man/man1/vpslides.1.gz").string() + "'");
  EXPECT_NE(page.output.find(".TH VPSLIDES 1"), std::string::npos);
}

TEST_F(InstallTest, InstalledProgramPlaysTheInstalledShow) {
  const fs::path home = root_ / "home";
  const fs::path shots = root_ / "shots";
  fs::create_directories(home);
  // TALMO and XDG_CONFIG_HOME are unset so that a value from the tester's own environment cannot
  // move the settings away from HOME, where the last checks look for them.
  const ShellRun r = shell("cd '" + (prefix() / "share/lumiscope/demo").string() + "' && env -u TALMO -u XDG_CONFIG_HOME HOME='" +
                      home.string() + "' '" + (prefix() / "bin/vpslides").string() +
                      "' --display=png:'" + shots.string() + "' --keys='wait:60000 Esc'");
  ASSERT_EQ(r.code, 0) << r.output;
  // The title screen first and last, and a picture for every M command between them.
  EXPECT_NE(readFile(shots / "0001.txt").find("Reading script file"), std::string::npos);
  // A text screen has a .txt file beside its PNG, as 0001 does, and is left out of the count.
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(shots))
    if (e.path().extension() == ".png" && !fs::exists(fs::path(e.path()).replace_extension(".txt")))
      ++pictures;
  EXPECT_GE(pictures, 12);
  // The settings directory was made, with the driver file beside the program's place.
  const fs::path settings = home / ".config/lumiscope";
  EXPECT_TRUE(fs::is_directory(settings));
  EXPECT_TRUE(fs::exists(settings / "VIDEO.DRV"));
}

TEST_F(InstallTest, InstalledLumiscopeShowsAPictureFromTheInstalledShow) {
  const fs::path home = root_ / "home";
  const fs::path shots = root_ / "view";
  fs::create_directories(home);
  // No keys are scripted here, so the command has to end by itself before its exit code can be
  // checked.
  const ShellRun r = shell("cd '" + (prefix() / "share/lumiscope/demo").string() +
                           "' && env -u TALMO -u XDG_CONFIG_HOME HOME='" + home.string() + "' '" +
                           (prefix() / "bin/lumiscope").string() + "' view --machine=cga --once --delay=1 --display=png:'" +
                           shots.string() + "' SPHERE.GIF");
  ASSERT_EQ(r.code, 0) << r.output;
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(shots))
    if (e.path().extension() == ".png" && !fs::exists(fs::path(e.path()).replace_extension(".txt")))
      ++pictures;
  EXPECT_GE(pictures, 1);
}

TEST_F(InstallTest, InstalledSetupWritesItsFileIntoTalmo) {
  const fs::path talmo = root_ / "settings";
  // The four backslashes in the C++ literal reach the program as two, because the shell leaves
  // single-quoted text alone. The key script uses double quotes inside, so it does not end that
  // quoting early.
  const std::string keys =
      "wait:300 \"1\" Enter Enter Enter \"0\" Enter Enter Enter Enter Enter Enter"
      " wait:300 \"c\" Enter \"2\" Enter Enter \"j\" Enter \"s\" Enter"
      " Ctrl-Y \"64\" Enter \"*.RLE\" Enter Enter Backspace \"y\" Enter"
      " \"C:\\\\TEMP\" Enter Enter wait:300";
  const ShellRun r = shell("cd '" + root_.string() + "' && TALMO='" + talmo.string() + "' '" +
                      (prefix() / "bin/vpsetup").string() + "' --display=none --keys='" + keys + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  // file_size throws when the file is absent, which gtest also reports as a failure. The test
  // never creates the settings directory itself.
  EXPECT_EQ(fs::file_size(talmo / "VUPIX.CFG"), 183u);
  EXPECT_FALSE(fs::exists(prefix() / "libexec/lumiscope/VUPIX.CFG"));
}

}  // namespace
}  // namespace lumi
