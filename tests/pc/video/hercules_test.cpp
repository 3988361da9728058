// The monochrome cards as programs drive them: the Hercules vertical-sync bit against
// the MDA's fixed bit 7, and Hercules graphics entered by programming the ports
// directly (configuration switch, mode control, CRTC), with its two pages.
#include <gtest/gtest.h>

#include <array>

#include "machine_fixture.h"
#include "pc/video/mono.h"

namespace lumi::pc {
namespace {

using testing::pixel;
using testing::VideoMachine;

TEST(MonoStatus, HerculesSyncRunsAtFiftyHertzAndMdaBitSevenNeverMoves) {
  VideoMachine herc("herc");
  int syncs = 0;
  uint8_t last = herc.bus.in8(0x3BA);
  const uint64_t start = herc.clock.now();
  while (herc.clock.now() - start < kNsPerSec) {
    const uint8_t s = herc.bus.in8(0x3BA);
    if (!(s & 0x80) && (last & 0x80)) ++syncs;
    last = s;
  }
  EXPECT_NEAR(syncs, 50, 1);

  VideoMachine mda("mda");
  bool horizontalSeen = false;
  for (int i = 0; i < 40000; ++i) {
    const uint8_t s = mda.bus.in8(0x3BA);
    ASSERT_EQ(s & 0x80, 0x80);
    horizontalSeen |= (s & 1) != 0;
  }
  EXPECT_TRUE(horizontalSeen);
}

constexpr std::array<uint8_t, 12> kTextCrtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                               0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
constexpr std::array<uint8_t, 11> kGraphicsCrtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                   0x57, 0x57, 0x02, 0x03, 0x00};

// Hercules graphics entered the way the slide show does it.
void enterGraphics(VideoMachine& m) {
  m.bus.out8(0x3BF, 0x01);
  m.bus.out8(0x3B8, 0x20);
  for (uint8_t r = 0; r < kTextCrtc.size(); ++r) {
    m.bus.out8(0x3B4, r);
    m.bus.out8(0x3B5, kTextCrtc[r]);
  }
  m.bus.out8(0x3B8, 0x28);
  for (uint8_t r = 0; r < kGraphicsCrtc.size(); ++r) {
    m.bus.out8(0x3B4, r);
    m.bus.out8(0x3B5, kGraphicsCrtc[r]);
  }
  m.bus.out8(0x3B8, 0x0E);
  for (uint32_t i = 0; i < 32768; ++i) m.bus.write8(0xB0000 + i, 0);
}

TEST(HerculesGraphics, FourBanksOfPageZero) {
  VideoMachine m("herc");
  enterGraphics(m);
  m.bus.write8(0xB0000, 0x80);           // line 0, pixel 0
  m.bus.write8(0xB0000 + 0x2000, 0x01);  // line 1, pixel 7
  m.bus.write8(0xB0000 + 0x6000 + 90, 0xFF);  // line 7, pixels 0..7
  const host::Frame f = m.render();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 348);
  EXPECT_FALSE(f.text.has_value());
  EXPECT_EQ(pixel(f, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(f, 1, 0), 0x000000u);
  EXPECT_EQ(pixel(f, 7, 1), 0xFFFFFFu);
  EXPECT_EQ(pixel(f, 4, 7), 0xFFFFFFu);
  EXPECT_EQ(pixel(f, 4, 3), 0x000000u);
  // Back to text through the BIOS.
  m.bios->setMode(7);
  EXPECT_EQ(m.render().width, 720);
  EXPECT_TRUE(m.render().text.has_value());
}

TEST(HerculesGraphics, PageOneAnswersOnlyWhenTheSwitchAllowsIt) {
  VideoMachine m("herc");
  enterGraphics(m);
  m.bus.write8(0xB8000, 0x80);
  EXPECT_EQ(m.bus.read8(0xB8000), 0xFF);  // switch 1: page 1 not mapped
  m.bus.out8(0x3BF, 0x03);
  m.bus.write8(0xB8000, 0x80);
  EXPECT_EQ(m.bus.read8(0xB8000), 0x80);
  EXPECT_EQ(pixel(m.render(), 0, 0), 0x000000u);  // still showing page 0
  m.bus.out8(0x3B8, 0x8E);
  EXPECT_EQ(pixel(m.render(), 0, 0), 0xFFFFFFu);
}

TEST(HerculesGraphics, GraphicsBitNeedsTheSwitchAndMdaHasNone) {
  VideoMachine m("herc");
  m.bus.out8(0x3B8, 0x0A);  // graphics asked for, switch still 0
  EXPECT_TRUE(m.render().text.has_value());
  VideoMachine mda("mda");
  mda.bus.out8(0x3BF, 0x03);
  mda.bus.out8(0x3B8, 0x0A);
  EXPECT_TRUE(mda.render().text.has_value());
  EXPECT_EQ(mda.bus.read8(0xB8000), 0xFF);
  // The MDA's 4 KB repeat through its window.
  mda.bus.write8(0xB0000, 'Q');
  EXPECT_EQ(mda.bus.read8(0xB1000), 'Q');
}

}  // namespace
}  // namespace lumi::pc
