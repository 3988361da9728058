// The DAC's pel mask (port 0x3C6) on the cards that have a DAC: the screen shows the
// colour of the pixel's value masked by it, on the MCGA as on the VGA.
#include <gtest/gtest.h>

#include "machine_fixture.h"

namespace lumi::pc::testing {
namespace {

TEST(PelMask, TheScreenShowsTheColourOfTheMaskedValue) {
  for (const char* profile : {"vga", "mcga"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.bios->setMode(0x13);
    m.bios->setDacRegister(0x0F, 63, 0, 0);  // red: what 0x1F shows through a mask of 0x0F
    m.bios->setDacRegister(0x1F, 0, 63, 0);  // green: 0x1F itself
    m.bus.write8(0xA0000, 0x1F);
    EXPECT_EQ(pixel(m.render(), 0, 0), 0x00FF00u);
    m.bus.out8(0x3C6, 0x0F);
    EXPECT_EQ(pixel(m.render(), 0, 0), 0xFF0000u);
    m.bus.out8(0x3C6, 0xFF);
    EXPECT_EQ(pixel(m.render(), 0, 0), 0x00FF00u);
  }
}

}  // namespace
}  // namespace lumi::pc::testing
