// The assembled machine seen from a program: text through the console lands in video
// memory and in snapshots at each adapter's native size, scripted keys arrive, the run
// time ends programs with the right codes and runs exit procedures every time.
#include "pc/machine/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/null_display.h"
#include "host/png_display.h"

namespace lumi::pc {
namespace {

namespace fs = std::filesystem;

MachineConfig baseConfig(const std::string& profile) {
  MachineConfig c;
  c.profile = profile;
  c.start = DateTime{2026, 12, 16, 10, 30, 0, 0, 3};
  c.timeLimitSec = 5;
  return c;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path freshDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("lumi_machine_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// Reads width and height from a PNG header.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
  const std::string data = readFile(p);
  if (data.size() < 24) return {0, 0};
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at]) << 24 | static_cast<uint8_t>(data[at + 1]) << 16 |
                                 static_cast<uint8_t>(data[at + 2]) << 8 | static_cast<uint8_t>(data[at + 3]));
  };
  return {be32(16), be32(20)};
}

struct ProfileCase {
  const char* profile;  // machine
  uint32_t width;       // text screen in pixels
  uint32_t height;
  uint32_t segment;     // text video memory
};

class ConsoleOnProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ConsoleOnProfile, TextReachesVideoMemoryAndSnapshots) {
  const ProfileCase& pc = GetParam();
  const fs::path dir = freshDir(pc.profile);
  {
    host::PngDisplay display(dir.string());
    std::ostringstream out;
    Machine m(baseConfig(pc.profile), display, out);
    const int code = runProgram(m, [](Machine& mm) {
      mm.console().clrScr();
      mm.console().gotoXY(3, 2);
      mm.console().write("Hello \xC4\xC4 PC");
      mm.console().delay(500);
    }, out);
    EXPECT_EQ(code, 0);
    // "H" at row 1 (0-based), column 2.
    EXPECT_EQ(m.bus().read8((pc.segment << 4) + (1 * 80 + 2) * 2), 'H');
  }
  ASSERT_TRUE(fs::exists(dir / "0001.png"));
  EXPECT_EQ(pngSize(dir / "0001.png"), std::make_pair(pc.width, pc.height));
  const std::string text = readFile(dir / "0001.txt");
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("  Hello \u2500\u2500 PC", 0), 0u) << line;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ConsoleOnProfile,
                         ::testing::Values(ProfileCase{"vga", 720, 400, 0xB800},
                                           ProfileCase{"cga", 640, 200, 0xB800},
                                           ProfileCase{"mda", 720, 350, 0xB000},
                                           ProfileCase{"ega", 640, 350, 0xB800},
                                           ProfileCase{"mcga", 640, 400, 0xB800},
                                           ProfileCase{"herc", 720, 350, 0xB000}),
                         [](const auto& param) { return std::string(param.param.profile); });

TEST(ConsoleWindow, WrapsAndScrollsInsideTheWindow) {
  host::NullDisplay display;
  std::ostringstream out;
  Machine m(baseConfig("vga"), display, out);
  Console& con = m.console();
  con.setAttr(0x1F);
  con.clrScr();
  con.window(11, 5, 20, 6);  // 10 columns, 2 rows
  con.write("0123456789abcdefghijKLM");
  // The first row scrolled away; "abcdefghij" is now on row 5, "KLM" on row 6.
  auto cell = [&](int col, int row) { return m.bus().read8(0xB8000 + static_cast<uint32_t>((row * 80 + col) * 2)); };
  EXPECT_EQ(cell(10, 4), 'a');
  EXPECT_EQ(cell(10, 5), 'K');
  EXPECT_EQ(cell(13, 5), ' ');
  EXPECT_EQ(cell(9, 4), ' ');  // nothing outside the window
  EXPECT_EQ(con.whereX(), 4);
  EXPECT_EQ(con.whereY(), 2);
  // The hardware cursor follows, through the BIOS data area.
  EXPECT_EQ(m.bus().bda16(bda::kCursorPos), (5 << 8) | 13);
}

TEST(RunTime, HaltRuntimeErrorAndExitProceduresInOrder) {
  host::NullDisplay display;
  std::ostringstream out;
  Machine m(baseConfig("vga"), display, out);
  std::string order;
  const int code = runProgram(m, [&](Machine& mm) {
    mm.addExitProc([&] { order += "first;"; });
    mm.addExitProc([&] { order += "second;"; });
    mm.runtimeError(101);
  }, out);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(order, "second;first;");
  EXPECT_EQ(out.str(), "Runtime error 101 at 0000:0000.\n");

  Machine m2(baseConfig("vga"), display, out);
  EXPECT_EQ(runProgram(m2, [](Machine& mm) { mm.halt(2); }, out), 2);
}

