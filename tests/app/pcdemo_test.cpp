// The pcdemo executable as a user runs it: snapshots on disk, and clear words with exit
// code 2 for a bad host option or a missing font package.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct DemoRun {
  int code;            // exit code
  std::string output;  // standard output and error together
};

DemoRun runDemo(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " + LUMI_BINARY_DIR "/src/app/pcdemo " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Pcdemo, WritesSnapshotsOfTheTextScreen) {
  const fs::path dir = fs::temp_directory_path() / ("lumi_pcdemo_" + std::to_string(getpid()));
  fs::remove_all(dir);
  const DemoRun r = runDemo("--machine=ega --display=png:" + dir.string() +
                        " --time=2026-12-16T10:00:00 --keys='wait:500 Enter'");
  EXPECT_EQ(r.code, 0) << r.output;
  std::ifstream txt(dir / "0001.txt");
  std::stringstream text;
  text << txt.rdbuf();
  EXPECT_NE(text.str().find("Machine: ega   text mode 3"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("EGA info: BL=03 CL=09"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "0001.png"));
  fs::remove_all(dir);
}

TEST(Pcdemo, BadHostOptionsNameTheWordAndTheChoices) {
  const DemoRun machine = runDemo("--machine=amiga --display=none");
  EXPECT_EQ(machine.code, 2);
  EXPECT_NE(machine.output.find("amiga"), std::string::npos) << machine.output;
  EXPECT_NE(machine.output.find("mda+vga"), std::string::npos) << machine.output;
  const DemoRun option = runDemo("--colour=yes --display=none");
  EXPECT_EQ(option.code, 2);
  EXPECT_NE(option.output.find("--colour=yes"), std::string::npos) << option.output;
  EXPECT_NE(option.output.find("--machine"), std::string::npos) << option.output;
}

TEST(Pcdemo, MissingFontPackageIsNamed) {
  const fs::path empty = fs::temp_directory_path() / ("lumi_nofont_" + std::to_string(getpid()));
  fs::create_directories(empty);
  const DemoRun r = runDemo("--display=png:" + (empty / "shots").string(), "LUMI_FONT_DIR=" + empty.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("console-setup-linux"), std::string::npos) << r.output;
  fs::remove_all(empty);
}

}  // namespace
