// Names and lines printed for the user: control characters never reach the terminal.
// ls (GNU coreutils, --quoting-style=shell-escape in a UTF-8 locale) is the oracle for
// the quoted form, bash for reading it back; then view and check, end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_run.h"
#include "lumiscope/pictures.h"
#include "lumiscope/quote_name.h"

namespace lumi::lumiscope {
namespace {

namespace fs = std::filesystem;
using testing::quote;
using testing::runCommand;

TEST(QuoteName, QuotesAsLsDoesWhereAControlCharacterIsInTheName) {
  const fs::path root = fs::temp_directory_path() / ("lumi-quote-name-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Besides plain controls there are UTF-8 edge cases: c2 9b encodes the C1 control U+009B, ff is
  // never valid, ed a0 80 encodes a surrogate, and the last name ends inside a two-byte sequence.
  // The literal is split after \xff because the b of "byte" would otherwise be read as another hex
  // digit.
  const std::string names[] = {
      "a\033b",     "\033lead",          "tail\n",    "sp ace\a",   "c1\xc2\x9b" "x",  "bad\xff" "byte",
      "a\tb\x7f",   "\033]52;c;aGk=\a",  "\033\033x", "x\033\033",  "\xed\xa0\x80" "sur",
      "\x01",       "cut\xc3",
  };
  int i = 0;
  for (const std::string& name : names) {
    // One directory for each name, so ls prints a single entry and its output can be compared
    // whole.
    const fs::path dir = root / std::to_string(i++);
    fs::create_directories(dir);
    std::ofstream(dir / name) << "";
    const auto r = runCommand("LC_ALL=C.UTF-8 ls --quoting-style=shell-escape " + quote(dir.string()));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(quoteName(name) + "\n", r.output) << "as ls shows it";
  }
  fs::remove_all(root);
}

TEST(QuoteName, LeavesPrintableNamesAsTheyAreAndReadsBackInTheShell) {
  // A space, an apostrophe or a valid accented letter alone brings no quotes.
  for (const std::string name : {"photo.jpg", "Ferien 2024/Strand am Meer.jpg", "caf\xc3\xa9.png", "it's.png"}) {
    EXPECT_EQ(quoteName(name), name);
  }
  for (const std::string name : {"it's\033.png", "'\a'", "\033'", "a'b'c\n"}) {
    const std::string q = quoteName(name);
    EXPECT_EQ(q.find_first_of("\a\033\n"), std::string::npos) << q;
    // The outer quote() carries the script intact through the first shell, so the inner bash
    // parses q itself. printf %s adds no newline, which keeps the one ending the last name
    // comparable.
    const auto r = runCommand("bash -c " + quote("printf %s " + q));
    EXPECT_EQ(r.output, name) << q;
  }
}

TEST(QuoteName, NoControlCharacterFromANameOrAScriptLineReachesTheTerminal) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-quote-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A name that sets the terminal's clipboard (OSC 52) and rings its bell.
  const std::string name = "\033]52;c;cm0gLXJmIH4=\a.gif";
  // The content is no picture, so view has to name the file in a message.
  std::ofstream(dir / name) << "not a picture";
  std::ofstream(dir / "SHOW.SCR", std::ios::binary) << "FBELL\a.GIF\r\nM\033[2J\r\n\033[31mred\r\n";
  const std::string lumiscope = quote((testing::kApps / "lumiscope").string());
  const auto view = runCommand("cd " + quote(dir.string()) + " && " + lumiscope + " view --display=none --once " +
                               quote(name) + " --delay=" + quote("1\033[H") + " 2>&1");
  // Without the bad delay the run gets as far as the file itself.
  const auto view2 = runCommand("cd " + quote(dir.string()) + " && " + lumiscope + " view --display=none --once " +
                                quote(name) + " 2>&1");
  const auto check = runCommand("cd " + quote(dir.string()) + " && " + lumiscope + " check SHOW.SCR 2>&1");
  // Newline is not searched for here, as the messages' own line ends contain it.
  for (const auto* r : {&view, &view2, &check}) {
    EXPECT_EQ(r->output.find_first_of("\a\033"), std::string::npos) << r->output;
  }
  EXPECT_NE(view.output.find("bad --delay '1'$'\\033''[H'"), std::string::npos) << view.output;
  // A name that starts with a control opens with an empty '' pair; then each control stands in its
  // own $'...' between plainly quoted runs.
  EXPECT_NE(view2.output.find("skipped ''$'\\033'']52;c;cm0gLXJmIH4='$'\\a''.gif'"), std::string::npos) << view2.output;
  // The second script line, M followed by an escape sequence, is the one reported.
  EXPECT_NE(check.output.find("SHOW.SCR:2:"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("'M'$'\\033''[2J'"), std::string::npos) << check.output;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi::lumiscope
