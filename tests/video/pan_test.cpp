// Panning: after P the screen shows exactly what the same mode shows for the picture
// cut at the pan position (the cut made from the same recipe with the same colour
// table), for every store kind and for hardware panning; the step table with its
// halving; edges; a key that stops the pan and ends the show.
#include "textscreen/keyboard.h"
#include "video/display_setup.h"
#include "video/pan.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

// Sixteen colours with different brightness, black first.
std::vector<Rgb> sixteen() {
  std::vector<Rgb> c;
  for (uint32_t i = 0; i < 16; ++i) c.push_back(i == 0 ? 0 : (i * 17) << 16 | (255 - i * 9) << 8 | (i * 5));
  return c;
}

// Irregular in both directions, so that any other offset shows a different picture.
Recipe pattern(const std::vector<Rgb>& colours, int dx, int dy) {
  return [&colours, dx, dy](int x, int y) {
    const int px = x + dx;
    const int py = y + dy;
    return colours[static_cast<size_t>((px / 8 * 7 + py / 3 * 5 + (px * py) / 97) % 16)];
  };
}

struct PanCase {
  const char* profile;
  char letter;
  int w, h;          // picture
  char direction;    // D or R
  int16_t panTo;     // panY or panX afterwards
  int shift;         // picture pixels the window moved
};

class PanTest : public ::testing::TestWithParam<PanCase> {};

TEST_P(PanTest, ShowsThePictureCutAtThePanPosition) {
  const PanCase& c = GetParam();
  const std::vector<Rgb> colours = sixteen();
  const bool down = c.direction == 'D';
  ShowRig cut(c.profile);
  const std::string map = makeMap(cut.dir.path, colours);
  const host::Frame atStart = [&] {
    ShowRig whole(c.profile);
    whole.s().show.pcjrModes = true;
    whole.allow();
    const std::string opt = "-mapfile=" + makeMap(whole.dir.path, colours);
    whole.showGif(makeGif(whole.dir.path, "whole", c.w, c.h, pattern(colours, 0, 0), opt), c.letter);
    const host::Frame before = whole.frame();
    whole.obey(std::string("P") + c.direction);
    const PanState& p = whole.s().video.pan;
    EXPECT_EQ(down ? p.panY : p.panX, c.panTo);
    EXPECT_EQ(down ? p.panX : p.panY, 0);
    EXPECT_NE(whole.frame().pixels, before.pixels);
    return whole.frame();
  }();
  // The same mode, a picture that starts where the window now does.
  const int dx = down ? 0 : c.shift;
  const int dy = down ? c.shift : 0;
  cut.s().show.pcjrModes = true;
  cut.allow();
  cut.showGif(makeGif(cut.dir.path, "cut", c.w - dx, c.h - dy, pattern(colours, dx, dy), "-mapfile=" + map),
              c.letter);
  const host::Frame expected = cut.frame();
  ASSERT_EQ(atStart.width, expected.width);
  ASSERT_EQ(atStart.height, expected.height);
  EXPECT_EQ(atStart.pixels, expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PanTest,
    ::testing::Values(PanCase{"ega", '7', 640, 480, 'D', 130, 130},    // Planar16, 65 steps of 2
                      PanCase{"ega", '7', 1000, 350, 'R', 360, 360},   // pixel panning too
                      PanCase{"vga", 'Z', 320, 400, 'D', 320, 160},    // doubled: screen rows
                      PanCase{"cga", 'A', 640, 480, 'D', 280, 280},    // CgaMono
                      PanCase{"cga", 'A', 1000, 200, 'R', 360, 360},
                      PanCase{"cga", '1', 400, 300, 'R', 80, 80},      // Cga4
                      PanCase{"cga", 'D', 320, 300, 'D', 200, 200},    // CgaMonoDouble
                      PanCase{"herc", 'A', 800, 400, 'D', 52, 52},     // HercMono, steps of 4
                      PanCase{"herc", 'C', 300, 300, 'D', 126, 126},   // HercMonoDouble
                      PanCase{"vga", '8', 400, 300, 'R', 80, 80},      // Linear256
                      PanCase{"vga", 'B', 800, 600, 'D', 120, 120},    // VgaMono
                      PanCase{"vga", 'B', 800, 600, 'R', 160, 160},
                      PanCase{"mcga", 'E', 320, 300, 'D', 60, 60},     // VgaMonoDouble
                      PanCase{"pcjr", 'R', 400, 300, 'D', 100, 100}),  // BiosDots, steps of 50
    [](const ::testing::TestParamInfo<PanCase>& i) {
      return std::string(i.param.profile) + "_" + i.param.letter + "_" + i.param.direction + std::to_string(i.index);
    });

// Fifteen colours every adapter and mode shows exactly: the standard ones but brown,
// which the 200-line modes of an EGA show as light red.
constexpr std::array<Rgb, 15> kExact{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555,
                                     0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Bands 8 pixels wide and 4 rows high whose colours follow no period, so that every
// window of the picture tells where it lies.
Rgb band(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x / 8) * 0x9E3779B1u ^ static_cast<uint32_t>(y / 4) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return kExact[h % kExact.size()];
}

// Screen pixels that differ from the picture cut at (x0, y0).
int offCut(const host::Frame& f, int x0, int y0) {
  int bad = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) bad += f.pixels[static_cast<size_t>(y * f.width + x)] != band(x + x0, y + y0);
  }
  return bad;
}

