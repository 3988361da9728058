// Pixels written the way the slide show's scan-line writers and picture copies write
// them, compared with the rendered picture pixel for pixel: planar write mode 2 under a
// bit mask after a latch read, CGA even/odd banks on every card that has the CGA modes,
// Hercules banks, mode 0x13 bytes (one by one and in blocks), the linear two-colour 0x11, and BIOS write dot.
#include <gtest/gtest.h>

#include <functional>

#include "machine_fixture.h"
#include "pc/video/ega_vga.h"
#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

using testing::pixel;
using testing::VideoMachine;

// Colour of a test picture's pixel: every palette index, in a pattern that differs from
// one byte, bank and row to the next.
uint8_t pattern(int x, int y, int colours) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 9) % colours); }

// Counts the pixels of a frame that differ from the expected picture; reports the first.
int mismatches(const host::Frame& f, const std::function<uint32_t(int, int)>& expected) {
  int bad = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const uint32_t want = expected(x, y);
      if (pixel(f, x, y) != want && bad++ == 0) {
        ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << pixel(f, x, y)
                      << " instead of " << want;
      }
    }
  }
  return bad;
}

// The planar writer: write mode 2, one bit of the mask per pixel, a read to load the
// latches, then the colour; the controller is put back as a mode set leaves it.
void planarRow(Bus& bus, uint32_t rowStart, int x0, const std::vector<uint8_t>& colours) {
  bus.out8(0x3CE, gc::kRotate);
  bus.out8(0x3CF, 0x00);
  bus.out8(0x3CE, gc::kMode);
  bus.out8(0x3CF, 0x02);
  bus.out8(0x3CE, gc::kBitMask);
  for (size_t i = 0; i < colours.size(); ++i) {
    const int x = x0 + static_cast<int>(i);
    bus.out8(0x3CF, static_cast<uint8_t>(0x80 >> (x % 8)));
    const uint32_t at = rowStart + static_cast<uint32_t>(x / 8);
    bus.read8(at);
    bus.write8(at, colours[i]);
  }
  bus.out8(0x3CF, 0xFF);
  bus.out8(0x3CE, gc::kMode);
  bus.out8(0x3CF, 0x00);
}

// The default 16-colour palettes: the 64-colour set on 350/480 lines, RGBI on 200.
constexpr uint8_t kPalette64[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

struct PlanarCase {
  const char* profile;
  uint8_t mode;
  bool twoHundred;  // 200-line mode: the RGBI colours
};

TEST(PlanarWriter, WriteModeTwoUnderABitMaskDrawsEveryColourAndKeepsNeighbours) {
  for (const PlanarCase& c : {PlanarCase{"ega", 0x10, false}, PlanarCase{"vga", 0x12, false},
                              PlanarCase{"vga", 0x10, false}, PlanarCase{"ega", 0x0E, true},
                              PlanarCase{"vga", 0x0D, true}, PlanarCase{"ega-on-cga-monitor", 0x0E, true}}) {
    SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode));
    VideoMachine m(c.profile);
    m.bios->setMode(c.mode);
    const int width = m.render().width;
    const uint32_t stride = static_cast<uint32_t>(width / 8);
    // A background of colour 9 written a byte at a time, then a block of single pixels
    // that starts and ends inside a byte.
    m.bus.out8(0x3CE, gc::kSetReset);
    m.bus.out8(0x3CF, 9);
    m.bus.out8(0x3CE, gc::kEnableSetReset);
    m.bus.out8(0x3CF, 0x0F);
    for (uint32_t a = 0; a < stride * 40; ++a) m.bus.write8(0xA0000 + a, 0);
    m.bus.out8(0x3CF, 0x00);
    const int x0 = 13;
    const int w = 45;
    for (int y = 2; y < 30; ++y) {
      std::vector<uint8_t> row;
      for (int i = 0; i < w; ++i) row.push_back(pattern(x0 + i, y, 16));
      planarRow(m.bus, 0xA0000 + static_cast<uint32_t>(y) * stride, x0, row);
    }
    auto colourOf = [&](uint8_t index) {
      return c.twoHundred ? kRgbiColours[index] : egaColour(kPalette64[index]);
    };
    const host::Frame f = m.render();
    EXPECT_EQ(mismatches(f, [&](int x, int y) -> uint32_t {
                if (y >= 40) return 0;
                if (y >= 2 && y < 30 && x >= x0 && x < x0 + w) return colourOf(pattern(x, y, 16));
                return colourOf(9);
              }), 0);
  }
}

