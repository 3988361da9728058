// vpslides from start to end: the title screen, the memory plan and its line, the
// adapter classes and the seven start-up errors, each as the user sees it on screen,
// in the tone log and in the exit code.
#include "slides_fixture.h"

namespace lumi::slides::testing {
namespace {

constexpr uint32_t kBuzzHz = 50;

using StartupTest = SlidesTest;

TEST_F(StartupTest, NormalEndLeavesTheWholeTitleScreen) {
  writeScript("W\n");
  pc::MachineConfig c = config();
  keys(c, "wait:3000 Esc");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  const std::string& t = r.last();
  // Wednesday 2026-03-04 13:30, redrawn after the Esc at 3 s.
  EXPECT_EQ(RunResult::line(t, 1),
            " 03-04-2026                    L u m i s c o p e                      Wednesday ");
  EXPECT_EQ(RunResult::line(t, 2).substr(0, 12), " 01:30:03pm ");
  EXPECT_EQ(RunResult::line(t, 2).substr(28, 23), "Slide Show Version 8.21");
  EXPECT_EQ(RunResult::line(t, 2).substr(65), "483840=640x756 ");
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "\u2550";  // CP437 205
  EXPECT_EQ(RunResult::line(t, 3), rule);
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(RunResult::line(t, row), std::string(80, ' '));
  // Band in entry 1 (11 on 1), its texts in entry 2 (15 on 1), the rest in entry 0.
  EXPECT_EQ(attrAt(0, 1), 0x1F);
  EXPECT_EQ(attrAt(0, 0), 0x1B);
  EXPECT_EQ(attrAt(1, 65), 0x1B);
  EXPECT_EQ(attrAt(2, 40), 0x1B);
  EXPECT_EQ(attrAt(10, 10), 0x07);
  EXPECT_TRUE(r.tones.empty());
  // The script's name is shown while the show runs.
  EXPECT_TRUE(r.anyTextHas("Reading script file " + dosName(work() / "VUPIXS.SCR") + " . . ."));
}

TEST_F(StartupTest, MemoryLineCountsTheRowsTaken) {
  writeScript("Q\n");
  pc::MachineConfig c = config();
  c.memoryKb = 505;
  const RunResult r = run(c);
  EXPECT_EQ(RunResult::line(r.last(), 2).substr(65), "476160=640x744 ");
  EXPECT_EQ(show().decode.mem.pictureRows, 744);
  EXPECT_EQ(show().decode.mem.pictureBuffer.linear() % 16, 0u);
  EXPECT_EQ(show().decode.mem.readBlock.linear() % 16, 0u);
  // The rows follow one another to the end of what was taken.
  EXPECT_EQ(show().decode.mem.pictureBuffer.linear() + 744u * 640u, machine().heap().nextFree());
  // Capacity in the read block's header, RowOutput behind the code tables.
  EXPECT_EQ(machine().bus().read16(show().decode.mem.readBlock.linear() + 10), 25600);
  EXPECT_EQ(show().decode.mem.rowOutput.linear(), show().decode.mem.readBlock.linear() + 16 + 25600 + 12288);
}

TEST_F(StartupTest, StoreOfOneBlockWhenLittleIsLeft) {
  writeScript("Q\n");
  pc::MachineConfig c = config();
  // 104 KB less the 25 KB read block leaves 66576 bytes: 64512 + 2064.
  c.memoryKb = 104;
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(show().decode.mem.pictureRows, 103);
  c.memoryKb = 102;  // 64528 bytes after the read block: under 640 left over
  const RunResult r2 = run(c);
  EXPECT_EQ(r2.code, 0);
  EXPECT_EQ(show().decode.mem.pictureRows, 100);
  EXPECT_EQ(RunResult::line(r2.last(), 2).substr(65, 13), "64512=640x100");
}

TEST_F(StartupTest, PcjrModesKeepTheTop32KbFree) {
  writeScript("Q\n");
  pc::MachineConfig c = config();
  c.args = {"#J"};
  run(c);
  EXPECT_EQ(machine().heap().top(), pc::kHeapTop - 0x8000);
  EXPECT_EQ(show().decode.mem.pictureRows, 704);
}

struct StartErrorCase {
  const char* profile;    // machine
  const char* memoryArg;  // extra DOS option or ""
  uint32_t memoryKb;      // heap
  bool script;            // the script exists
  const char* message;    // expected text
  bool belowTitle;        // shown under the title band
};

class StartErrorTest : public SlidesTest, public ::testing::WithParamInterface<StartErrorCase> {};

TEST_P(StartErrorTest, MessageBuzzAndExitCode2) {
  const StartErrorCase& p = GetParam();
  if (p.script) writeScript("Q\n");
  pc::MachineConfig c = config(p.profile);
  c.memoryKb = p.memoryKb;
  if (*p.memoryArg) c.args = {p.memoryArg};
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.tones.size(), 1u);
  EXPECT_EQ(r.tones[0].hz, kBuzzHz);
  EXPECT_EQ(r.tones[0].durationMs, 1200);
  const std::string& t = r.last();
  const std::string msg = std::string(p.message) + "!";
  if (p.belowTitle) {
    EXPECT_NE(RunResult::line(t, 1).find("L u m i s c o p e"), std::string::npos);
    EXPECT_EQ(RunResult::line(t, 4).substr(0, msg.size()), msg);
    // The memory line comes only after the script has opened.
    EXPECT_EQ(RunResult::line(t, 2).find("=640x"), std::string::npos);
  } else {
    EXPECT_EQ(t.find("L u m i s c o p e"), std::string::npos);
    EXPECT_EQ(RunResult::line(t, 1).substr(0, msg.size()), msg);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StartErrorTest,
    ::testing::Values(StartErrorCase{"unknown", "", 512, true, "Unknown video type", false},
                      StartErrorCase{"mda", "", 512, true, "Graphics monitor required", false},
                      StartErrorCase{"ega64", "", 512, true, "64k EGA not supported", false},
                      StartErrorCase{"ega-mono", "", 512, true, "EGA color monitor required", false},
                      StartErrorCase{"incolor", "", 512, true, "Hercules InColor not supported", false},
                      StartErrorCase{"vga", "", 64, true, "Insufficient memory", true},
                      // 50 KB buffers need 65520 bytes in one block.
                      StartErrorCase{"vga", "#ML", 63, true, "Insufficient memory", true},
                      StartErrorCase{"vga", "", 512, false, "Script File not found", true}));

struct ClassCase {
  const char* profile;  // machine
  uint8_t adapterClass; // expected class, as numbered: 0 none, 1 Hercules .. 5 VGA
  bool dual;            // expected DualScreen
  uint8_t textKind;     // 1 mono, 2 colour
};

class ClassTest : public SlidesTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTest, AdapterClassAndScreens) {
  writeScript("Q\n");
  const RunResult r = run(config(GetParam().profile));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(show().show.output.adapterClass, static_cast<video::AdapterClass>(GetParam().adapterClass));
  EXPECT_EQ(show().show.output.dualScreen, GetParam().dual);
  EXPECT_EQ(show().show.output.textScreenKind, GetParam().textKind);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ClassTest,
                         ::testing::Values(ClassCase{"vga", 5, false, 2}, ClassCase{"mcga", 4, false, 2},
                                           ClassCase{"ega", 3, false, 2}, ClassCase{"cga", 2, false, 2},
                                           ClassCase{"herc", 1, false, 1},
                                           ClassCase{"herc-plus", 1, false, 1},
                                           ClassCase{"mda+vga", 5, true, 1},
                                           ClassCase{"mda+cga", 2, true, 1},
                                           ClassCase{"mda+ega", 3, true, 1},
                                           ClassCase{"vga+mda", 5, false, 2}));

TEST_F(StartupTest, AllowedModesFollowTheClass) {
  writeScript("Q\n");
  auto letters = [this] {
    std::string s;
    for (int c = 0; c < 256; ++c) {
      if (show().show.output.allowedModes.test(static_cast<size_t>(c))) s.push_back(static_cast<char>(c));
    }
    return s;
  };
  run(config("herc"));
  EXPECT_EQ(letters(), "ABCDEFGHIJKLMNO");
  run(config("cga"));
  EXPECT_EQ(letters(), "1234ABCDEFGHIJKLMNO");
  run(config("ega"));
  EXPECT_EQ(letters(), "1234567ABCDEFGHIJKLMNOPZ");
  pc::MachineConfig c = config("ega");
  c.args = {"/G", "#J"};
  run(c);
  EXPECT_EQ(letters(), "12345679ABCDEFGHIJKLMNOPQRZ");
  run(config("mcga"));
  EXPECT_EQ(letters(), "12348ABCDEFGHIJKLMNO");
  run(config("vga"));
  EXPECT_EQ(letters(), "123456789ABCDEFGHIJKLMNOPZ");
}

}  // namespace
}  // namespace lumi::slides::testing