struct WideCase {
  const char* profile;
  char letter;
  int w, h;              // picture
  int16_t maxX, maxY;    // where PR and then PD end
};

class WidePictureTest : public ::testing::TestWithParam<WideCase> {};

// A planar picture lives in video memory: the virtual screen is as wide as the picture
// up to the width at which a plane still holds every row the mode shows (1088 pixels
// for 480 rows, 1488 for 350, 2032 for 200 in a 64 KB plane; 640 for 200 in the 16 KB
// of a 64 KB EGA), as tall as the plane then allows, less the decoder's last row that
// takes every row beyond. No picture goes further right than the 1444 pixels of a row
// the decoder keeps.
TEST_P(WidePictureTest, EverySettledScreenIsThePictureCutAtThePanPosition) {
  const WideCase& c = GetParam();
  ShowRig rig(c.profile);
  if (rig.s().show.output.adapterClass == AdapterClass::None) {
    rig.s().show.output.adapterClass = AdapterClass::Ega;  // a small EGA, forced as the settings may force it
    rig.allow();
  }
  rig.showGif(makeGif(rig.dir.path, "wide", c.w, c.h, band), c.letter);
  const PanState& p = rig.s().video.pan;
  ASSERT_TRUE(rig.s().video.display.canPan);
  EXPECT_EQ(offCut(rig.frame(), 0, 0), 0);
  rig.obey("PR");
  EXPECT_EQ(p.panX, c.maxX);
  EXPECT_EQ(p.panY, 0);
  EXPECT_EQ(offCut(rig.frame(), c.maxX, 0), 0);
  rig.obey("PD");
  EXPECT_EQ(p.panX, c.maxX);
  EXPECT_EQ(p.panY, c.maxY);
  EXPECT_EQ(offCut(rig.frame(), c.maxX, c.maxY), 0);
}

INSTANTIATE_TEST_SUITE_P(
    JustUnderAndOverEachLimit, WidePictureTest,
    ::testing::Values(WideCase{"vga", '9', 1088, 600, 448, 0},    // 68 words, 481 rows
                      WideCase{"vga", '9', 1089, 600, 448, 0},    // cut at 1088
                      WideCase{"vga", '9', 1072, 700, 432, 8},    // 67 words, 489 rows
                      WideCase{"vga", '9', 1280, 960, 448, 0},
                      WideCase{"vga", '9', 640, 1000, 0, 338},    // 819 rows
                      WideCase{"vga", '7', 1800, 700, 804, 1},    // 93 words, 352 rows
                      WideCase{"ega", '7', 1488, 400, 804, 1},
                      WideCase{"ega", '7', 1489, 400, 804, 1},    // cut at 1488
                      WideCase{"ega", '7', 1600, 700, 804, 1},
                      WideCase{"ega", '6', 2033, 300, 804, 57},   // 127 words, 258 rows
                      WideCase{"ega64", '6', 641, 300, 0, 3},     // 40 words, 204 rows
                      WideCase{"ega64", '5', 1000, 300, 320, 3},
                      WideCase{"vga", '8', 1444, 300, 1124, 100},  // the store: its 1444 columns
                      WideCase{"vga", '8', 1445, 300, 1124, 100}),
    [](const ::testing::TestParamInfo<WideCase>& i) {
      return std::string(i.param.profile) + "_" + i.param.letter + "_" + std::to_string(i.param.w) + "x" +
             std::to_string(i.param.h);
    });

TEST(WidePictureTest, ModesWhoseScreenOverrunsASmallEgasPlaneAreRefused) {
  ShowRig rig("ega64");
  rig.s().show.output.adapterClass = AdapterClass::Ega;
  rig.allow();
  const std::string gif = makeGif(rig.dir.path, "p", 640, 400, band);
  const std::string small = makeGif(rig.dir.path, "small", 320, 200, band);
  rig.showGif(gif, '6');
  const host::Frame shown = rig.frame();
  // 640x350 for "7" and for "P" at this size; "Z" stands in 640x350 without a 480-line mode.
  for (const char letter : {'7', 'P', 'Z'}) {
    rig.showGif(letter == 'Z' ? small : gif, letter);
    EXPECT_EQ(rig.s().video.display.modeLetter, '6') << letter;
    EXPECT_EQ(rig.frame().pixels, shown.pixels) << letter;
  }
}

