// The Debian package as scripts/package.sh makes it (CPack on the build tree, which is not
// built again; the test PackageBuild makes it once for these), unpacked with dpkg-deb into
// a scratch root: it holds the programs and
// their files, its programs run from there, and lintian, where installed, finds no error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

// Standard output and error together.
CommandRun shell(const std::string& command) { return runCommand(command + " 2>&1"); }

std::string sq(const fs::path& p) { return "'" + p.string() + "'"; }

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new fs::path(fs::temp_directory_path() / ("lumi package " + std::to_string(::getpid())));
    fs::remove_all(*scratch_);
    fs::create_directories(*scratch_);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(LUMI_PACKAGE_DIR, ec)) {
      if (e.path().extension() == ".deb") deb_ = new fs::path(e.path());
    }
    if (deb_) unpacked_ = new CommandRun(shell("dpkg-deb -x " + sq(*deb_) + " " + sq(root())));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*scratch_);
    delete scratch_;
    delete deb_;
    delete unpacked_;
  }
  void SetUp() override {
    ASSERT_NE(deb_, nullptr) << "no package in " << LUMI_PACKAGE_DIR << " (the test PackageBuild makes it)";
    ASSERT_EQ(unpacked_->code, 0) << unpacked_->output;
  }
  static fs::path root() { return *scratch_ / "root"; }
  static fs::path* scratch_;
  static fs::path* deb_;
  static CommandRun* unpacked_;
};

fs::path* PackageTest::scratch_ = nullptr;
fs::path* PackageTest::deb_ = nullptr;
CommandRun* PackageTest::unpacked_ = nullptr;

