// The driver's card as the slide show drives it: initialise, set mode, palettes through
// the driver or straight into the shared DAC ports, rows put at any column, leave, and
// the frame it renders; a standard mode set ends the driver mode.
#include <gtest/gtest.h>

#include <memory>

#include "machine_fixture.h"
#include "pc/video/driver_card.h"
#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

using testing::pixel;

// A VGA machine with the driver card listening first, as the PC builds it.
struct DriverMachine {
  Clock clock{ClockKind::Virtual, DateTime{}};  // moves only when charged
  Bus bus{clock};                               // memory and ports
  DriverCard driver{bus};                       // the card behind the driver file
  std::unique_ptr<Adapter> vga;                 // the standard card
  std::unique_ptr<VideoBios> bios;              // its BIOS
  FarPtr image{0x2000, 0};                      // where the program loaded the file

  explicit DriverMachine(const std::vector<DriverModeInfo>& modes) {
    vga = makeAdapter(bus, AdapterSpec{});
    bios = std::make_unique<VideoBios>(bus, std::vector<Adapter*>{vga.get()}, true);
    bios->powerOn();
    const std::vector<uint8_t> file = buildDriverImage(modes);
    bus.writeBlock(image.linear(), file.data(), static_cast<uint32_t>(file.size()));
    call(drvfn::kInit);
  }
  void call(uint16_t function, FarPtr data = {}, uint16_t row = 0, uint16_t count = 0, uint16_t column = 0) {
    DriverCall c;
    c.function = function;
    c.data = data;
    c.row = row;
    c.count = count;
    c.column = column;
    driver.call(image, c);
  }
  host::Frame render() const {
    host::Frame f;
    driver.render(f);
    return f;
  }
};

// The modes the shipped driver file carries.
const std::vector<DriverModeInfo> kModes = {
    {640, 400, 256, 6, kDriverFlagDac | kDriverFlagLeave, 8, 8},
    {640, 480, 256, 6, kDriverFlagDac | kDriverFlagLeave, 8, 8},
    {800, 600, 256, 8, kDriverFlagDac | kDriverFlagLeave, 8, 8},
    {1024, 768, 256, 8, kDriverFlagDac | kDriverFlagLeave, 16, 16},
    {800, 600, 16, 6, kDriverFlagLeave, 8, 8},
};

constexpr uint32_t kRows = 0x30000;     // the program's row buffer
constexpr uint32_t kPalette = 0x40000;  // its palette table

uint8_t picture(int x, int y) { return static_cast<uint8_t>(x * 3 + y * 5 + x / 7); }

TEST(DriverCard, PutRowsAndTheDriversDacMakeTheFrame) {
  DriverMachine m(kModes);
  m.call(drvfn::kSetMode + 3);
  ASSERT_TRUE(m.driver.active());
  // An 8-bit DAC palette, given through the driver.
  for (uint32_t i = 0; i < 256; ++i) {
    m.bus.write8(kPalette + i * 3, static_cast<uint8_t>(i));
    m.bus.write8(kPalette + i * 3 + 1, static_cast<uint8_t>(255 - i));
    m.bus.write8(kPalette + i * 3 + 2, static_cast<uint8_t>(i ^ 0x5A));
  }
  m.call(drvfn::kDacPalette, FarPtr::fromLinear(kPalette));
  // Rows of 1024 pixels, the first ones in two pieces and one running off the edge.
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) m.bus.write8(kRows + x, picture(x, y));
    if (y < 10) {
      m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), static_cast<uint16_t>(y), 100, 0);
      m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows + 100), static_cast<uint16_t>(y), 2000, 100);
    } else {
      m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), static_cast<uint16_t>(y), 1024, 0);
    }
  }
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 768, 1024, 0);    // below the screen
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 0, 1024, 1024);   // right of it
  const host::Frame f = m.render();
  ASSERT_EQ(f.width, 1024);
  ASSERT_EQ(f.height, 768);
  int bad = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint8_t i = picture(x, y);
      const uint32_t want = uint32_t{i} << 16 | uint32_t(255 - i) << 8 | (i ^ 0x5A);
      bad += pixel(f, x, y) != want;
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(m.driver.rowsPut(), 768u + 10u + 2u);
}

