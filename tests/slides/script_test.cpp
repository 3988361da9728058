// The script interpreter end to end: pauses measured in machine time, keys that stop
// the show after the current command, W and its answers, the endless restart with its
// echo on a dual screen, a script changed during the show, long lines, picture files and
// an unreadable script.
#include <unistd.h>

#include <functional>

#include "slides/script.h"
#include "slides_fixture.h"

namespace lumi::slides::testing {
namespace {

constexpr uint64_t kMs = 1'000'000;

using ScriptTest = SlidesTest;

// Machine time a script needs beyond the same script with a comment in place of line 1.
class PauseTest : public SlidesTest {
 protected:
  int64_t extraMs(const std::string& firstLine) {
    writeScript("; nothing\nQ\n");
    const RunResult base = run(config());
    writeScript(firstLine + "\nQ\n");
    const RunResult r = run(config());
    EXPECT_EQ(r.code, 0);
    return (static_cast<int64_t>(r.endNs) - static_cast<int64_t>(base.endNs)) / static_cast<int64_t>(kMs);
  }
};

TEST_F(PauseTest, Table) {
  struct Case {
    const char* line;  // first script line
    int64_t ms;        // pause it makes
  };
  const Case cases[] = {
      {"D 5", 5000},        {"D5", 5000},          {"d 1", 1000},     {"D 30", 30000},
      {"D $A", 10000},      {"D         5", 5000},  // ten characters after the letter
      {"D          5", 0},  // the digit is the eleventh
      {"D 0", 0},           {"D 31", 0},           {"D -5", 0},       {"D 5x", 0},
      {"D 5 ", 0},          {"D", 0},              {"X 5", 0},        {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(extraMs(c.line), c.ms) << '"' << c.line << '"';
}

TEST_F(ScriptTest, KeyDuringAPauseEndsTheShowWhenThePauseIsOver) {
  writeScript("D 10\nQ\n");
  const RunResult base = run(config());
  writeScript("D 10\nD 10\nD 10\n");
  pc::MachineConfig c = config();
  keys(c, "wait:4000 \"x\"");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_NEAR(static_cast<double>(r.endNs), static_cast<double>(base.endNs), 5.0 * kMs);
  EXPECT_NE(RunResult::line(r.last(), 1).find("L u m i s c o p e"), std::string::npos);
}

TEST_F(ScriptTest, WaitAnsweredByEscCtrlCOrPgDnEndsTheShow) {
  struct Case {
    const char* keys;  // the answer to W
    bool ends;         // the show ends at once
  };
  const Case cases[] = {
      {"Esc", true},  {"Ctrl-C", true}, {"PgDn", true},
      {"\"x\"", false}, {"Enter", false},
      {"\"xy\"", false},  // keys typed ahead of the first are dropped
  };
  writeScript("W\nD 5\nQ\n");
  for (const Case& k : cases) {
    pc::MachineConfig c = config();
    keys(c, std::string("wait:3000 ") + k.keys);
    const RunResult r = run(c);
    EXPECT_EQ(r.code, 0);
    const bool paused = r.endNs >= 8000 * kMs;
    EXPECT_EQ(paused, !k.ends) << k.keys;
  }
}

TEST_F(ScriptTest, EmptyScriptRestartsUntilAKey) {
  writeScript("");
  pc::MachineConfig c = config();
  keys(c, "wait:5000 \"x\"");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_GE(r.endNs, 5000 * kMs);
  EXPECT_LT(r.endNs, 5500 * kMs);
}

TEST_F(ScriptTest, DualScreenEchoesEveryLineAndTheRestart) {
  writeScript("; first line\r\nW\r\n");
  pc::MachineConfig c = config("mda+vga");
  keys(c, "wait:3000 \"x\" wait:3000 Esc");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  const std::string name = dosName(work() / "VUPIXS.SCR");
  const std::string restart = ">>> Script re-start: " + name + " <<<";
  auto padded = [](const std::string& s) { return s + std::string(80 - s.size(), ' '); };
  // The mono screen while the second W waits.
  const auto it = std::find_if(r.texts.begin(), r.texts.end(), [&](const std::string& t) {
    return t.find(restart) != std::string::npos;
  });
  ASSERT_NE(it, r.texts.end());
  const std::string& t = *it;
  EXPECT_EQ(RunResult::line(t, 4), padded("Reading script file " + name + " . . ."));
  EXPECT_EQ(RunResult::line(t, 5), padded("; first line"));
  EXPECT_EQ(RunResult::line(t, 6), padded("W"));
  EXPECT_EQ(RunResult::line(t, 7), padded(""));
  EXPECT_EQ(RunResult::line(t, 8), padded(restart));
  EXPECT_EQ(RunResult::line(t, 9), padded(""));
  EXPECT_EQ(RunResult::line(t, 10), padded("; first line"));
  EXPECT_EQ(RunResult::line(t, 11), padded("W"));
  // The end redraws the title screen on the mono screen.
  EXPECT_NE(RunResult::line(r.last(), 1).find("L u m i s c o p e"), std::string::npos);
  EXPECT_EQ(RunResult::line(r.last(), 5), padded(""));
}

TEST_F(ScriptTest, EchoWindowScrolls) {
  std::string script;
  for (int i = 1; i <= 30; ++i) script += "; line " + std::to_string(i) + "\n";
  writeScript(script + "W\n");
  pc::MachineConfig c = config("mda+vga");
  keys(c, "wait:3000 Esc");
  const RunResult r = run(c);
  ASSERT_GE(r.texts.size(), 2u);
  const std::string& t = r.texts[r.texts.size() - 2];
  // The band stays; rows 5 to 24 hold the last 20 lines, the cursor's row 25 is empty.
  EXPECT_NE(RunResult::line(t, 1).find("L u m i s c o p e"), std::string::npos);
  EXPECT_EQ(RunResult::line(t, 5).substr(0, 10), "; line 12 ");
  EXPECT_EQ(RunResult::line(t, 24).substr(0, 2), "W ");
  EXPECT_EQ(RunResult::line(t, 25), std::string(80, ' '));
}

// At its end the script is opened again, not rewound: a script that another program
// replaced or rewrote during the show is read as it is now, and one deleted ends the
// show with the run-time error report.
TEST_F(ScriptTest, AtItsEndTheScriptIsOpenedAgainAsItIsNow) {
  const fs::path script = work() / "VUPIXS.SCR";
  struct Case {
    const char* how;
    std::function<void()> change;  // done 4 s into the show
    int code;                      // exit code
    const char* out;               // standard output
  };
  const Case cases[] = {
      {"replaced", [&] { write(work() / "NEW.SCR", "Q\n"); fs::rename(work() / "NEW.SCR", script); }, 0, ""},
      {"rewritten in place", [&] { write(script, "Q\n"); }, 0, ""},
      {"deleted", [&] { fs::remove(script); }, 2, "Runtime error 2 at 0000:0000.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    writeScript("D 1\n");
    atMs(4000, c.change);
    const RunResult r = run(config());
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_LT(r.endNs, 6000 * kMs);
    // A normal end clears the screen below the band; the error report leaves it as it was.
    EXPECT_EQ(RunResult::line(r.last(), 4).starts_with("Reading script file "), c.code != 0);
  }
}

TEST_F(ScriptTest, LongLinesAreCutAndTheirRestSkipped) {
  writeScript(";" + std::string(254, 'x') + "D 5\nQ\n");
  const RunResult cut = run(config());
  writeScript(";\nQ\n");
  const RunResult base = run(config());
  EXPECT_EQ(cut.endNs, base.endNs);
}

TEST_F(ScriptTest, CtrlZEndsTheText) {
  writeScript("W\n\x1A" "D 5\n");
  pc::MachineConfig c = config();
  // x answers the W; the text has ended at the Ctrl-Z, so the script starts over.
  keys(c, "wait:3000 \"x\" wait:1000 Esc");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_LT(r.endNs, 5000 * kMs);
}

TEST_F(ScriptTest, PictureFilesAreOpenedReadOnlyAndClosed) {
  write(work() / "PIC.GIF", "GIF89a");
  fs::permissions(work() / "PIC.GIF", fs::perms::owner_read | fs::perms::group_read);
  // The name follows the letter at once.
  writeScript("FPIC.GIF\nQ\n");
  run(config());
  const int devices = machine().dos().openHandles();
  EXPECT_EQ(show().video.paletteFileName, "PIC.VPX");
  EXPECT_EQ(show().show.imageKind, decode::ImageKind::Gif);  // opened although read-only
  EXPECT_FALSE(show().show.pictureOpen);  // and closed at the end of the show
  // F alone closes the picture; a missing file is silent.
  writeScript("FPIC.GIF\nF\nFMISSING.GIF\nQ\n");
  run(config());
  EXPECT_EQ(show().video.paletteFileName, "MISSING.VPX");
  EXPECT_EQ(show().show.imageKind, decode::ImageKind::None);
  EXPECT_EQ(machine().dos().openHandles(), devices);
  // A blank after the letter is part of the name.
  writeScript("F PIC.GIF\nQ\n");
  run(config());
  EXPECT_EQ(show().video.paletteFileName, " PIC.VPX");
  EXPECT_EQ(show().show.imageKind, decode::ImageKind::None);
}

TEST(PaletteFileNameTest, Table) {
  struct Case {
    const char* picture;  // name given with F
    const char* palette;  // palette file name
  };
  const Case cases[] = {
      {"PIC.GIF", "PIC.VPX"},           {"PIC", "PIC.VPX"},
      {"C:\\PICS\\PIC.GIF", "C:\\PICS\\PIC.VPX"}, {"C:\\PI.CS\\PIC", "C:\\PI.CS\\PIC.VPX"},
      {"A:PIC.X.GIF", "A:PIC.X.VPX"},   {"", ".VPX"},
      {"..\\PIC", "..\\PIC.VPX"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakePaletteFileName(c.picture), c.palette) << c.picture;
  EXPECT_EQ(MakePaletteFileName(std::string(78, 'N')).size(), 78u);
}

TEST_F(ScriptTest, ScriptThatCannotBeReadEndsWithTheRuntimeErrorReport) {
  // The kernel lets this file open but refuses to read its first page.
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  fs::create_symlink("/proc/self/mem", work() / "BAD.SCR");
  pc::MachineConfig c = config();
  c.args = {"BAD"};
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(r.out, "Runtime error 100 at 0000:0000.\n");
  EXPECT_TRUE(r.tones.empty());
}

}  // namespace
}  // namespace lumi::slides::testing
