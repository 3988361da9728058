// Hardware panning over a virtual screen wider than the display, done as the slide show
// does it: offset register for the virtual width, start address and pixel panning
// written after waiting for the vertical retrace on input status bit 3.
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/video/ega_vga.h"
#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

using testing::pixel;
using testing::VideoMachine;

constexpr int kVirtualWidth = 1024;
constexpr uint32_t kStride = kVirtualWidth / 8;
constexpr uint8_t kPalette64[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The virtual picture: no two neighbours alike across and down, nor bytes repeating.
uint8_t picture(int x, int y) { return static_cast<uint8_t>((x + x / 8 * 5 + y * 3) & 15); }

void writeCrtc(Bus& bus, uint8_t reg, uint8_t value) {
  bus.out8(0x3D4, reg);
  bus.out8(0x3D5, value);
}

// Draws the picture plane by plane through the map mask, a byte at a time.
void drawVirtualScreen(Bus& bus, int rows) {
  for (int p = 0; p < 4; ++p) {
    bus.out8(0x3C4, seq::kMapMask);
    bus.out8(0x3C5, static_cast<uint8_t>(1 << p));
    for (int y = 0; y < rows; ++y) {
      for (uint32_t b = 0; b < kStride; ++b) {
        uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | ((picture(b * 8 + i, y) >> p) & 1));
        bus.write8(0xA0000 + y * kStride + b, byte);
      }
    }
  }
  bus.out8(0x3C5, 0x0F);
}

void waitRetrace(Bus& bus, bool inRetrace) {
  for (int guard = 0; guard < 1000000; ++guard) {
    if (((bus.in8(0x3DA) & 8) != 0) == inRetrace) return;
  }
  ADD_FAILURE() << "the retrace never came";
}

// hardwarePan: start address in one retrace, then preset row scan and pixel panning.
void hardwarePan(Bus& bus, int panX, int panY) {
  const uint32_t start = static_cast<uint32_t>(panY) * kStride + static_cast<uint32_t>(panX) / 8;
  waitRetrace(bus, true);
  waitRetrace(bus, false);
  writeCrtc(bus, vcrtc::kStartHigh, static_cast<uint8_t>(start >> 8));
  writeCrtc(bus, vcrtc::kStartLow, static_cast<uint8_t>(start));
  waitRetrace(bus, true);
  writeCrtc(bus, vcrtc::kPresetRow, 0);
  bus.in8(0x3DA);
  bus.out8(0x3C0, 0x33);
  bus.out8(0x3C0, static_cast<uint8_t>(panX % 8));
}

TEST(HardwarePan, WideVirtualScreenInMode10ShowsTheWindowAtThePanPosition) {
  for (const char* profile : {"ega", "vga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(0x10);
    // setupVirtualScreen(1024): 64 words a row, 512 rows fit a 64 KB plane.
    const int rows = 32768 / (kVirtualWidth / 16);
    writeCrtc(m.bus, vcrtc::kOffset, kStride / 2);
    m.bus.setBda8(bda::kColumns, kStride);
    drawVirtualScreen(m.bus, rows);
    struct Pan {
      int x, y;
    };
    for (const Pan p : {Pan{0, 0}, Pan{37, 11}, Pan{384, 0}, Pan{383, 161}, Pan{1, 1}}) {
      SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
      const uint64_t before = m.clock.now();
      hardwarePan(m.bus, p.x, p.y);
      EXPECT_GT(m.clock.now(), before);  // the waits took machine time
      const host::Frame f = m.render();
      ASSERT_EQ(f.width, 640);
      ASSERT_EQ(f.height, 350);
      int bad = 0;
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          const uint32_t want = egaColour(kPalette64[picture(p.x + x, p.y + y)]);
          if (pixel(f, x, y) != want && bad++ == 0) ADD_FAILURE() << "first difference at " << x << "," << y;
        }
      }
      EXPECT_EQ(bad, 0);
    }
  }
}

TEST(HardwarePan, CgaModeOnVgaStartsInWords) {
  // The CGA's 320x200 mode on an EGA or VGA addresses words: its start address of 40
  // words moves the picture up by one pair of lines.
  VideoMachine m("vga");
  m.bios->setMode(4);
  m.bus.write8(0xB8000 + 80 * 3, 0xFF);  // line 6
  writeCrtc(m.bus, vcrtc::kStartHigh, 0);
  writeCrtc(m.bus, vcrtc::kStartLow, 40);
  const host::Frame f = m.render();
  EXPECT_EQ(pixel(f, 0, 4), 0xFFFFFFu);
  EXPECT_EQ(pixel(f, 0, 6), 0u);
}

}  // namespace
}  // namespace lumi::pc