TEST(RunTime, EveryExitProcedureRunsToItsEndAfterTheTimeLimit) {
  host::NullDisplay display;
  std::ostringstream out, diag;
  MachineConfig c = baseConfig("vga");
  c.timeLimitSec = 1;
  Machine m(c, display, out);
  std::string order;
  const int code = runProgram(m, [&](Machine& mm) {
    // Each procedure lets machine time pass beyond the limit before it finishes.
    for (const char* name : {"first;", "second;", "third;"}) {
      mm.addExitProc([&mm, &order, name] {
        mm.clock().wait(2 * kNsPerSec);
        order += name;
      });
    }
    for (;;) mm.keyboard().peekKey();
  }, diag);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(order, "third;second;first;");
}

TEST(Keys, ScriptedKeysArriveAtTheirTimesAndTheTimeLimitEndsTheRun) {
  host::NullDisplay display;
  std::ostringstream out, diag;
  MachineConfig c = baseConfig("vga");
  c.keys = parseKeyScript("wait:2000 \"A\" Esc");
  Machine m(c, display, out);
  uint64_t gotA = 0;
  uint16_t second = 0;
  int code = runProgram(m, [&](Machine& mm) {
    const uint16_t k = mm.keyboard().readKey();
    gotA = mm.clock().now();
    EXPECT_EQ(k & 0xFF, 'A');
    second = mm.keyboard().readKey();
    for (;;) mm.keyboard().peekKey();  // waits for a key that never comes
  }, diag);
  EXPECT_EQ(code, 3);
  EXPECT_GE(gotA, 2000 * kNsPerMs);
  EXPECT_LT(gotA, 2100 * kNsPerMs);
  EXPECT_EQ(second, 0x011B);
  EXPECT_NE(diag.str().find("time limit"), std::string::npos);
}

// A front end that could give keys but has none: it is asked at every poll.
class SilentKeys : public host::Display {
 public:
  void tick(uint64_t, const host::FrameSource&) override {}
  void finish(uint64_t, const host::FrameSource&, int) override {}
  bool givesKeys() const override { return true; }
  bool pollKey(host::HostKey&) override {
    ++asked;
    return false;
  }
  int asked = 0;
};

// Without front-end keys or a script the BIOS answers empty polls itself; what a program
// sees must not change: a millisecond per empty poll, a key as soon as it is in the buffer.
TEST(Keys, AnEmptyPollCostsAMillisecondWhetherOrNotAnythingCouldArrive) {
  host::NullDisplay none;
  SilentKeys silent;
  for (host::Display* display : {static_cast<host::Display*>(&none), static_cast<host::Display*>(&silent)}) {
    std::ostringstream out;
    Machine m(baseConfig("vga"), *display, out);
    const uint64_t start = m.clock().now();
    for (int i = 0; i < 250; ++i) EXPECT_EQ(m.keyboard().peekKey(), std::nullopt);
    EXPECT_EQ(m.clock().now() - start, 250 * kNsPerMs);
    m.keyboard().press(0x1C, 0x0D);
    EXPECT_EQ(m.keyboard().peekKey(), 0x1C0D);
    EXPECT_EQ(m.clock().now() - start, 250 * kNsPerMs);
  }
  EXPECT_EQ(silent.asked, 251);
}

TEST(Sound, ToneLogRecordsConsoleTones) {
  const fs::path dir = freshDir("sound");
  fs::create_directories(dir);
  host::NullDisplay display;
  std::ostringstream out;
  MachineConfig c = baseConfig("vga");
  c.soundLogPath = (dir / "tones.log").string();
  Machine m(c, display, out);
  runProgram(m, [](Machine& mm) {
    mm.console().delay(10);
    mm.console().sound(1044);
    mm.console().delay(150);
    mm.console().noSound();
  }, out);
  const std::string log = readFile(dir / "tones.log");
  // The tone starts after the 10 ms delay (and the few microseconds power-on took).
  EXPECT_NE(log.find("\n10.0"), std::string::npos) << log;
  EXPECT_NE(log.find(" 1044 150.000\n"), std::string::npos) << log;
  fs::remove_all(dir);
}

TEST(Machines, TwoMachinesInOneProcessKeepTheirOwnState) {
  host::NullDisplay display;
  std::ostringstream out;
  Machine a(baseConfig("cga"), display, out);
  Machine b(baseConfig("mda"), display, out);
  a.bus().write8(0xB8000, 'a');
  b.bus().write8(0xB0000, 'b');
  EXPECT_EQ(a.bus().read8(0xB8000), 'a');
  EXPECT_EQ(b.bus().read8(0xB0000), 'b');
  EXPECT_EQ(a.bus().read8(0xB0000), 0xFF);  // no mono card in a CGA machine
}

}  // namespace
}  // namespace lumi::pc
