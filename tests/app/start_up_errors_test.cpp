// Front ends that show no text still tell a start-up error: its message reaches standard
// error with exit code 2, and standard output stays empty.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace {

namespace fs = std::filesystem;

TEST(StartUpErrors, TheMessageReachesStandardErrorWhateverTheDisplay) {
  std::string pattern = (fs::temp_directory_path() / "lumi_startup_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string vpslides = "'" LUMI_BINARY_DIR "/src/app/vpslides'";
  const std::string script = "'" LUMI_BINARY_DIR "/src/app/VUPIXS.SCR'";
  for (const std::string& display :
       {std::string("none"), "png:" + (dir / "shots").string(), "gif:" + (dir / "show.gif").string()}) {
    SCOPED_TRACE(display);
    // Standard output to a file of its own: the message belongs on standard error.
    const lumi::testing::CommandRun r = lumi::testing::runCommand(
        vpslides + " --machine=mda '--display=" + display + "' " + script + " 2>&1 >'" +
        (dir / "out.txt").string() + "'");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("Graphics monitor required!"), std::string::npos) << r.output;
    EXPECT_EQ(lumi::testing::readFile(dir / "out.txt"), "");
  }
  fs::remove_all(dir);
}

}  // namespace
