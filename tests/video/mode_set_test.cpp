// Entering and leaving picture modes: Hercules graphics by its ports, the equipment
// byte and the kept BIOS state on two screens, and the way back to text.
#include "video/mode_set.h"

#include "textscreen/keyboard.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

TEST(ModeSetTest, HerculesGraphicsStartsBlankOnPageZero) {
  ShowRig rig("herc");
  for (uint32_t i = 0; i < 0x8000; i += 97) rig.bus().write8(0xB0000 + i, 0xA5);
  enterGraphics(rig.s().output(), kHerculesGraphics);
  int nonZero = 0;
  for (uint32_t i = 0; i < 0x8000; ++i) nonZero += rig.bus().read8(0xB0000 + i) != 0;
  EXPECT_EQ(nonZero, 0);
  rig.bus().write8(0xB0000, 0x80);  // page 0 is what the screen shows
  const host::Frame f = rig.frame();
  EXPECT_EQ(f.width, 720);
  EXPECT_EQ(f.height, 348);
  EXPECT_NE(f.pixels[0], f.pixels[1]);
  EXPECT_TRUE(rig.s().video.modeSet.graphicsActive);
  EXPECT_TRUE(rig.s().ts.status.clockSuppressed);
  EXPECT_EQ(rig.s().video.modeSet.lastGraphicsMode, kHerculesGraphics);
}

TEST(ModeSetTest, TwoScreensKeepTheTextOnTheMonoCard) {
  ShowRig rig("mda+vga");
  ASSERT_TRUE(rig.s().show.output.dualScreen);
  pc::Bus& bus = rig.bus();
  auto equipment = [&] { return bus.bda8(pc::bda::kEquipment) & 0x30; };
  EXPECT_EQ(equipment(), 0x30);
  const uint8_t textMode = bus.bda8(pc::bda::kVideoMode);
  const uint16_t crtc = bus.bda16(pc::bda::kCrtcPort);
  enterGraphics(rig.s().output(), 0x13);
  EXPECT_EQ(equipment(), 0x20);
  EXPECT_EQ(bus.bda8(pc::bda::kVideoMode), 0x13);
  EXPECT_EQ(rig.frame().width, 320);
  leaveGraphics(rig.s().output());
  EXPECT_EQ(equipment(), 0x30);
  EXPECT_EQ(bus.bda8(pc::bda::kVideoMode), textMode);
  EXPECT_EQ(bus.bda16(pc::bda::kCrtcPort), crtc);
  EXPECT_EQ(rig.frame().width, 320) << "the picture stays on the colour screen";
  EXPECT_FALSE(rig.s().video.modeSet.graphicsActive);
  // A second entry and the end of the show (Esc): the colour screen is blanked by a
  // fresh mode set, the text state comes back once more.
  enterGraphics(rig.s().output(), 0x13);
  rig.bus().write8(0xA0000, 15);
  rig.s().ts.keys.lastKey = textscreen::key::kEsc;
  leaveGraphics(rig.s().output());
  EXPECT_EQ(equipment(), 0x30);
  EXPECT_EQ(bus.bda8(pc::bda::kVideoMode), textMode);
  EXPECT_EQ(rig.bus().read8(0xA0000), 0) << "blanked";
}

TEST(ModeSetTest, SingleScreenReturnsToTextAfterTheDelay) {
  ShowRig rig("vga");
  enterGraphics(rig.s().output(), 0x12);
  const uint64_t before = rig.machine->clock().now();
  leaveGraphics(rig.s().output());
  EXPECT_EQ(rig.bus().bda8(pc::bda::kVideoMode), 3);
  const uint64_t took = rig.machine->clock().now() - before;  // the mode set itself takes a little
  EXPECT_GE(took, 125'000'000u);
  EXPECT_LT(took, 126'000'000u);
  EXPECT_EQ(rig.frame().width, 720);  // 80 columns of 9-pixel VGA text
}

TEST(ModeSetTest, EquipmentVideoBits) {
  ShowRig rig("vga");
  rig.bus().setBda8(pc::bda::kEquipment, 0xC3);
  setEquipmentVideo(rig.s().output(), 7);
  EXPECT_EQ(rig.bus().bda8(pc::bda::kEquipment), 0xF3);
  setEquipmentVideo(rig.s().output(), 3);
  EXPECT_EQ(rig.bus().bda8(pc::bda::kEquipment), 0xE3);
}

}  // namespace
}  // namespace lumi::video::testing