TEST(PlanarWriter, BiosPaletteCallsAndTheDacRecolourThePicture) {
  VideoMachine ega("ega");
  ega.bios->setMode(0x10);
  ega.bios->writeDot(0, 0, 0, 1);
  ega.bios->writeDot(0, 1, 0, 2);
  ega.bios->setPaletteRegister(1, 0x24);
  const uint8_t all[17] = {0x00, 0x24, 0x3F, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                           0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01};
  EXPECT_EQ(pixel(ega.render(), 0, 0), egaColour(0x24));
  ega.bios->setAllPalette(all);
  EXPECT_EQ(pixel(ega.render(), 1, 0), 0xFFFFFFu);
  EXPECT_EQ(static_cast<EgaVgaCard&>(*ega.cards[0]).attribute()[ac::kOverscan], 0x01);

  // On a VGA the palette registers pick DAC entries; the BIOS and the ports load them.
  VideoMachine vga("vga");
  vga.bios->setMode(0x12);
  vga.bios->writeDot(0, 0, 0, 1);
  vga.bios->writeDot(0, 1, 0, 2);
  vga.bios->writeDot(0, 2, 0, 3);
  vga.bios->setDacRegister(1, 63, 0, 0);
  const uint8_t block[6] = {0, 21, 0, 1, 2, 3};
  vga.bios->setDacBlock(2, 2, block);
  const host::Frame f = vga.render();
  EXPECT_EQ(pixel(f, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(f, 1, 0), 0x005500u);
  EXPECT_EQ(pixel(f, 2, 0), 0x04080Cu);
  vga.bus.out8(0x3C8, 1);
  for (uint8_t v : {uint8_t{10}, uint8_t{20}, uint8_t{30}}) vga.bus.out8(0x3C9, v);
  EXPECT_EQ(pixel(vga.render(), 0, 0), (uint32_t{dac6to8(10)} << 16) | (uint32_t{dac6to8(20)} << 8) | dac6to8(30));
}

// Every card with the CGA's 320x200 mode takes the same bytes at 0xB8000 and 0xBA000.
TEST(CgaBanks, FourColourBytesShowAlikeOnEveryCard) {
  for (const char* profile : {"cga", "pcjr", "ega", "vga", "mcga", "ega-on-cga-monitor"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(4);
    // The Cga4 writer: four pixels a byte, even lines in the first bank.
    for (int y = 0; y < 200; ++y) {
      const uint32_t row = 0xB8000 + (y & 1) * 0x2000 + (y >> 1) * 80;
      for (int b = 0; b < 80; ++b) {
        uint8_t byte = 0;
        for (int i = 0; i < 4; ++i) byte = static_cast<uint8_t>(byte << 2 | pattern(b * 4 + i, y, 4));
        m.bus.write8(row + b, byte);
      }
    }
    const uint32_t bright[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
    EXPECT_EQ(mismatches(m.render(), [&](int x, int y) { return bright[pattern(x, y, 4)]; }), 0);
    // Letter "1": background blue with intensity, palette 0: bright green, red, yellow.
    m.bios->setCgaBackground(1 + 16);
    m.bios->setCgaPaletteSet(0);
    const uint32_t set0[4] = {0x0000AA, 0x55FF55, 0xFF5555, 0xFFFF55};
    EXPECT_EQ(mismatches(m.render(), [&](int x, int y) { return set0[pattern(x, y, 4)]; }), 0);
    // Letter "2": no intensity, so green, red and brown.
    m.bios->setCgaBackground(0);
    const uint32_t dim[4] = {0x000000, 0x00AA00, 0xAA0000, 0xAA5500};
    EXPECT_EQ(mismatches(m.render(), [&](int x, int y) { return dim[pattern(x, y, 4)]; }), 0);
  }
}

TEST(CgaBanks, TwoColourBytesShowAlikeOnEveryCard) {
  for (const char* profile : {"cga", "pcjr", "ega", "vga", "mcga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(6);
    // As the RLE and MacPaint copies do: even lines to 0xB800, odd ones to 0xBA00.
    for (int y = 0; y < 200; ++y) {
      const uint16_t seg = (y & 1) ? 0xBA00 : 0xB800;
      for (int b = 0; b < 80; ++b) {
        uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | pattern(b * 8 + i, y, 2));
        m.bus.write8(FarPtr{seg, static_cast<uint16_t>((y >> 1) * 80 + b)}, byte);
      }
    }
    EXPECT_EQ(mismatches(m.render(), [](int x, int y) { return pattern(x, y, 2) ? 0xFFFFFFu : 0u; }), 0);
  }
}

TEST(HerculesBanks, EveryLineComesFromItsBankAndRow) {
  VideoMachine m("herc");
  // setModeRaw(7): configuration switch, text then graphics CRTC values, mode control.
  const uint8_t text[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
  const uint8_t graphics[11] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00};
  m.bus.out8(0x3BF, 1);
  m.bus.out8(0x3B8, 0x20);
  for (uint8_t r = 0; r < 12; ++r) {
    m.bus.out8(0x3B4, r);
    m.bus.out8(0x3B5, text[r]);
  }
  m.bus.out8(0x3B8, 0x28);
  for (uint8_t r = 0; r < 11; ++r) {
    m.bus.out8(0x3B4, r);
    m.bus.out8(0x3B5, graphics[r]);
  }
  m.bus.out8(0x3B8, 0x0E);
  for (uint32_t i = 0; i < 0x8000; ++i) m.bus.write8(0xB0000 + i, 0);
  for (int y = 0; y < 348; ++y) {
    for (int b = 0; b < 90; ++b) {
      uint8_t byte = 0;
      for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | pattern(b * 8 + i, y, 2));
      m.bus.write8(0xB0000 + (y % 4) * 0x2000 + (y / 4) * 90 + b, byte);
    }
  }
  const host::Frame f = m.render();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 348);
  EXPECT_EQ(mismatches(f, [](int x, int y) { return pattern(x, y, 2) ? 0xFFFFFFu : 0u; }), 0);
}

TEST(LinearModes, Mode13BytesThroughTheDac) {
  for (const char* profile : {"vga", "mcga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(0x13);
    std::vector<uint8_t> dac(768);
    for (int i = 0; i < 256; ++i) {
      dac[i * 3] = static_cast<uint8_t>(i & 63);
      dac[i * 3 + 1] = static_cast<uint8_t>((i >> 2) & 63);
      dac[i * 3 + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    // The program's loadDac: index 0 on 0x3C8, then all 768 bytes to 0x3C9.
    m.bus.out8(0x3C8, 0);
    for (uint8_t v : dac) m.bus.out8(0x3C9, v);
    // Odd rows go in as one block each, as the picture writer puts them; the block
    // starts mid-row to cross a mapping page.
    for (int y = 0; y < 200; ++y) {
      std::vector<uint8_t> row(320);
      for (int x = 0; x < 320; ++x) row[x] = static_cast<uint8_t>(x + y * 3);
      const uint32_t at = 0xA0000 + static_cast<uint32_t>(y) * 320;
      if (y % 2 == 0) {
        for (int x = 0; x < 320; ++x) m.bus.write8(at + x, row[x]);
      } else {
        m.bus.write8(at, row[0]);
        m.bus.writeBlock(at + 1, row.data() + 1, 319);
      }
    }
    const host::Frame f = m.render();
    EXPECT_EQ(mismatches(f, [&](int x, int y) {
                const int i = (x + y * 3) & 255;
                return uint32_t{dac6to8(dac[i * 3])} << 16 | uint32_t{dac6to8(dac[i * 3 + 1])} << 8 |
                       dac6to8(dac[i * 3 + 2]);
              }), 0);
  }
}

TEST(LinearModes, Mode11BitsAtEightyBytesALine) {
  for (const char* profile : {"vga", "mcga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(0x11);
    for (int y = 0; y < 480; ++y) {
      for (int b = 0; b < 80; ++b) {
        uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | pattern(b * 8 + i, y, 2));
        m.bus.write8(0xA0000 + y * 80 + b, byte);
      }
    }
    EXPECT_EQ(mismatches(m.render(), [](int x, int y) { return pattern(x, y, 2) ? 0xFFFFFFu : 0u; }), 0);
  }
}

struct DotCase {
  const char* profile;
  uint8_t mode;
  int colours;                                  // how many the test draws
  std::function<uint32_t(uint8_t)> colourOf;    // expected rendering of a colour value
};

TEST(WriteDot, DrawsEveryColourInEveryModeAndXorsWithBitSeven) {
  const auto rgbi = [](uint8_t c) { return kRgbiColours[c & 15]; };
  const auto ega64 = [](uint8_t c) { return egaColour(kPalette64[c & 15]); };
  // The 4-colour PCjr mode starts black, green, red and yellow.
  const auto pcjr4 = [](uint8_t c) {
    constexpr uint8_t kStart[4] = {0, 2, 4, 14};
    return kRgbiColours[kStart[c & 3]];
  };
  const auto cga4 = [](uint8_t c) { return kRgbiColours[c == 0 ? 0 : c * 2 + 9]; };
  const auto mono = [](uint8_t c) { return (c & 1) ? 0xFFFFFFu : 0u; };
  const std::vector<DotCase> cases = {
      {"pcjr", 9, 16, rgbi},   {"pcjr", 10, 4, pcjr4}, {"cga", 4, 4, cga4},
      {"cga", 6, 2, mono},     {"ega", 4, 4, cga4},    {"vga", 6, 2, mono},
      {"ega", 0x0D, 16, rgbi}, {"ega", 0x10, 16, ega64}, {"vga", 0x12, 16, ega64},
      {"vga", 0x11, 2, mono},  {"mcga", 0x11, 2, mono},  {"mcga", 4, 4, cga4},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode));
    VideoMachine m(c.profile);
    m.bios->setMode(c.mode);
    // The BiosDots writer: one call per pixel over a block that crosses every bank.
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 21; ++x) {
        m.bios->writeDot(0, static_cast<uint16_t>(x + 3), static_cast<uint16_t>(y + 1), pattern(x, y, c.colours));
      }
    }
    const host::Frame f = m.render();
    EXPECT_EQ(mismatches(f, [&](int x, int y) {
                const bool in = x >= 3 && x < 24 && y >= 1 && y < 10;
                return c.colourOf(in ? pattern(x - 3, y - 1, c.colours) : 0);
              }), 0);
    // XOR twice gives the picture back; once changes the dot.
    const uint8_t xored = static_cast<uint8_t>(0x80 | (c.colours - 1));
    m.bios->writeDot(0, 5, 4, xored);
    EXPECT_NE(m.render().pixels, f.pixels);
    m.bios->writeDot(0, 5, 4, xored);
    EXPECT_EQ(m.render().pixels, f.pixels);
    // Off the screen: nothing, and nothing breaks.
    m.bios->writeDot(0, 2000, 5, 1);
    m.bios->writeDot(0, 5, 60000, 1);
    EXPECT_EQ(m.render().pixels, f.pixels);
  }
}

}  // namespace
}  // namespace lumi::pc
