// lumiscope check: a table of scripts, each with the lines a show would skip and why,
// against the demonstration pictures and a few files that are no pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"
#include "lumiscope/started_show.h"
#include "pc/machine/machine.h"
#include "slides/script.h"
#include "slides/show.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

// One row of the script table. The name serves twice, as the script's file name on disk and as the
// test's name, so it has to be unique and hold only letters, digits and underscores.
struct CheckCase {
  const char* name;
  const char* machine;
  const char* script;                        // lines ended by CR LF in the file
  std::map<int, std::string> skipped;        // line number: part of the reason
};
// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Every call returns the same directory and refreshes its contents, so tests in one process see
// each other's scripts and must give them different names.
fs::path checkDir() {
  static const UniqueDir scratch;  // one for the whole run, removed at its end
  const fs::path dir = scratch.path;
  for (const char* p : {"PLASMA.GIF", "MAP.GIF", "PLANET.RLE", "MOON.MAC"}) {
    // A second call finds the copies of the first; without the overwrite option copy_file would
    // throw on them.
    fs::copy_file(kApps / p, dir / p, fs::copy_options::overwrite_existing);
  }
  std::ofstream(dir / "NOTES.TXT") << "Pictures to show on Friday.\r\n";
  return dir;
}

class Check : public ::testing::TestWithParam<CheckCase> {};

// Runs check on the script, collects its output by line number, then compares in both directions:
// each expected line must be reported with its reason, and the equal sizes at the end rule out
// extra ones.
TEST_P(Check, NamesEachLineTheShowWouldSkip) {
  const CheckCase& c = GetParam();
  const fs::path dir = checkDir();
  const fs::path script = dir / (std::string(c.name) + ".SCR");
  {
    // The inner block closes the stream, so the whole script is on disk before the command reads
    // it.
    std::ofstream out(script, std::ios::binary);
    std::string text = c.script;
    // The step of 2 passes the new CR LF. In "M8\nPR\n" the newline at 2 becomes a pair at 2 and 3
    // and the search goes on at 4; a step of 1 would find the same newline again and never end.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\r\n");
    out << text;
  }
  // Running inside the directory lets the picture names in the script resolve there and keeps the
  // reported script name bare, as the prefix below expects.
  const CommandRun r = runCommand("cd '" + dir.string() + "' && '" + (kApps / "lumiscope").string() +
                                  "' check --machine=" + c.machine + " " + script.filename().string() + " 2>&1");
  EXPECT_EQ(r.code, c.skipped.empty() ? 0 : 1) << r.output;
  std::map<int, std::string> reported;
  std::istringstream lines(r.output);
  const std::string prefix = script.filename().string() + ":";
  for (std::string line; std::getline(lines, line);) {
    // Since stderr is merged in, a stray message from any source fails here instead of being
    // misread as a report.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // stoi stops at the first character that is no digit, so "MISSING.SCR:2: ..." is stored under
    // 2. A second report for the same line would replace the first.
    reported[std::stoi(line.substr(prefix.size()))] = line;
  }
  for (const auto& [number, reason] : c.skipped) {
    ASSERT_TRUE(reported.count(number)) << "line " << number << " is not named in:\n" << r.output;
    EXPECT_NE(reported[number].find(reason), std::string::npos) << reported[number];
  }
  EXPECT_EQ(reported.size(), c.skipped.size()) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Check,
    ::testing::Values(
        CheckCase{"CLEAN", "vga", "; a comment\nFPLASMA.GIF\nM8\nm\nD 3\nD $1E\nFMAP.GIF\nM8\nPR\npd\n"
                  "FPLANET.RLE\nMI\nFMOON.MAC\nM1\nPD\nMA\nW\nQ\n* another comment\n\n", {}},
        CheckCase{"MISSING", "vga", "FNOPE.GIF\nM8\nPR\nFNODIR\\X.GIF\n",
                  {{1, "no picture file of that name"}, {2, "no picture is open (NOPE.GIF"},
                   {3, "no picture is open"}, {4, "no such directory"}}},
        CheckCase{"NOTAPIC", "vga", "FNOTES.TXT\nM1\n",
                  {{1, "not a GIF, RLE or MacPaint picture"}, {2, "no picture is open"}}},
        CheckCase{"BLANKS", "vga", "F PLASMA.GIF\nM8\nFPLASMA.GIF \nM8\n",
                  {{1, "a blank follows F"}, {2, "no picture is open"}, {3, "ends in a blank"},
                   {4, "no picture is open"}}},
        CheckCase{"CGAMODES", "cga", "FPLASMA.GIF\nM8\nM1\nM4\nMH\nM9\nFMOON.MAC\nMA\nM1\n",
                  {{2, "does not show mode 8"}, {6, "does not show mode 9"},
                   {8, "does not show MacPaint pictures in mode A"}}},
        CheckCase{"WIDEZ", "ega", "FMAP.GIF\nMZ\nFPLASMA.GIF\nMZ\nM8\n",
                  {{2, "up to 320 pixels wide"}, {5, "does not show mode 8"}}},
        // These machines refuse Z whatever the picture's width.
        CheckCase{"ZREFUSEDCGA", "cga", "FMAP.GIF\nMZ\n", {{2, "does not show mode Z"}}},
        CheckCase{"ZREFUSEDHERC", "herc", "FMAP.GIF\nMZ\n", {{2, "does not show mode Z"}}},
        CheckCase{"ZREFUSEDMCGA", "mcga", "FMAP.GIF\nMZ\n", {{2, "does not show mode Z"}}},
        CheckCase{"ZREFUSEDPCJR", "pcjr", "FMAP.GIF\nMZ\n", {{2, "does not show mode Z"}}},
        CheckCase{"PAUSES", "vga", "D 0\nD 31\nD x\nD\nD 5\nD 5s\nD -3\nD 30\n",
                  {{1, "outside 1 to 30"}, {2, "outside 1 to 30"}, {3, "not a whole number"},
                   {4, "without a number"}, {6, "not a whole number"}, {7, "outside 1 to 30"}}},
        CheckCase{"NOTCOMMANDS", "vga", "Xyz\n FPLASMA.GIF\n;ok\n#ok\nshow this\n",
                  {{1, "no command letter"}, {2, "blanks before the command letter"}, {5, "no command letter"}}},
        CheckCase{"PANS", "vga", "FPLANET.RLE\nM\nPD\nFMAP.GIF\nM8\nPX\nP\nFMOON.MAC\nM1\nPL\n",
                  {{3, "RLE pictures do not pan"}, {6, "not X"}, {7, "without a direction"},
                   {10, "scrolls U or D"}}}),
    [](const ::testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.name); });

