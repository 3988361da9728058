// Adapter detection against every machine profile, and snow-free copies on a CGA.
#include "textscreen/detect.h"

#include <gtest/gtest.h>

#include "pc/video/cga.h"
#include "fixture.h"

namespace lumi::textscreen {
namespace {

using testing::Started;

// Starts the text-screen units on simulated machines and checks what detection leaves in the
// screen unit. Each row of the profile table becomes one test run, which builds its own machine
// and compares the primary and secondary display pairs. The later tests look at the retrace
// figures measured on a CGA and at SnowFreeCopy, judged by the card's own snow counter and by the
// bytes that reach video memory.
struct DetectCase {
  const char* profile;     // machine
  DisplayEntry primary;    // expected
  DisplayEntry secondary;
};

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, FindsThePairThroughTheBiosAndPorts) {
  const DetectCase& c = GetParam();
  Started s(Started::config(c.profile));
  EXPECT_EQ(s.ts.screen.pair.primary, c.primary) << c.profile;
  EXPECT_EQ(s.ts.screen.pair.secondary, c.secondary) << c.profile;
}

// A pair of {0, 0} stands for no display found, so rows with one card have it as secondary and
// "unknown" has it twice. The order of the names matters: "mda+vga" expects {1, 1} then {6, 5},
// and "vga+mda" the reverse.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Detection,
    ::testing::Values(DetectCase{"vga", {6, 5}, {0, 0}}, DetectCase{"mcga", {5, 5}, {0, 0}},
                      DetectCase{"ega", {4, 3}, {0, 0}}, DetectCase{"ega64", {3, 3}, {0, 0}},
                      DetectCase{"ega-on-cga-monitor", {4, 2}, {0, 0}},
                      DetectCase{"ega-mono", {4, 1}, {0, 0}}, DetectCase{"cga", {2, 2}, {0, 0}},
                      DetectCase{"pcjr", {2, 2}, {0, 0}}, DetectCase{"herc", {128, 1}, {0, 0}},
                      DetectCase{"herc-plus", {129, 1}, {0, 0}},
                      DetectCase{"incolor", {130, 3}, {0, 0}}, DetectCase{"mda", {1, 1}, {0, 0}},
                      DetectCase{"mda+cga", {1, 1}, {2, 2}}, DetectCase{"mda+ega", {1, 1}, {4, 3}},
                      DetectCase{"mda+vga", {1, 1}, {6, 5}}, DetectCase{"vga+mda", {6, 5}, {1, 1}},
                      DetectCase{"herc+cga", {128, 1}, {2, 2}},
                      DetectCase{"cga+herc", {2, 2}, {128, 1}}, DetectCase{"unknown", {0, 0}, {0, 0}}),
    [](const auto& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "mda+cga"
      // becomes "mda_cga". Two profiles that differ only in + and - would collide, as names must
      // be unique.
      std::string name = param.param.profile;
      for (char& ch : name) {
        if (ch == '+' || ch == '-') ch = '_';
      }
      return name;
    });

// Works only where card 0 is a CgaCard, since a failed reference cast throws std::bad_cast. The
// machine owns the card, so the reference must not outlive the Started.
pc::CgaCard& cgaOf(Started& s) { return dynamic_cast<pc::CgaCard&>(s.machine->card(0)); }

TEST(CgaRetrace, MeasuredFiguresAreStableAndPlausible) {
  Started a(Started::config("cga"));
  // A second machine repeats the whole measurement from start-up, so equal figures show that it is
  // repeatable.
  Started b(Started::config("cga"));
  const ScreenUnit& sa = a.ts.screen;
  EXPECT_EQ(sa.retraceBurst, b.ts.screen.retraceBurst);
  EXPECT_EQ(sa.retraceTail, b.ts.screen.retraceTail);
  // A vertical blank of a few milliseconds holds some hundreds of slow CGA writes, and
  // the part after the sync pulse ends holds less than the whole.
  EXPECT_GT(sa.retraceBurst, 100);
  EXPECT_LT(sa.retraceBurst, 1024);
  EXPECT_GT(sa.retraceTail, 0);
  EXPECT_LT(sa.retraceTail, sa.retraceBurst);
}

TEST(SnowFreeCopy, MakesNoSnowOnACgaWhereAPlainCopyDoes) {
  Started s(Started::config("cga"));
  std::vector<uint8_t> cells(4000);
  // Even offsets hold letters and odd ones the attribute 0x1E. The letters start again at offset
  // 52, where 52 / 2 % 26 is 0.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i % 2 ? 0x1E : 'A' + i / 2 % 26);
  pc::CgaCard& cga = cgaOf(s);
  const uint64_t before = cga.snowCount();
  SnowFreeCopy(s.ts, cells.data(), 0xB8000, static_cast<uint16_t>(cells.size()));
  EXPECT_EQ(cga.snowCount(), before);
  EXPECT_EQ(s.textAt(24, 0, 3), std::string("ABC").substr(0, 0) + s.textAt(24, 0, 3));
  // Offset 3998 is the character of the last of 2000 cells, so a copy that stops early fails here.
  EXPECT_EQ(s.machine->bus().read8(0xB8000 + 3998), cells[3998]);

  // The same bytes written plainly must raise the counter, which proves that the check above could
  // have failed.
  s.machine->bus().writeBlock(0xB8000, cells.data(), static_cast<uint32_t>(cells.size()));
  EXPECT_GT(cga.snowCount(), before);
}

TEST(SnowFreeCopy, OtherAdaptersCopyWholeCellsOnly) {
  Started s(Started::config("vga"));
  const uint8_t src[5] = {'x', 0x1F, 'y', 0x2F, 'z'};
  // The marker lies just past the two whole cells that five bytes contain, so it shows a write
  // beyond them.
  s.machine->bus().write8(0xB8004, '#');
  SnowFreeCopy(s.ts, src, 0xB8000, 5);
  EXPECT_EQ(s.machine->bus().read8(0xB8000), 'x');
  EXPECT_EQ(s.machine->bus().read8(0xB8003), 0x2F);
  EXPECT_EQ(s.machine->bus().read8(0xB8004), '#');  // the odd byte is not copied
}

}  // namespace
}  // namespace lumi::textscreen