TEST(PanStepsTest, StepsByModeHalvedWhenDoubled) {
  struct Case {
    uint16_t modeId;
    bool doubled;
    int16_t vertical, horizontal;
  };
  ShowRig rig("vga");
  for (const Case& c : {Case{9, false, 50, 80}, Case{10, false, 50, 160}, Case{4, false, 2, 4},
                        Case{6, false, 2, 8}, Case{7, false, 4, 8}, Case{19, false, 2, 4},
                        Case{13, false, 2, 2}, Case{16, false, 2, 2}, Case{18, false, 2, 2},
                        Case{17, false, 2, 2}, Case{6, true, 1, 4}, Case{7, true, 2, 4}, Case{18, true, 1, 1}}) {
    DisplaySetup& d = rig.s().video.display;
    d.modeId = c.modeId;
    d.doubleWidth = d.doubleHeight = c.doubled;
    const PanSteps st = panSteps(rig.s().output());
    EXPECT_EQ(st.vertical, c.vertical) << c.modeId << " " << c.doubled;
    EXPECT_EQ(st.horizontal, c.horizontal) << c.modeId << " " << c.doubled;
  }
}

TEST(PanEdgeTest, HardwarePanMovesTheStartAddressAndBack) {
  ShowRig rig("ega");
  rig.showGif(makeGif(rig.dir.path, "p", 1000, 480, [](int x, int y) { return distinctColour((x + y) / 16 % 16); }),
              '7');
  rig.obey("PD");
  rig.obey("PR");
  const PanState& p = rig.s().video.pan;
  EXPECT_EQ(p.panY, 130);
  EXPECT_EQ(p.panX, 360);
  rig.obey("PU");
  rig.obey("PL");
  EXPECT_EQ(p.panY, 0);
  EXPECT_EQ(p.panX, 0);
  // At the edge already: nothing moves, nothing is redrawn.
  const host::Frame before = rig.frame();
  rig.obey("PU");
  EXPECT_EQ(rig.frame().pixels, before.pixels);
}

TEST(PanEdgeTest, AKeyStopsThePanAndEndsTheShow) {
  ShowRig rig("ega");
  rig.showGif(makeGif(rig.dir.path, "p", 640, 480, [](int x, int y) { return distinctColour((x ^ y) % 16); }), '7');
  rig.machine->keyboard().press(0x39, ' ');
  rig.obey("PD");
  EXPECT_EQ(rig.s().video.pan.panY, 2);  // one step, then the key was seen
  EXPECT_EQ(rig.header().stopRequested, 1);
  EXPECT_FALSE(rig.machine->keyboard().peekKey());
  std::string queued;
  while (textscreen::PollKeys(rig.s().ts)) {
    textscreen::WaitKey(rig.s().ts);
    queued.push_back(static_cast<char>(rig.s().ts.keys.lastKey));
  }
  EXPECT_EQ(queued, "Quit");
}

TEST(PanEdgeTest, ANarrowPictureDoesNotMoveRight) {
  ShowRig rig("cga");
  rig.showGif(makeGif(rig.dir.path, "p", 500, 400, [](int x, int y) { return (x + y) % 3 ? 0xFFFFFFu : 0u; }), 'A');
  EXPECT_EQ(rig.s().video.pan.panMaxX, 0);
  const host::Frame before = rig.frame();
  rig.obey("PR");
  EXPECT_EQ(rig.s().video.pan.panX, 0);
  EXPECT_EQ(rig.frame().pixels, before.pixels);
}

// The pan limit is each picture's own: one wide picture shown before leaves none behind.
TEST(PanEdgeTest, ANarrowPictureAfterAWideOneDoesNotMoveRight) {
  ShowRig rig("vga");
  const Recipe stripes = [](int x, int y) { return (x / 4 + y) % 3 ? Rgb{0xFFFFFF} : Rgb{0x0000FF}; };
  rig.showGif(makeGif(rig.dir.path, "wide", 960, 200, stripes), '8');
  ASSERT_GT(rig.s().video.pan.panMaxX, 0);
  rig.showGif(makeGif(rig.dir.path, "narrow", 320, 200, stripes), '8');
  const host::Frame before = rig.frame();
  rig.obey("PR");
  EXPECT_EQ(rig.frame().pixels, before.pixels);
}

}  // namespace
}  // namespace lumi::video::testing
