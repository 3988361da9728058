// The 16 standard colours where the program shows only those: the driver's 16-colour
// mode (as the shipped driver file lays it out, letter "W") on every colour adapter,
// and the EGA's 200-line modes beside its 350-line one. A picture of the 16 colours
// in blocks must show each block in its own colour.
#include <array>

#include "pc/video/driver_card.h"
#include "video/driver.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

// The standard colours as a CGA monitor shows them (colour 6 brown).
constexpr std::array<Rgb, 16> kStandard = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// 320x200 in a 4x4 grid of 80x50 blocks, colour k in block k.
Rgb standardBlocks(int x, int y) { return kStandard[static_cast<size_t>(y / 50 * 4 + x / 80)]; }

// The colour each block shows, read at its centre.
std::array<Rgb, 16> blockColours(const host::Frame& f) {
  std::array<Rgb, 16> c{};
  for (size_t k = 0; k < 16; ++k) {
    c[k] = f.pixels[static_cast<size_t>((k / 4 * 50 + 25) * f.width + k % 4 * 80 + 40)];
  }
  return c;
}

// The driver file's modes with the 16-colour one at letter "W", as the shipped file has them.
void loadShippedDriver(ShowRig& rig) {
  const std::string drv = rig.dir.path + "/VIDEO.DRV";
  const std::vector<uint8_t> image = pc::buildDriverImage({
      {640, 400, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
      {640, 480, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
      {800, 600, 256, 8, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
      {1024, 768, 256, 8, pc::kDriverFlagDac | pc::kDriverFlagLeave, 16, 16},
      {800, 600, 16, 6, pc::kDriverFlagLeave, 8, 8},
  });
  std::ofstream(drv, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                             static_cast<std::streamsize>(image.size()));
  rig.s().show.driverFileName = rig.machine->dos().dosPath(drv);
  LoadDriver(rig.s().output(), rig.s().show.driverFileName);
  rig.allow();
}

TEST(StandardColoursTest, DriverSixteenColourModeShowsTheStandardColoursOnEveryColourAdapter) {
  for (const char* profile : {"vga", "mcga", "cga", "ega"}) {
    ShowRig rig(profile);
    loadShippedDriver(rig);
    rig.showGif(makeGif(rig.dir.path, "std", 320, 200, standardBlocks), 'W');
    ASSERT_TRUE(rig.machine->driverCard().active()) << profile;
    const host::Frame f = rig.frame();
    ASSERT_EQ(f.width, 800) << profile;
    EXPECT_EQ(blockColours(f), kStandard) << profile;
  }
}

// A picture of 16 colours none of which is a standard one, in shaded bands as a
// photograph reduced to 16 colours has them.
Rgb photo(int x, int y) {
  const int k = ((x * x + 3 * y * y) / 1800 + x / 37 + y / 23) % 16;
  return distinctColour(k * 16 + 5);
}

TEST(StandardColoursTest, DriverSixteenColourPhotographLooksAlikeOnEveryColourAdapter) {
  ShowRig ega("ega");
  loadShippedDriver(ega);
  ega.showGif(makeGif(ega.dir.path, "photo", 320, 200, photo), 'W');
  const host::Frame want = ega.frame();
  EXPECT_GE(ShowRig::colours(want).size(), 4u);
  for (const char* profile : {"vga", "mcga", "cga"}) {
    ShowRig rig(profile);
    loadShippedDriver(rig);
    rig.showGif(makeGif(rig.dir.path, "photo", 320, 200, photo), 'W');
    EXPECT_TRUE(rig.frame().pixels == want.pixels) << profile;
  }
}

TEST(StandardColoursTest, EgaShowsTheStandardColoursAlikeIn200And350LineModes) {
  for (const char letter : {'5', '6', '7'}) {
    ShowRig rig("ega");
    rig.showGif(makeGif(rig.dir.path, "std", 320, 200, standardBlocks), letter);
    EXPECT_EQ(blockColours(rig.frame()), kStandard) << letter;
  }
}

}  // namespace
}  // namespace lumi::video::testing
