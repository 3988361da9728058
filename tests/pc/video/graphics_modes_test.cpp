// Video BIOS graphics mode set on every card family: the frame each mode shows, the
// BIOS data area it leaves, a cleared screen, modes a card lacks leaving everything as
// it was, the 480-line numbers of EGA-class cards, and two screens rendered at once.
#include <gtest/gtest.h>

#include <set>

#include "machine_fixture.h"
#include "pc/video/ega_vga.h"

namespace lumi::pc {
namespace {

using testing::pixel;
using testing::VideoMachine;

struct ModeCase {
  const char* profile;
  uint8_t mode;
  int width;            // rendered frame
  int height;
  uint8_t columns;      // BIOS data area 0x4A
  uint16_t pageSize;    // 0x4C
  uint8_t rowsMinus1;   // 0x84 (EGA-class BIOSes only; 0 = not checked)
  uint8_t charHeight;   // 0x85 (likewise)
};

constexpr ModeCase kModes[] = {
    {"cga", 4, 320, 200, 40, 0x4000, 0, 0},
    {"cga", 5, 320, 200, 40, 0x4000, 0, 0},
    {"cga", 6, 640, 200, 80, 0x4000, 0, 0},
    {"pcjr", 9, 320, 200, 40, 0x8000, 0, 0},
    {"pcjr", 10, 640, 200, 80, 0x8000, 0, 0},
    {"pcjr", 4, 320, 200, 40, 0x4000, 0, 0},
    {"ega", 4, 320, 200, 40, 0x4000, 24, 8},
    {"ega", 6, 640, 200, 80, 0x4000, 24, 8},
    {"ega", 0x0D, 320, 200, 40, 0x2000, 24, 8},
    {"ega", 0x0E, 640, 200, 80, 0x4000, 24, 8},
    {"ega", 0x10, 640, 350, 80, 0x8000, 24, 14},
    {"ega-on-cga-monitor", 0x0E, 640, 200, 80, 0x4000, 24, 8},
    {"vga", 4, 320, 200, 40, 0x4000, 24, 8},
    {"vga", 5, 320, 200, 40, 0x4000, 24, 8},
    {"vga", 6, 640, 200, 80, 0x4000, 24, 8},
    {"vga", 0x0D, 320, 200, 40, 0x2000, 24, 8},
    {"vga", 0x0E, 640, 200, 80, 0x4000, 24, 8},
    {"vga", 0x10, 640, 350, 80, 0x8000, 24, 14},
    {"vga", 0x11, 640, 480, 80, 0xA000, 29, 16},
    {"vga", 0x12, 640, 480, 80, 0xA000, 29, 16},
    {"vga", 0x13, 320, 200, 40, 0x2000, 24, 8},
    {"mcga", 4, 320, 200, 40, 0x4000, 24, 8},
    {"mcga", 6, 640, 200, 80, 0x4000, 24, 8},
    {"mcga", 0x11, 640, 480, 80, 0xA000, 29, 16},
    {"mcga", 0x13, 320, 200, 40, 0x2000, 24, 8},
};

// Scribbles over every window a graphics mode can use, so that a mode set must clear.
void scribble(VideoMachine& m) {
  for (uint32_t a = 0xA0000; a < 0xC0000; a += 7) m.bus.write8(a, 0x5A);
}

TEST(GraphicsModeSet, EveryModeShowsItsSizeClearedAndRecordsItself) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode));
    VideoMachine m(c.profile);
    scribble(m);
    m.bios->setMode(c.mode);
    const host::Frame f = m.render();
    ASSERT_EQ(f.width, c.width);
    ASSERT_EQ(f.height, c.height);
    EXPECT_FALSE(f.text.has_value());
    const std::set<uint32_t> colours(f.pixels.begin(), f.pixels.end());
    EXPECT_EQ(colours, std::set<uint32_t>{0x000000u});
    EXPECT_EQ(m.bus.bda8(bda::kVideoMode), c.mode);
    EXPECT_EQ(m.bus.bda16(bda::kColumns), c.columns);
    EXPECT_EQ(m.bus.bda16(bda::kPageSize), c.pageSize);
    EXPECT_EQ(m.bus.bda16(bda::kCrtcPort), 0x3D4);
    if (c.charHeight) {
      EXPECT_EQ(m.bus.bda8(bda::kRows), c.rowsMinus1);
      EXPECT_EQ(m.bus.bda8(bda::kCharHeight), c.charHeight);
    }
    EXPECT_EQ(m.bios->getMode().mode, c.mode);
    // And back to text, which must come back whole.
    m.bios->setMode(3);
    EXPECT_TRUE(m.render().text.has_value());
  }
}

