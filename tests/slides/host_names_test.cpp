// The built programs run as a Linux user runs them: from directories deeper than MS-DOS
// allows, with Linux paths and long names on the command line, the driver and the
// settings file in a deep program directory. What a name played is told by its
// pictures: the same script named the DOS way is the oracle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAppDir = fs::path(LUMI_BINARY_DIR) / "src" / "app";

// Seven levels whose short names alone pass the 63 characters of a DOS directory.
const fs::path kDeep =
    "first-level/second-level/third-level/fourth-level/fifth-level/sixth-level/seventh-level";

using lumi::testing::readFile;
using lumi::testing::runCommand;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void writeScript(const fs::path& p, const std::string& picture, const std::string& mode) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "F" << picture << "\r\nM" << mode << "\r\nW\r\n";
}

struct Show {
  int code = -1;
  std::string output;                 // standard output and error
  std::string firstScreen;            // the text of the first snapshot
  std::string firstPng;               // and its picture, in the text colours
  std::vector<std::string> pictures;  // the graphics snapshots, PNG bytes, in order
};

class HostNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A short name of its own, so that the absolute DOS forms stay on C:.
    dir_ = fs::temp_directory_path() / ("h" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / kDeep);
    for (const char* pic : {"PLASMA.GIF", "SHAPES.GIF", "SKYLINE.GIF", "TILES.GIF"}) {
      fs::copy_file(kAppDir / pic, dir_ / pic);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // vpslides (from `program`) in `cwd` with the words given, until Esc after 3 seconds.
  Show play(const fs::path& cwd, const std::string& words,
            const fs::path& program = kAppDir / "vpslides", const std::string& env = "") {
    const fs::path shots = dir_ / "shots";
    fs::remove_all(shots);
    const auto r = runCommand("cd " + quoted(cwd) + " && " + env + " " + quoted(program) +
                              " --display=png:" + quoted(shots) +
                              " --time=2026-03-04T13:30:00 --keys='wait:3000 Esc' " + words +
                              " 2>&1");
    Show s{r.code, r.output, readFile(shots / "0001.txt"), readFile(shots / "0001.png"), {}};
    std::vector<fs::path> pngs;
    for (const auto& e : fs::directory_iterator(shots)) {
      const bool text = fs::exists(fs::path(e.path()).replace_extension(".txt"));
      if (e.path().extension() == ".png" && !text) pngs.push_back(e.path());
    }
    std::sort(pngs.begin(), pngs.end());
    for (const fs::path& p : pngs) s.pictures.push_back(readFile(p));
    return s;
  }

  fs::path dir_;
};

// The line the title screen names the script on.
std::string scriptLine(const Show& s) {
  std::istringstream in(s.firstScreen);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("script file") != std::string::npos) return line;
  }
  return "";
}

TEST_F(HostNamesTest, PlaysAShowFromADirectoryDeeperThanDosAllows) {
  const fs::path deep = dir_ / kDeep;
  fs::copy_file(kAppDir / "PLASMA.GIF", deep / "PLASMA.GIF");
  writeScript(deep / "VUPIXS.SCR", "PLASMA.GIF", "8");
  writeScript(dir_ / "VUPIXS.SCR", "PLASMA.GIF", "8");
  const Show flat = play(dir_, "");
  ASSERT_EQ(flat.code, 0) << flat.output;
  ASSERT_EQ(flat.pictures.size(), 1u);

  const Show inDeep = play(deep, "");
  EXPECT_EQ(inDeep.code, 0) << inDeep.output;
  EXPECT_NE(scriptLine(inDeep).find("Reading script file D:\\VUPIXS.SCR"), std::string::npos)
      << inDeep.firstScreen;
  EXPECT_EQ(inDeep.pictures, flat.pictures);
}