TEST_F(PackageTest, HoldsTheProgramsTheirFilesAndTheVersionTheyPrint) {
  for (const char* f :
       {"usr/bin/vpslides", "usr/bin/vpsetup", "usr/bin/lumiscope", "usr/libexec/lumiscope/vpslides",
        "usr/libexec/lumiscope/vpsetup", "usr/libexec/lumiscope/lumiscope", "usr/libexec/lumiscope/VIDEO.DRV",
        "usr/share/lumiscope/demo/VUPIXS.SCR", "usr/share/lumiscope/demo/MOON.MAC",
        "usr/share/man/man1/vpslides.1.gz", "usr/share/man/man1/vpsetup.1.gz", "usr/share/man/man1/lumiscope.1.gz",
        "usr/share/applications/lumiscope.desktop", "usr/share/icons/hicolor/16x16/apps/lumiscope.png",
        "usr/share/icons/hicolor/256x256/apps/lumiscope.png", "usr/share/doc/lumiscope/copyright",
        "usr/share/doc/lumiscope/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(root() / f)) << f;

  // lumiscope_0.1_amd64.deb: the name, the control file and every program's --version
  // carry the one version.
  const CommandRun control = shell("dpkg-deb -f " + sq(*deb_) + " Package Version Architecture Depends");
  ASSERT_EQ(control.code, 0) << control.output;
  const std::string version = control.output.substr(control.output.find("Version: ") + 9,
                                                    control.output.find('\n', control.output.find("Version: ")) -
                                                        control.output.find("Version: ") - 9);
  EXPECT_EQ(deb_->filename().string(), "lumiscope_" + version + "_amd64.deb");
  for (const char* program : {"vpslides", "vpsetup", "lumiscope"}) {
    const CommandRun r = shell(sq(root() / "usr/bin" / program) + " --version");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find(std::string(program) + " (Lumiscope " + version + ")"), std::string::npos) << r.output;
  }
  // The libraries come from dpkg-shlibdeps; the console fonts are named by hand.
  for (const char* dependency : {"libc6", "libsdl2", "libvips42", "libpng16", "console-setup-linux"})
    EXPECT_NE(control.output.find(dependency), std::string::npos) << dependency << "\n" << control.output;
}

TEST_F(PackageTest, InstalledShowAndCompareRunFromTheUnpackedTree) {
  const fs::path home = *scratch_ / "home";
  const fs::path shots = *scratch_ / "shots";
  fs::create_directories(home);
  const std::string env = "env -u TALMO -u XDG_CONFIG_HOME HOME=" + sq(home) + " ";
  const CommandRun show = shell("cd " + sq(root() / "usr/share/lumiscope/demo") + " && " + env +
                                sq(root() / "usr/bin/vpslides") + " --display=png:" + sq(shots) +
                                " --keys='wait:60000 Esc'");
  ASSERT_EQ(show.code, 0) << show.output;
  // The title screen, then a picture for every M command, the driver modes among them.
  EXPECT_NE(readFile(shots / "0001.txt").find("Reading script file"), std::string::npos);
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(shots))
    if (e.path().extension() == ".png" && !fs::exists(fs::path(e.path()).replace_extension(".txt"))) ++pictures;
  EXPECT_GE(pictures, 12);
  EXPECT_TRUE(fs::exists(home / ".config/lumiscope/VIDEO.DRV"));

  const fs::path sheet = *scratch_ / "sheet.png";
  const CommandRun compare = shell("cd " + sq(*scratch_) + " && " + env + sq(root() / "usr/bin/lumiscope") +
                                   " compare --machines=cga,vga:8 --height=100 -o " + sq(sheet) + " " +
                                   sq(root() / "usr/share/lumiscope/demo/PLASMA.GIF"));
  ASSERT_EQ(compare.code, 0) << compare.output;
  EXPECT_EQ(readFile(sheet).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// "Open with" on a JPEG lists Lumiscope once the desktop's cache knows the entry, and
// bash-completion's loader finds the completions where the package puts them.
TEST_F(PackageTest, DesktopAndBashFindTheEntryAndTheCompletions) {
  const fs::path share = root() / "usr/share";
  const CommandRun valid = shell("desktop-file-validate " + sq(share / "applications/lumiscope.desktop"));
  EXPECT_EQ(valid.code, 0) << valid.output;
  EXPECT_EQ(valid.output, "");
  const fs::path applications = *scratch_ / "desktop/applications";
  fs::create_directories(applications);
  fs::copy_file(share / "applications/lumiscope.desktop", applications / "lumiscope.desktop");
  ASSERT_EQ(shell("update-desktop-database " + sq(applications)).code, 0);
  for (const char* type : {"image/jpeg", "image/gif", "image/x-macpaint"}) {
    // The system's directories stay for the MIME database; the desktop lists only entries
    // whose program is on the PATH.
    const CommandRun openWith = shell("env PATH=" + sq(root() / "usr/bin") + ":\"$PATH\" XDG_DATA_DIRS=" +
                                      sq(*scratch_ / "desktop") + ":/usr/share XDG_DATA_HOME=" +
                                      sq(*scratch_ / "nothing") + " gio mime " + type);
    EXPECT_NE(openWith.output.find("lumiscope.desktop"), std::string::npos) << type << "\n" << openWith.output;
  }
  EXPECT_EQ(readFile(share / "applications/lumiscope.desktop").find("Exec=lumiscope view %F\n") != std::string::npos,
            true);

  const CommandRun loaded = shell(
      "env XDG_DATA_DIRS=" + sq(share) +
      " bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion && "
      "__load_completion lumiscope && complete -p lumiscope && COMP_LINE=\"lumiscope render --out\" && "
      "COMP_POINT=${#COMP_LINE} && _lumiscope_completion && echo \"${COMPREPLY[*]}\"'");
  EXPECT_EQ(loaded.output, "complete -F _lumiscope_completion lumiscope\n--out-dir=\n");
}

TEST_F(PackageTest, LintianFindsNoError) {
  if (shell("command -v lintian").code != 0) GTEST_SKIP() << "lintian is not installed";
  const CommandRun r = shell("lintian --no-tag-display-limit " + sq(*deb_));
  EXPECT_EQ(r.output.find("E: "), std::string::npos) << r.output;
}

}  // namespace
}  // namespace lumi::testing
