// The CGA's timing and snow as a program sees them: status bits that follow the machine
// clock frame by frame, the cost of each memory access, snow counted only for writes
// while the card reads its memory, and the programs' retrace measurement finding
// figures in the hundreds.
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/video/cga.h"

namespace lumi::pc {
namespace {

using testing::VideoMachine;

CgaCard& cgaOf(VideoMachine& m) { return static_cast<CgaCard&>(*m.cards.front()); }

TEST(CgaStatus, FollowsTheFrameRhythm) {
  VideoMachine m("cga");
  // One second of polling: count frames, sync length and blanking.
  int frames = 0, syncReads = 0, syncWhileActive = 0;
  uint8_t last = m.bus.in8(0x3DA);
  const uint64_t start = m.clock.now();
  while (m.clock.now() - start < kNsPerSec) {
    const uint8_t s = m.bus.in8(0x3DA);
    if ((s & 8) && !(last & 8)) ++frames;
    if (s & 8) ++syncReads;
    if ((s & 8) && !(s & 1)) ++syncWhileActive;
    last = s;
  }
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  // 16 lines of about 63.7 us per frame.
  EXPECT_NEAR(syncReads / frames, 1019, 30);
  EXPECT_EQ(syncWhileActive, 0);
}

TEST(CgaStatus, HorizontalBlankIsTheEndOfEachLine) {
  VideoMachine m("cga");
  // Wait for the end of a vertical sync, then for the first displayed line.
  while (!(m.bus.in8(0x3DA) & 8)) {}
  while (m.bus.in8(0x3DA) & 1) {}
  // Now at the start of line 0: about 70% of a line active, 30% blank.
  int active = 0, blank = 0;
  for (int i = 0; i < 63; ++i) ((m.bus.in8(0x3DA) & 1) ? blank : active)++;
  EXPECT_NEAR(active, 44, 2);
  EXPECT_NEAR(blank, 19, 2);
}

TEST(CgaRegisters, WritesDifferingOnlyInTheMissingHighBitsChangeNothing) {
  VideoMachine m("cga");
  CgaCard& cga = cgaOf(m);
  for (const uint16_t port : {uint16_t{0x3D8}, uint16_t{0x3D9}}) {
    m.bus.out8(port, 0x29);
    const uint64_t before = cga.generation();
    m.bus.out8(port, 0xE9);  // bits 6 and 7 do not exist
    m.bus.out8(port, 0x69);
    EXPECT_EQ(cga.generation(), before) << std::hex << port;
    m.bus.out8(port, 0x2A);
    EXPECT_GT(cga.generation(), before) << std::hex << port;
  }
  EXPECT_EQ(cga.modeControl(), 0x2A);
  EXPECT_EQ(cga.colourSelect(), 0x2A);
}

TEST(CgaMemory, EveryAccessCostsBusTime) {
  VideoMachine m("cga");
  const uint64_t t0 = m.clock.now();
  for (int i = 0; i < 50; ++i) m.bus.write8(0xB8000 + 4096 + i, 0x41);
  for (int i = 0; i < 50; ++i) m.bus.read8(0xBC000 + i);  // mirror of the same 16 KB
  EXPECT_EQ(m.clock.now() - t0, 100 * 8 * kNsPerUs);
  EXPECT_EQ(m.bus.read8(0xBC000 + 4096), 0x41);
}

TEST(CgaSnow, CountsWritesWhileTheDisplayIsActiveOnly) {
  VideoMachine m("cga");
  CgaCard& cga = cgaOf(m);
  const uint64_t before = cga.snowCount();
  // During active display: snow.
  while (m.bus.in8(0x3DA) & 1) {}
  m.bus.write8(0xB8000, 'x');
  EXPECT_EQ(cga.snowCount(), before + 1);
  // Inside a horizontal blank: none.
  while (!(m.bus.in8(0x3DA) & 1)) {}
  m.bus.write8(0xB8002, 'y');
  EXPECT_EQ(cga.snowCount(), before + 1);
  // A burst inside vertical retrace: none.
  while (!(m.bus.in8(0x3DA) & 8)) {}
  for (int i = 0; i < 100; ++i) m.bus.write8(0xB8000 + i, 'z');
  EXPECT_EQ(cga.snowCount(), before + 1);
  // Video switched off, or 40-column text: never snow.
  for (uint8_t mode : {uint8_t{0x01}, uint8_t{0x28}}) {
    m.bus.out8(0x3D8, mode);
    while (m.bus.in8(0x3DA) & 1) {}
    m.bus.write8(0xB8000, 'w');
    EXPECT_EQ(cga.snowCount(), before + 1);
  }
}

// The programs' measurement: how many bytes fit from the start of a vertical retrace
// before the samples taken afterwards stop showing the mask.
int measure(VideoMachine& m, uint8_t mask, int samples) {
  int count = 512, step = 512;
  for (int pass = 0; pass < 10; ++pass) {
    while (m.bus.in8(0x3DA) & 8) {}
    while (!(m.bus.in8(0x3DA) & 8)) {}
    for (int i = 0; i < count; ++i) m.bus.write8(0xB8000 + 4096 + i, 0);
    bool all = true;
    for (int i = 0; i < samples; ++i) all &= (m.bus.in8(0x3DA) & mask) != 0;
    count += all ? step : -step;
    step /= 2;
  }
  return count;
}

TEST(CgaSnow, RetraceMeasurementFindsHundredsOfBytes) {
  VideoMachine m("cga");
  m.bus.out8(0x3D8, 0x01);
  const int n1 = measure(m, 0x08, 1);
  const int n2 = measure(m, 0x09, 16);
  m.bus.out8(0x3D8, 0x29);
  EXPECT_GE(n2, 300);
  EXPECT_LT(n2, 1000);
  EXPECT_GT(n2 - n1, 100);
  EXPECT_EQ(cgaOf(m).snowCount(), 0u);  // the display was off throughout
}

TEST(CgaGraphics, BiosModeFourDrawsDots) {
  VideoMachine m("cga");
  m.bios->setMode(4);
  m.bios->setCgaBackground(1);    // blue, intensity off
  m.bios->writeDot(0, 10, 1, 3);  // odd line: second bank
  host::Frame f = m.render();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  EXPECT_FALSE(f.text.has_value());
  EXPECT_EQ(testing::pixel(f, 0, 0), 0x0000AAu);   // background colour 1
  EXPECT_EQ(testing::pixel(f, 10, 1), 0xAAAAAAu);  // the mode's palette 1: white
  m.bios->setCgaPaletteSet(0);
  f = m.render();
  EXPECT_EQ(testing::pixel(f, 10, 1), 0xAA5500u);  // palette 0: brown
  EXPECT_EQ(testing::pixel(f, 11, 1), 0x0000AAu);
}

}  // namespace
}  // namespace lumi::pc
