// The manual pages name the version that the programs' --version prints; the README's
// lumiscope examples run as written from a clone's root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <vector>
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

// The examples under "Your own pictures" (every block of the section), run in a scratch
// directory that holds the docs folder and the build tree under the names of a clone's
// root. A show that would loop until a key gets --once, one with no --display runs with
// none.
TEST(Readme, LumiscopeExamplesRunAsWrittenFromTheClonesRoot) {
  const std::string readme = readFile(fs::path(LUMI_SOURCE_DIR) / "README.md");
  const size_t section = readme.find("## Your own pictures");
  ASSERT_NE(section, std::string::npos);
  const size_t end = readme.find("\n## ", section + 1);
  std::string commands;  // every sh block of the section
  for (size_t open = readme.find("```sh\n", section); open < end; open = readme.find("```sh\n", open + 6)) {
    const size_t close = readme.find("```", open + 6);
    commands += readme.substr(open + 6, close - open - 6);
  }
  std::istringstream block(commands);

  std::string pattern = (fs::temp_directory_path() / "lumi-readme-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  struct Removed {
    fs::path dir;
    ~Removed() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removed{root};
  fs::create_directory_symlink(LUMI_BINARY_DIR, root / "build");
  fs::create_directory_symlink(fs::path(LUMI_SOURCE_DIR) / "docs", root / "docs");

  int examples = 0;
  for (std::string line; std::getline(block, line);) {
    if (line.empty()) continue;
    ++examples;
    SCOPED_TRACE(line);
    std::string command = line.substr(0, line.find(" #"));
    while (command.back() == ' ') command.pop_back();
    std::istringstream words(command);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], "build/src/app/lumiscope");
    const std::string verb = w[1] == "compare" || w[1] == "check" || w[1] == "render" ? w[1] : "view";
    if (verb != "render" && command.find("--display=") == std::string::npos) command += " --display=none";
    if (verb == "view" && command.find("--once") == std::string::npos) command += " --once";
    const CommandRun r = runCommand("cd " + quote(root.string()) + " && " + command + " 2>&1");
    if (verb == "check") {
      // The example names a script with something to report.
      EXPECT_EQ(r.code, 1) << r.output;
      EXPECT_NE(r.output.find("DEMOCGA.SCR"), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.code, 0) << r.output;
    }
    for (size_t i = 2; i < w.size(); ++i) {
      std::string made;
      if (w[i].rfind("--display=gif:", 0) == 0) made = w[i].substr(14);
      if (w[i] == "-o" && i + 1 < w.size()) made = w[i + 1];
      if (w[i].rfind("--out-dir=", 0) == 0) made = w[i].substr(10) + "/vga-plasma.png";
      if (!made.empty()) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(root / made, ec), 0u) << made;
      }
    }
  }
  EXPECT_GE(examples, 6);
}

}  // namespace
}  // namespace lumi::testing