TEST(GraphicsModeSet, ModesACardLacksLeaveTheScreenAsItWas) {
  struct Lacking {
    const char* profile;
    uint8_t mode;
  };
  for (const Lacking& c : {Lacking{"cga", 0x0D}, Lacking{"cga", 9}, Lacking{"cga", 0x13},
                           Lacking{"ega", 0x11}, Lacking{"ega", 0x12}, Lacking{"ega", 0x13},
                           Lacking{"ega", 38}, Lacking{"ega-on-cga-monitor", 0x10},
                           Lacking{"mcga", 0x0D}, Lacking{"mcga", 0x10}, Lacking{"mcga", 0x12},
                           Lacking{"vga", 9}, Lacking{"vga", 38}, Lacking{"herc", 4},
                           Lacking{"unknown", 4}}) {
    SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode));
    VideoMachine m(c.profile);
    const uint8_t textMode = m.bus.bda8(bda::kVideoMode);
    const uint32_t seg = textMode == 7 ? 0xB000 : 0xB800;
    m.poke(static_cast<uint16_t>(seg), 2, 3, 'X', 0x1E);
    const host::Frame before = m.render();
    m.bios->setMode(c.mode);
    EXPECT_EQ(m.bus.bda8(bda::kVideoMode), textMode);
    const host::Frame after = m.render();
    EXPECT_EQ(after.pixels, before.pixels);
  }
}

TEST(GraphicsModeSet, FourEightyLineCardsAnswerUnderTheirOwnNumber) {
  for (uint8_t number : {uint8_t{38}, uint8_t{115}, uint8_t{37}, uint8_t{80}, uint8_t{0x90}}) {
    SCOPED_TRACE(number);
    std::vector<AdapterSpec> specs = VideoMachine::specsOf("ega");
    specs[0].mode480 = number;
    VideoMachine m(specs);
    scribble(m);
    m.bios->setMode(number);
    const host::Frame f = m.render();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_EQ(m.bus.bda8(bda::kVideoMode), number);
    EXPECT_EQ(m.bus.bda8(bda::kRows), 29);
    EXPECT_EQ(m.bus.bda8(bda::kCharHeight), 16);
    EXPECT_EQ(std::set<uint32_t>(f.pixels.begin(), f.pixels.end()), std::set<uint32_t>{0});
    // The last line of the frame is at 479 * 80 bytes; a dot there shows at the bottom.
    m.bios->writeDot(0, 639, 479, 15);
    EXPECT_EQ(pixel(m.render(), 639, 479), 0xFFFFFFu);
    // Its status port still sees retraces, so a program waiting for one goes on.
    int edges = 0;
    uint8_t last = m.bus.in8(0x3DA);
    const uint64_t start = m.clock.now();
    while (m.clock.now() - start < kNsPerSec / 4) {
      const uint8_t s = m.bus.in8(0x3DA);
      edges += (s & 8) && !(last & 8);
      last = s;
    }
    EXPECT_GT(edges, 5);
  }
  // A VGA given a 480-line number takes it as its mode 0x12.
  std::vector<AdapterSpec> specs = VideoMachine::specsOf("vga");
  specs[0].mode480 = 80;
  VideoMachine vga(specs);
  vga.bios->setMode(80);
  EXPECT_EQ(vga.render().height, 480);
  vga.bios->setMode(0x12);
  EXPECT_EQ(vga.render().height, 480);
}

TEST(GraphicsModeSet, KeepMemoryBitLeavesThePictureAlone) {
  VideoMachine m("vga");
  m.bios->setMode(0x13);
  m.bus.write8(0xA0000 + 5 * 320 + 7, 4);
  m.bios->setMode(0x93);
  EXPECT_EQ(m.bus.bda8(bda::kVideoMode), 0x13);
  EXPECT_EQ(pixel(m.render(), 7, 5), 0xAA0000u);
  m.bios->setMode(0x13);
  EXPECT_EQ(pixel(m.render(), 7, 5), 0x000000u);
}

TEST(DualScreen, GraphicsOnTheColourCardWhileTextStaysOnTheMonoCard) {
  struct Pair {
    const char* profile;
    size_t mono;    // index of the mono card
    size_t colour;  // index of the colour card
    uint8_t mode;   // graphics mode of the colour card
  };
  for (const Pair& p : {Pair{"mda+vga", 0, 1, 0x12}, Pair{"mda+ega", 0, 1, 0x10},
                        Pair{"herc+cga", 0, 1, 4}, Pair{"mda+cga", 0, 1, 6},
                        Pair{"vga+mda", 1, 0, 0x13}, Pair{"cga+herc", 1, 0, 4}}) {
    SCOPED_TRACE(p.profile);
    VideoMachine m(p.profile);
    m.useMono(true);
    m.bios->setMode(7);
    m.poke(0xB000, 0, 0, 'M', 0x07);
    m.useMono(false);
    m.bios->setMode(p.mode);
    m.bios->writeDot(0, 10, 10, 1);
    const host::Frame colour = m.render(p.colour);
    const host::Frame mono = m.render(p.mono);
    EXPECT_FALSE(colour.text.has_value());
    EXPECT_NE(pixel(colour, 10, 10), 0u);
    EXPECT_EQ(pixel(colour, 11, 10), 0u);
    ASSERT_TRUE(mono.text.has_value());
    EXPECT_EQ(mono.text->chars[0], 'M');
    // Back on the mono side the BIOS talks to the mono card and the picture stays.
    m.useMono(true);
    m.bios->setCursorPos(0, 1, 1);
    EXPECT_EQ(m.render(p.colour).pixels, colour.pixels);
  }
}

}  // namespace
}  // namespace lumi::pc
