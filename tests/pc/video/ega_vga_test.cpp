// EGA and VGA registers as programs drive them: the attribute flip-flop, the CRTC that
// moves with misc output bit 0, retrace timing per monitor, the DAC, write-only EGA
// registers, the VGA's CRTC protection, and the planar memory path (write modes,
// latches, colour compare, odd/even text planes).
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/video/ega_vga.h"

namespace lumi::pc {
namespace {

using testing::VideoMachine;

EgaVgaCard& cardOf(VideoMachine& m) { return static_cast<EgaVgaCard&>(*m.cards.front()); }

TEST(EgaVgaPorts, AttributeFlipFlopResetsOnStatusRead) {
  VideoMachine m("vga");
  m.bus.out8(0x3C0, 0x31);  // index: overscan, with the palette shown
  m.bus.in8(0x3DA);         // back to index, whatever was pending
  m.bus.out8(0x3C0, 0x31);
  m.bus.out8(0x3C0, 0x05);
  EXPECT_EQ(cardOf(m).attribute()[ac::kOverscan], 0x05);
  m.bios->setOverscan(0x3F);
  EXPECT_EQ(cardOf(m).attribute()[ac::kOverscan], 0x3F);
  EXPECT_NE(m.bus.in8(0x3C0) & ac::kPaletteSource, 0);  // the screen is not left blank
}

struct RetraceCase {
  const char* profile;
  int hz;          // frames per second
  uint16_t status; // input status 1
};

// Retrace starts seen in one second of polling the status port.
int framesInASecond(VideoMachine& m, uint16_t status) {
  int frames = 0;
  uint8_t last = m.bus.in8(status);
  const uint64_t start = m.clock.now();
  while (m.clock.now() - start < kNsPerSec) {
    const uint8_t s = m.bus.in8(status);
    if ((s & 8) && !(last & 8)) ++frames;
    EXPECT_TRUE(!(s & 8) || (s & 1));  // retrace is never displayed
    last = s;
  }
  return frames;
}

TEST(EgaVgaPorts, VerticalRetraceRateFollowsTheMode) {
  for (const RetraceCase& c : {RetraceCase{"vga", 70, 0x3DA}, RetraceCase{"ega", 60, 0x3DA},
                               RetraceCase{"ega-on-cga-monitor", 60, 0x3DA},
                               RetraceCase{"ega-mono", 50, 0x3BA}}) {
    SCOPED_TRACE(c.profile);
    VideoMachine m(c.profile);
    EXPECT_NEAR(framesInASecond(m, c.status), c.hz, 1);
  }
  // The rate changes with the registers at once: 640x480 runs at 60 Hz, mode 0x13 at 70.
  VideoMachine m("vga");
  m.bios->setMode(0x12);
  EXPECT_NEAR(framesInASecond(m, 0x3DA), 60, 1);
  m.bios->setMode(0x13);
  EXPECT_NEAR(framesInASecond(m, 0x3DA), 70, 1);
}

TEST(EgaVgaPorts, CrtcFollowsMiscOutputBitZero) {
  VideoMachine m("vga");
  m.bus.out8(0x3C2, 0x66);  // mono addressing
  m.bus.out8(0x3B4, 0x0F);
  m.bus.out8(0x3B5, 0x42);
  EXPECT_EQ(m.bus.in8(0x3B5), 0x42);
  EXPECT_EQ(m.bus.in8(0x3D5), 0xFF);
  EXPECT_EQ(m.bus.in8(0x3CC), 0x66);
  m.bus.out8(0x3C2, 0x67);
  m.bus.out8(0x3D4, 0x0F);
  EXPECT_EQ(m.bus.in8(0x3D5), 0x42);
}

TEST(EgaVgaPorts, EgaRegistersAreWriteOnlyButTheCursorReadsBack) {
  VideoMachine m("ega");
  m.bus.out8(0x3C4, 0x02);
  EXPECT_EQ(m.bus.in8(0x3C5), 0xFF);
  EXPECT_EQ(m.bus.in8(0x3CF), 0xFF);
  EXPECT_EQ(m.bus.in8(0x3C9), 0xFF);  // no DAC
  m.bus.out8(0x3D4, 0x01);
  EXPECT_EQ(m.bus.in8(0x3D5), 0x00);
  m.bus.out8(0x3D4, 0x0E);
  m.bus.out8(0x3D5, 0x12);
  EXPECT_EQ(m.bus.in8(0x3D5), 0x12);
}

TEST(EgaVgaPorts, VgaProtectBitGuardsTheTimingRegisters) {
  VideoMachine m("vga");
  const uint8_t total = cardOf(m).crtcRegs()[0];
  m.bus.out8(0x3D4, 0x11);
  m.bus.out8(0x3D5, 0x8E);
  m.bus.out8(0x3D4, 0x00);
  m.bus.out8(0x3D5, 0x12);
  EXPECT_EQ(cardOf(m).crtcRegs()[0], total);
  m.bus.out8(0x3D4, 0x0C);  // start address is not protected
  m.bus.out8(0x3D5, 0x01);
  EXPECT_EQ(cardOf(m).crtcRegs()[0x0C], 0x01);
}

TEST(EgaVgaPorts, DacWritesAndReadsBack) {
  VideoMachine m("vga");
  m.bios->setDacRegister(1, 0x3F, 0x20, 0x01);
  m.bus.out8(0x3C7, 1);
  EXPECT_EQ(m.bus.in8(0x3C9), 0x3F);
  EXPECT_EQ(m.bus.in8(0x3C9), 0x20);
  EXPECT_EQ(m.bus.in8(0x3C9), 0x01);
  // Palette register 1 points at DAC entry 1: blue text now renders in the new colour.
  m.poke(0xB800, 0, 0, 0xDB, 0x01);
  EXPECT_EQ(testing::pixel(m.render(), 3, 8), 0xFF8204u);
}

TEST(EgaVgaMemory, TextGoesToPlanesZeroAndOne) {
  VideoMachine m("ega64");
  m.poke(0xB800, 0, 1, 'T', 0x4F);
  EgaVgaCard& c = cardOf(m);
  EXPECT_EQ(c.plane(0, 2), 'T');
  EXPECT_EQ(c.plane(1, 2), 0x4F);
  EXPECT_EQ(c.plane(2, 2), 0);  // the font plane stays untouched
  EXPECT_EQ(m.bus.read8(0xB8002), 'T');
  EXPECT_EQ(m.bus.read8(0xB8003), 0x4F);
  EXPECT_EQ(c.memoryCode(), 0);
}

// Puts the card into a planar layout at 0xA0000 through its ports.
void planar(VideoMachine& m) {
  m.bus.out8(0x3C4, 0x04);
  m.bus.out8(0x3C5, 0x06);  // no odd/even
  m.bus.out8(0x3C4, 0x02);
  m.bus.out8(0x3C5, 0x0F);  // all planes
  m.bus.out8(0x3CE, 0x06);
  m.bus.out8(0x3CF, 0x05);  // graphics, A000 64K
}

void gcWrite(VideoMachine& m, uint8_t reg, uint8_t v) {
  m.bus.out8(0x3CE, reg);
  m.bus.out8(0x3CF, v);
}

TEST(EgaVgaMemory, WriteModesLatchesAndColourCompare) {
  for (const char* profile : {"ega", "vga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    planar(m);
    EgaVgaCard& c = cardOf(m);
    gcWrite(m, 0x05, 0x02);  // write mode 2: colour from the CPU byte
    gcWrite(m, 0x08, 0xF0);  // bit mask
    m.bus.write8(0xA0000, 0x0A);
    EXPECT_EQ(c.plane(0, 0), 0x00);
    EXPECT_EQ(c.plane(1, 0), 0xF0);
    EXPECT_EQ(c.plane(3, 0), 0xF0);
    // Colour compare finds the pixels of colour 10.
    gcWrite(m, 0x02, 0x0A);
    gcWrite(m, 0x07, 0x0F);
    gcWrite(m, 0x05, 0x08);
    EXPECT_EQ(m.bus.read8(0xA0000), 0xF0);
    // Write mode 1 copies the latches just loaded.
    gcWrite(m, 0x05, 0x01);
    m.bus.write8(0xA0001, 0x00);
    EXPECT_EQ(c.plane(1, 1), 0xF0);
    EXPECT_EQ(c.plane(3, 1), 0xF0);
    // Write mode 0 with set/reset on plane 0 and XOR against the latches.
    gcWrite(m, 0x05, 0x00);
    gcWrite(m, 0x08, 0xFF);
    gcWrite(m, 0x00, 0x01);
    gcWrite(m, 0x01, 0x01);
    gcWrite(m, 0x03, 0x18);
    m.bus.write8(0xA0002, 0x3C);
    EXPECT_EQ(c.plane(0, 2), 0xFF);  // set/reset 1 xor latch 0
    EXPECT_EQ(c.plane(1, 2), 0xCC);  // 0x3C xor latch 0xF0
  }
}

TEST(EgaVgaMemory, WindowMovesWithTheMemoryMap) {
  VideoMachine m("vga");
  EXPECT_EQ(m.bus.read8(0xA0000), 0xFF);  // text mode: nothing at A000
  planar(m);
  m.bus.write8(0xA0010, 0x5A);
  EXPECT_EQ(cardOf(m).plane(2, 0x10), 0x5A);
  EXPECT_EQ(m.bus.read8(0xB8000), 0xFF);
}

}  // namespace
}  // namespace lumi::pc