// Code 2 means that no check took place, as distinct from 1, which the table above expects when
// lines would be skipped.
TEST(CheckErrors, AScriptThatCannotBeReadOrAMachineWithoutTheShowIsExitCodeTwo) {
  const std::string check = "'" + (kApps / "lumiscope").string() + "' check ";
  const CommandRun missing = runCommand(check + "/nonexistent/SHOW.SCR 2>&1");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.output.find("cannot read the script /nonexistent/SHOW.SCR"), std::string::npos) << missing.output;
  const CommandRun mda = runCommand(check + "--machine=mda '" + (kApps / "VUPIXS.SCR").string() + "' 2>&1");
  EXPECT_EQ(mda.code, 2);
  EXPECT_NE(mda.output.find("Graphics monitor required"), std::string::npos) << mda.output;
}

// "#J" keeps 32 KB at the top of a PCjr's memory for its modes, so 128 KB no longer holds
// the show: check says what vpslides shows.
TEST(CheckErrors, APcjrWithItsModesAndTooLittleMemoryIsInsufficientMemory) {
  const UniqueDir shots;
  ASSERT_FALSE(shots.path.empty());
  const std::string at = "cd '" + kApps.string() + "' && ";
  const std::string machine = " --machine=pcjr --memory=128 ";
  // The quotes around #J are needed: a bare # at the start of a word begins a shell comment, which
  // would swallow the script name and the redirection too.
  const CommandRun slides = runCommand(at + "./vpslides --display=png:'" + shots.path.string() +
                                       "' --time-limit=5" + machine + "'#J' DEMOCGA 2>&1");
  EXPECT_EQ(slides.code, 2) << slides.output;
  std::string screens;
  for (const auto& e : fs::directory_iterator(shots.path)) {
    // Directory order is unspecified, which does no harm because the joined text is only searched
    // for a phrase.
    if (e.path().extension() == ".txt") screens += readFile(e.path());
  }
  EXPECT_NE(screens.find("Insufficient memory!"), std::string::npos) << screens;
  const CommandRun check = runCommand(at + "./lumiscope check" + machine + "'#J' DEMOCGA.SCR 2>&1");
  EXPECT_EQ(check.code, 2);
  EXPECT_NE(check.output.find("vpslides does not start on this machine: Insufficient memory"), std::string::npos)
      << check.output;
  // Without the PCjr modes the same memory holds the show.
  const CommandRun plain = runCommand(at + "./lumiscope check" + machine + "DEMOCGA.SCR 2>&1");
  EXPECT_EQ(plain.output.find("Insufficient memory"), std::string::npos) << plain.output;
  // Either 0 or 1 will do here: the script may have lines this machine skips, as long as the show
  // starts.
  EXPECT_NE(plain.code, 2) << plain.output;
}