TEST_F(HostNamesTest, CommandLinesPlayTheScriptTheyName) {
  writeScript(dir_ / "shows/holiday.scr", "PLASMA.GIF", "8");
  writeScript(dir_ / "pics/show.scr", "SHAPES.GIF", "9");
  writeScript(dir_ / "pics/shows/my.scr", "SKYLINE.GIF", "7");
  writeScript(dir_ / "longername.scr", "TILES.GIF", "8");
  const Show holiday = play(dir_, "'SHOWS\\HOLIDAY.SCR'");
  const Show show = play(dir_, "'PICS\\SHOW.SCR'");
  const Show my = play(dir_, "'PICS\\SHOWS\\MY.SCR'");
  for (const Show* s : {&holiday, &show, &my}) {
    ASSERT_EQ(s->code, 0) << s->output;
    ASSERT_FALSE(s->pictures.empty()) << s->firstScreen;
  }
  ASSERT_NE(my.pictures, show.pictures);

  const struct {
    std::string words;
    const Show* same;
    std::string named;  // how the title screen names the script
  } cases[] = {
      {"shows/holiday.scr", &holiday, "SHOWS\\HOLIDAY.SCR"},
      {"./shows/holiday.scr", &holiday, "SHOWS\\HOLIDAY.SCR"},
      {quoted(dir_ / "shows/holiday.scr"), &holiday, "\\SHOWS\\HOLIDAY.SCR"},
      {"pics/shows/my.scr", &my, "PICS\\SHOWS\\MY.SCR"},
      {"pics/show.scr", &show, "PICS\\SHOW.SCR"},
      {"'#MS' pics/shows/my.scr /A", &my, "PICS\\SHOWS\\MY.SCR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const Show s = play(dir_, c.words);
    EXPECT_EQ(s.code, 0) << s.output;
    EXPECT_EQ(s.pictures, c.same->pictures);
    const std::string line = scriptLine(s);
    EXPECT_NE(line.find(c.named + " . . ."), std::string::npos) << line;
    EXPECT_EQ(line.find('/'), std::string::npos) << line;
  }

  // A long name in the directory that holds it plays; its alias is what the program keeps.
  const Show longer = play(dir_, "longername.scr");
  EXPECT_EQ(longer.code, 0) << longer.output;
  EXPECT_NE(scriptLine(longer).find("LONGER~1.SCR"), std::string::npos) << longer.firstScreen;
  EXPECT_FALSE(longer.pictures.empty());
  EXPECT_EQ(longer.pictures, play(dir_, "LONGER~1.SCR").pictures);
}

TEST_F(HostNamesTest, BadNamesGetTheProgramsOwnNotFound) {
  writeScript(dir_ / "VUPIXS.SCR", "PLASMA.GIF", "8");
  writeScript(dir_ / "pics/show.scr", "PLASMA.GIF", "8");
  for (const std::string& words :
       {std::string("'sh*w.scr'"), std::string("'missing/x.scr'"), std::string("'bad?name.scr'"),
        std::string("pics/shows/missing-long-name.scr"), quoted(dir_ / "pics/missing.scr")}) {
    SCOPED_TRACE(words);
    const Show s = play(dir_, words);
    EXPECT_EQ(s.code, 2) << s.output;
    EXPECT_NE(s.firstScreen.find("Script File not found!"), std::string::npos) << s.firstScreen;
    EXPECT_TRUE(s.pictures.empty());
  }
  // A picture name DOS cannot hold, in a script: the program's own message, no crash.
  writeScript(dir_ / "star.scr", "PLA*MA.GIF", "8");
  const Show star = play(dir_, "STAR.SCR");
  EXPECT_EQ(star.code, 0) << star.output;
  EXPECT_TRUE(star.pictures.empty());
  // A host option written with one dash: a hint, and the run goes on as before.
  const Show dash = play(dir_, "-machine=cga");
  EXPECT_NE(dash.output.find("did you mean --machine=cga?"), std::string::npos) << dash.output;
  EXPECT_NE(dash.firstScreen.find("parameter error"), std::string::npos) << dash.firstScreen;
}

TEST_F(HostNamesTest, DriverAndSettingsBesideAProgramInADeepDirectory) {
  const fs::path bin = dir_ / kDeep / "bin";
  fs::create_directories(bin);
  for (const char* file : {"vpslides", "vpsetup", "VIDEO.DRV"}) {
    fs::copy_file(kAppDir / file, bin / file);
  }
  // Driver mode S: accepted only when the driver beside the program is loaded.
  writeScript(dir_ / "VUPIXS.SCR", "PLASMA.GIF", "S");
  const Show shipped = play(kAppDir, quoted(dir_ / "VUPIXS.SCR"));
  ASSERT_EQ(shipped.code, 0) << shipped.output;
  ASSERT_EQ(shipped.pictures.size(), 1u) << shipped.firstScreen;
  const Show before = play(dir_, "", bin / "vpslides");
  EXPECT_EQ(before.code, 0) << before.output;
  EXPECT_EQ(before.pictures, shipped.pictures);

  // vpsetup run from the deep directory saves beside itself, where vpslides finds it.
  const std::string keys =
      "wait:300 \"1\" Enter Enter Enter \"0\" Enter Enter Enter Enter Enter Enter"
      " wait:300 \"c\" Enter \"2\" Enter Enter \"j\" Enter \"s\" Enter"
      " Ctrl-Y \"64\" Enter \"*.RLE\" Enter Enter Backspace \"y\" Enter"
      " \"C:\\\\TEMP\" Enter Enter wait:300";
  const auto setup = runCommand("cd " + quoted(bin) + " && ./vpsetup --display=none --keys='" +
                                keys + "' 2>&1");
  ASSERT_EQ(setup.code, 0) << setup.output;
  ASSERT_TRUE(fs::exists(bin / "VUPIX.CFG"));
  EXPECT_FALSE(fs::exists(dir_ / "VUPIX.CFG"));
  // Its buffer size and text colours are on vpslides' title screen now.
  const Show after = play(dir_, "", bin / "vpslides");
  EXPECT_EQ(after.code, 0) << after.output;
  EXPECT_NE(before.firstScreen.find("=640x755"), std::string::npos) << before.firstScreen;
  EXPECT_NE(after.firstScreen.find("=640x741"), std::string::npos) << after.firstScreen;
  EXPECT_NE(after.firstPng, before.firstPng);

  // A program elsewhere finds the same file through TALMO naming the deep directory.
  fs::create_directories(dir_ / "other");
  fs::copy_file(kAppDir / "vpslides", dir_ / "other" / "vpslides");
  const Show shared = play(dir_, "", dir_ / "other" / "vpslides", "TALMO=" + quoted(bin));
  EXPECT_EQ(shared.code, 0) << shared.output;
  EXPECT_EQ(shared.firstPng, after.firstPng);
}

TEST_F(HostNamesTest, HelpSaysTheRules) {
  for (const char* program : {"vpslides", "vpsetup"}) {
    const auto help = runCommand(quoted(kAppDir / program) + " --help");
    EXPECT_EQ(help.code, 0);
    for (const char* words : {"Linux path", "LONGER~1.SCR", "drive of its own", "/A, /G, /T"}) {
      EXPECT_NE(help.output.find(words), std::string::npos) << program << ": " << words;
    }
  }
}

}  // namespace
