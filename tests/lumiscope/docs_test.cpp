// The manual pages name the version that the programs' --version prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

TEST(ManualPages, CarryTheVersionThatVersionPrints) {
  for (const char* program : {"vpslides", "vpsetup", "lumiscope"}) {
    SCOPED_TRACE(program);
    const CommandRun r = runCommand("'" + (fs::path(LUMI_BINARY_DIR) / "src/app" / program).string() + "' --version");
    ASSERT_EQ(r.code, 0);
    // "vpslides (Lumiscope 0.1) 8.21": the product's version inside the brackets.
    const size_t open = r.output.find("(Lumiscope ");
    ASSERT_NE(open, std::string::npos) << r.output;
    const std::string version = r.output.substr(open + 11, r.output.find(')', open) - open - 11);
    const std::string page = readFile(fs::path(LUMI_SOURCE_DIR) / "man" / (std::string(program) + ".1"));
    const std::string th = page.substr(0, page.find('\n'));
    EXPECT_NE(th.find("\"Lumiscope " + version + "\""), std::string::npos) << th << " vs " << r.output;
  }
}

}  // namespace
}  // namespace lumi::testing
