// The bash completions the build writes (tools/mkcompletion), run as bash runs them: the
// completion function called on a command line, in a directory with a few files, with
// bash's own word breaks and without '=' and ':' among them. And the commands' tables they
// come from against what each command's --help says, so neither drifts from the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "command_run.h"
#include "launch/host_options.h"
#include "lumiscope/command_words.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

std::string sq(const std::string& s) { return "'" + s + "'"; }

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumi completion " + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "shows");
    for (const char* f : {"photo.JPG", "moon.mac", "notes.txt", "SHOW.SCR", "other.scr"}) std::ofstream(dir_ / f) << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The words the completion offers for `line` (the cursor at its end), sorted.
  std::set<std::string> complete(const std::string& program, const std::string& line,
                                 const std::string& breaks = "") {
    const fs::path file = fs::path(LUMI_BINARY_DIR) / "packaging/completions" / program;
    std::string script = "cd \"$1\" && source \"$0\" && ";
    if (!breaks.empty()) script += "COMP_WORDBREAKS=\"$3\"; ";
    script += "COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}; _" + program +
              "_completion && printf \"%s\\n\" \"${COMPREPLY[@]}\"";
    const CommandRun r = runCommand("bash --norc --noprofile -c " + sq(script) + " " + sq(file.string()) +
                                    " " + sq(dir_.string()) + " " + sq(line) + " " + sq(breaks));
    EXPECT_EQ(r.code, 0) << line;
    std::set<std::string> words;
    std::istringstream in(r.output);
    for (std::string w; std::getline(in, w);)
      if (!w.empty()) words.insert(w);
    return words;
  }
  fs::path dir_;
};

using Words = std::set<std::string>;

TEST_F(CompletionTest, CommandsOptionsAndChoices) {
  const struct {
    const char* program;
    const char* line;
    Words expected;
  } cases[] = {
      {"lumiscope", "lumiscope ", {"check", "compare", "render", "view"}},
      {"lumiscope", "lumiscope re", {"render"}},
      {"lumiscope", "lumiscope render --o", {"--out-dir="}},
      {"lumiscope", "lumiscope render --s", {"--size=", "--sound-log="}},
      {"lumiscope", "lumiscope render --size=", {"native", "4:3"}},
      {"lumiscope", "lumiscope view --no", {"--no-fit"}},
      {"lumiscope", "lumiscope view --machine=herc", {"herc", "herc-plus", "herc+cga"}},
      {"lumiscope", "lumiscope compare --machines", {"--machines="}},
      {"lumiscope", "lumiscope view --mode=", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D",
                                               "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
                                               "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}},
      {"vpslides", "vpslides --terminal-graphics=s", {"sixel", "symbols"}},
      {"vpslides", "vpslides --clock=", {"real", "virtual"}},
      {"vpsetup", "vpsetup --d", {"--display=", "--dos="}},
      {"vpsetup", "vpsetup --display=", {"window", "terminal", "png:", "gif:", "none"}},
      {"vpsetup", "vpsetup --phosphor=a", {"amber"}},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(c.program, c.line), c.expected) << c.line;
}

TEST_F(CompletionTest, FilesForEachKindOfOperand) {
  const struct {
    const char* program;
    const char* line;
    Words expected;
  } cases[] = {
      // Pictures (by any case of their extension) and directories; scripts for check and
      // vpslides; any file after -o; directories only for --out-dir and png:.
      {"lumiscope", "lumiscope view ", {"photo.JPG", "moon.mac", "shows"}},
      {"lumiscope", "lumiscope render --machine=cga ", {"photo.JPG", "moon.mac", "shows"}},
      {"lumiscope", "lumiscope check ", {"SHOW.SCR", "other.scr", "shows"}},
      {"vpslides", "vpslides --machine=cga ", {"SHOW.SCR", "other.scr", "shows"}},
      {"vpslides", "vpslides S", {"SHOW.SCR"}},
      {"lumiscope", "lumiscope compare photo.JPG -o n", {"notes.txt"}},
      {"lumiscope", "lumiscope render --out-dir=", {"shows"}},
      {"vpslides", "vpslides --display=png:s", {"shows"}},
      {"vpsetup", "vpsetup ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(c.program, c.line), c.expected) << c.line;
}

TEST_F(CompletionTest, WholeWordsWhenEqualsAndColonDoNotBreakWords) {
  EXPECT_EQ(complete("lumiscope", "lumiscope view --machine=herc+", " \t\n><;|&("), Words{"--machine=herc+cga"});
  EXPECT_EQ(complete("vpslides", "vpslides --display=png:s", " \t\n><;|&("), Words{"--display=png:shows"});
  EXPECT_EQ(complete("lumiscope", "lumiscope render --size=4", " \t\n><;|&("), Words{"--size=4:3"});
}

// Every option in a command's table is in its --help, and every option its --help names is
// in the table or among the host options: the completions, made from the table, offer
// what the command takes.
TEST(CommandTables, MatchWhatEachCommandsHelpSays) {
  const std::regex option(R"((^|[\s\[|(])(--[a-z][a-z-]*|-[a-z])\b)");
  for (const lumiscope::CommandSpec& c : lumiscope::commandSpecs()) {
    SCOPED_TRACE(c.name);
    const CommandRun r =
        runCommand(sq((fs::path(LUMI_BINARY_DIR) / "src/app/lumiscope").string()) + " " + c.name + " --help");
    ASSERT_EQ(r.code, 0) << r.output;
    // The command's own part, before the host options' list.
    const std::string own = r.output.substr(0, r.output.find("Host options"));
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(own.begin(), own.end(), option); it != std::sregex_iterator(); ++it)
      named.insert((*it)[2]);
    for (const lumiscope::CommandOption& o : c.options) {
      EXPECT_TRUE(named.count(o.name)) << o.name << " is not in\n" << own;
      named.erase(o.name);
    }
    for (const std::string& n : named) EXPECT_TRUE(launch::isHostOptionName(n)) << n << " is in no table";
  }
}

}  // namespace
}  // namespace lumi::testing
