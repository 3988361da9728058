// A 480-line board in place of the EGA (the host's --ega480): each command-line option
// that names such a board (or its mode number) makes "9", "P" and "Z" show on it, pixel
// for pixel as the VGA shows them where the two follow the same colour rules (pictures
// of EGA colours, black and white, the fixed dither palette).
#include <array>

#include "slides/settings.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

// 16 distinct colours of the EGA's 64, in blocks.
Rgb egaBlocks(int x, int y) {
  const int v = ((x / 40 + y / 30 * 3) % 16 * 5 + 3) & 63;
  auto part = [v](int primary, int secondary) {
    return static_cast<uint32_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
  };
  return part(2, 5) << 16 | part(1, 4) << 8 | part(0, 3);
}

Rgb greyRamp(int x, int y) {
  const auto g = static_cast<uint32_t>((x + y) * 255 / 1120);
  return g << 16 | g << 8 | g;
}

Rgb manyColours(int x, int y) { return distinctColour((x / 3 * 7 + y / 2 * 13) % 256); }

struct Case {
  char letter;
  int w, h;
  Recipe recipe;
};

const std::array<Case, 5> kCases{{
    {'9', 640, 480, egaBlocks},
    {'P', 640, 480, greyRamp},    // full size
    {'P', 320, 240, greyRamp},    // doubled, grey cells
    {'Z', 320, 240, egaBlocks},   // doubled, 16 colours
    {'Z', 320, 200, manyColours}, // doubled, dithered
}};

struct Board {
  const char* option;  // on vpslides' command line
  uint8_t mode;        // the board's BIOS mode number
};

TEST(Ega480Test, EveryBoardOptionShowsNinePAndZAsTheVgaDoes) {
  std::vector<host::Frame> want;
  std::vector<std::string> gifs;
  ShowRig vga("vga");
  for (size_t i = 0; i < kCases.size(); ++i) {
    const Case& c = kCases[i];
    gifs.push_back(makeGif(vga.dir.path, "p" + std::to_string(i), c.w, c.h, c.recipe));
    vga.showGif(gifs.back(), c.letter);
    want.push_back(vga.frame());
    ASSERT_EQ(want.back().width, 640);
    ASSERT_EQ(want.back().height, 480);
    ASSERT_GE(ShowRig::colours(want.back()).size(), 2u);
  }
  for (const Board b : {Board{"/A", 38}, Board{"/G", 115}, Board{"/T", 37}, Board{"/P", 80}, Board{"/200", 200}}) {
    ScratchDir programDir;  // no settings file
    ShowRig ega("ega", 600, [&](pc::MachineConfig& c) {
      c.args = {b.option};
      c.ega480 = b.mode;
      c.programHostPath = programDir.path + "/VPSLIDES.EXE";
    });
    slides::ApplySettingsAndOptions(ega.s());
    ega.allow();
    ASSERT_EQ(ega.s().show.output.mode480, b.mode) << b.option;
    for (size_t i = 0; i < kCases.size(); ++i) {
      ega.showGif(gifs[i], kCases[i].letter);
      const host::Frame f = ega.frame();
      EXPECT_EQ(f.width, 640) << b.option << " " << kCases[i].letter << i;
      EXPECT_EQ(f.height, 480) << b.option << " " << kCases[i].letter << i;
      EXPECT_TRUE(f.pixels == want[i].pixels) << b.option << " " << kCases[i].letter << i;
    }
  }
}

}  // namespace
}  // namespace lumi::video::testing