// "#J" allows the PCjr modes; "/V" once counted as a second script.
TEST(CheckErrors, DosOptionsReachTheShowWhereverTheyStand) {
  const fs::path dir = checkDir();
  // The temporary stream closes at the end of this statement, so the script is complete before the
  // commands run.
  std::ofstream(dir / "PCJR.SCR", std::ios::binary) << "FPLASMA.GIF\r\nMQ\r\n";
  const std::string check = "cd '" + dir.string() + "' && '" + (kApps / "lumiscope").string() + "' check --machine=vga ";
  const CommandRun plain = runCommand(check + "PCJR.SCR 2>&1");
  EXPECT_EQ(plain.code, 1) << plain.output;
  EXPECT_NE(plain.output.find("does not show mode Q"), std::string::npos) << plain.output;
  const CommandRun options = runCommand(check + "/V PCJR.SCR '#J' 2>&1");
  EXPECT_EQ(options.code, 0) << options.output;
}

// The show refuses a mode letter, with its error tone, on exactly the lines check names:
// every letter, on each machine and for each kind of picture.
TEST(CheckAgreesWithTheShow, OnEveryModeLetter) {
  constexpr uint32_t kBuzzHz = 50;  // the error tone
  const fs::path dir = checkDir();
  std::string letters;
  // The order fixes the numbering used below: letters[i] stands on script line i + 2, after the F
  // line.
  for (char c = '0'; c <= '9'; ++c) letters += c;
  for (char c = 'A'; c <= 'Z'; ++c) letters += c;
  struct Machine {
    const char* profile;
    const char* dos;  // a DOS option, or ""
  };
  for (const Machine m : {Machine{"cga", ""}, Machine{"herc", ""}, Machine{"mcga", ""}, Machine{"pcjr", ""},
                          Machine{"pcjr", "#J"}, Machine{"ega", ""}, Machine{"vga", ""}}) {
    for (const std::string picture : {"PLASMA.GIF", "MAP.GIF", "PLANET.RLE", "MOON.MAC"}) {
      SCOPED_TRACE(std::string(m.profile) + " " + m.dos + " " + picture);
      {
        std::ofstream out(dir / "LETTERS.SCR", std::ios::binary);
        out << "F" << picture << "\r\n";
        for (const char c : letters) out << "M" << c << "\r\n";
      }
      const CommandRun r = runCommand("cd " + quote(dir.string()) + " && " + quote((kApps / "lumiscope").string()) +
                                      " check --machine=" + m.profile + (*m.dos != 0 ? " " + quote(m.dos) : "") +
                                      " LETTERS.SCR 2>&1");
      std::string named;  // the letters of the lines check names
      std::istringstream lines(r.output);
      for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.rfind("LETTERS.SCR:", 0), 0u) << line;
        const size_t number = std::stoul(line.substr(12));
        ASSERT_TRUE(number >= 2 && number < letters.size() + 2) << line;
        named += letters[number - 2];
      }

      // The same profile, DOS option and program as in the command above, so that both answers
      // concern one machine.
      pc::MachineConfig config;
      config.profile = m.profile;
      if (*m.dos != 0) config.args = {m.dos};
      config.programHostPath = (kApps / "vpslides").string();
      config.clock = pc::ClockKind::Virtual;
      std::string toned;  // the letters the show answers with the error tone
      const lumiscope::ShowFacts facts = lumiscope::startShow(config, [&](slides::SlideShow& s) {
        // Counts the error tones logged so far; the log grows as the show runs, so only a rise
        // between two calls says anything about one line.
        const auto buzzes = [&s] {
          const auto& log = s.pc.speaker().log();
          return std::count_if(log.begin(), log.end(), [](const pc::Tone& t) { return t.hz == kBuzzHz; });
        };
        s.show.output.soundsOn = true;  // the show gives its tones only when they are on
        slides::ObeyLine(s, "F" + s.pc.dos().dosPath((dir / picture).string()));
        for (const char c : letters) {
          const auto before = buzzes();
          slides::ObeyLine(s, std::string("M") + c);
          // A letter is added once however many error tones it caused.
          if (buzzes() > before) toned += c;
        }
        slides::ClosePicture(s);
      });
      // Checked first, so that a show that did not start fails with its own message and not as a
      // difference in letters.
      ASSERT_TRUE(facts.started) << facts.startMessage;
      // The strings compare in order too, so check must report its lines in ascending order, one
      // report for each.
      EXPECT_EQ(named, toned) << r.output;
    }
  }
}

}  // namespace
}  // namespace lumi::testing