TEST(DriverCard, FlaggedModesTakeTheVgaDacPortsAndAStandardModeEndsThem) {
  DriverMachine m(kModes);
  m.call(drvfn::kSetMode + 0);
  m.bus.write8(kRows, 7);
  m.bus.write8(kRows + 1, 200);
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 399, 2, 638);
  // The colour set-up's loadDac: straight to the VGA's DAC, 6-bit values.
  m.bus.out8(0x3C8, 7);
  for (uint8_t v : {uint8_t{63}, uint8_t{32}, uint8_t{1}}) m.bus.out8(0x3C9, v);
  m.bios->setDacRegister(200, 0, 63, 0);
  const uint64_t before = m.driver.generation();
  const host::Frame f = m.render();
  ASSERT_EQ(f.height, 400);
  EXPECT_EQ(pixel(f, 638, 399), (uint32_t{0xFF} << 16) | (uint32_t{dac6to8(32)} << 8) | dac6to8(1));
  EXPECT_EQ(pixel(f, 639, 399), 0x00FF00u);
  EXPECT_EQ(pixel(f, 0, 0), 0u);
  // The text mode restored through the BIOS ends the driver's mode.
  m.bios->setMode(3);
  EXPECT_FALSE(m.driver.active());
  EXPECT_NE(m.driver.generation(), before);
  EXPECT_EQ(m.render().mode, "driver off");
}

TEST(DriverCard, SixteenColourModeShowsTheEgaPaletteOrTheDriversDac) {
  DriverMachine m(kModes);
  m.call(drvfn::kSetMode + 4);
  for (uint8_t i = 0; i < 16; ++i) m.bus.write8(kRows + i, static_cast<uint8_t>(i | 0xF0));
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 5, 16, 784);
  // Before any palette the 16 standard colours show.
  EXPECT_EQ(pixel(m.render(), 784 + 6, 5), 0xAA5500u);
  const uint8_t regs[17] = {0x3F, 0x24, 0x12, 0x09, 0x04, 0x05, 0x14, 0x07, 0x38,
                            0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x00, 0x00};
  for (uint32_t i = 0; i < 17; ++i) m.bus.write8(kPalette + i, regs[i]);
  m.call(drvfn::kEgaPalette, FarPtr::fromLinear(kPalette));
  host::Frame f = m.render();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(f, 784 + i, 5), egaColour(regs[i])) << i;
  // A DAC palette in the mode's six bits: the palette registers now pick DAC entries.
  for (uint32_t i = 0; i < 768; ++i) m.bus.write8(kPalette + i, static_cast<uint8_t>(i % 64));
  m.call(drvfn::kDacPalette, FarPtr::fromLinear(kPalette));
  f = m.render();
  for (int i = 0; i < 16; ++i) {
    const auto c = [&](int k) { return uint32_t{dac6to8(static_cast<uint8_t>((regs[i] * 3 + k) % 64))}; };
    EXPECT_EQ(pixel(f, 784 + i, 5), c(0) << 16 | c(1) << 8 | c(2)) << i;
  }
}

// The program's way on a DAC: the 16 standard indexes as pixels and the 64 EGA colours
// in palette-value order as the DAC table; the default palette registers pick them out.
TEST(DriverCard, SixteenColourModeRoutesPixelsThroughThePaletteRegistersToTheDac) {
  DriverMachine m(kModes);
  m.call(drvfn::kSetMode + 4);
  for (uint8_t i = 0; i < 16; ++i) m.bus.write8(kRows + i, i);
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 0, 16, 0);
  for (uint32_t v = 0; v < 64; ++v) {
    const uint32_t c = egaColour(static_cast<uint8_t>(v));
    for (uint32_t k = 0; k < 3; ++k) m.bus.write8(kPalette + v * 3 + k, static_cast<uint8_t>((c >> (16 - 8 * k)) >> 2 & 63));
  }
  for (uint32_t i = 64 * 3; i < 768; ++i) m.bus.write8(kPalette + i, 0x3F);
  m.call(drvfn::kDacPalette, FarPtr::fromLinear(kPalette));
  const uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  host::Frame f = m.render();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(f, i, 0), standard[i]) << i;
  // Palette registers written through the attribute port (the BIOS's palette call, as
  // for a mode that loads the DAC itself) are the card's too.
  uint8_t identity[17] = {};
  for (uint8_t i = 0; i < 16; ++i) identity[i] = i;
  m.bios->setAllPalette(identity);
  f = m.render();
  EXPECT_EQ(pixel(f, 8, 0), egaColour(8)) << "register 8 holds 8: DAC entry 8";
  EXPECT_EQ(pixel(f, 15, 0), egaColour(15));
  // A new mode starts again from the default registers and the 64 EGA colours.
  m.call(drvfn::kSetMode + 4);
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 0, 16, 0);
  f = m.render();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(f, i, 0), standard[i]) << i;
}

TEST(DriverCard, LeaveUnknownImagesAndBadCallsChangeNothingVisible) {
  DriverMachine m(kModes);
  EXPECT_FALSE(m.driver.active());
  m.call(drvfn::kSetMode + 1);
  EXPECT_EQ(m.render().height, 480);
  m.call(drvfn::kSetMode + 9);   // no such mode
  m.call(0x777);                 // no such function
  EXPECT_EQ(m.driver.currentMode(), 1);
  m.call(drvfn::kLeave);
  EXPECT_FALSE(m.driver.active());
  m.call(drvfn::kPutRow, FarPtr::fromLinear(kRows), 0, 10, 0);  // no mode: ignored
  EXPECT_EQ(m.render().mode, "driver off");
  // A file whose first bytes name another card, by any one byte, is refused and never
  // answers.
  for (size_t at = 0; at < kDriverSignature.size(); ++at) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> other = buildDriverImage(kModes);
    other[at] ^= 0x20;
    EXPECT_FALSE(DriverCard::accepts(other));
    DriverMachine stranger(kModes);
    stranger.bus.writeBlock(stranger.image.linear(), other.data(), static_cast<uint32_t>(other.size()));
    DriverCard fresh(stranger.bus);
    DriverCall init;
    init.function = drvfn::kInit;
    fresh.call(stranger.image, init);
    EXPECT_FALSE(fresh.initialised());
  }
}

TEST(DriverCard, GarbageCallsNeverBreakIt) {
  std::vector<DriverModeInfo> modes = kModes;
  modes.push_back({65535, 65535, 256, 0, 0, 0, 0});  // more than any card can show
  modes.push_back({0, 0, 7, 9, 0, 0, 0});
  DriverMachine m(modes);
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint16_t>(seed >> 12);
  };
  const uint16_t functions[] = {drvfn::kInit, drvfn::kSetMode, drvfn::kEgaPalette, drvfn::kDacPalette,
                                drvfn::kPutRow, drvfn::kLeave};
  for (int i = 0; i < 3000; ++i) {
    uint16_t f = functions[next() % 6];
    if (f == drvfn::kSetMode) f = static_cast<uint16_t>(f + next() % 9);
    if (f == drvfn::kInit && next() % 8) f = drvfn::kPutRow;
    m.call(f, FarPtr{next(), next()}, next(), next(), next());
    if (i % 100 == 0) {
      const host::Frame fr = m.render();
      ASSERT_EQ(fr.pixels.size(), static_cast<size_t>(fr.width) * fr.height);
    }
  }
}

}  // namespace
}  // namespace lumi::pc
