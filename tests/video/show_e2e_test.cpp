// The M command end to end on GIF files made by netpbm, judged against giflib's own
// decoding: the 256-colour frame equals the picture at DAC precision; every other mode
// shows each GIF colour as one screen colour (or one 2x2 cell where doubled) wherever
// it occurs, within the mode's colour count; a driver mode gets every row; and a whole
// show run by its script pans a 640x480 picture 130 rows down in mode "7"; an image
// whose bottom edge is negative as a signed 16-bit number shows only its first row.
#include <algorithm>
#include <map>
#include <set>

#include <cctype>

#include "decode/decode_fixture.h"
#include "slides/slides_fixture.h"
#include "video/display_setup.h"
#include "video/driver.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

// Many colours in small blocks, so that misplaced rows or columns break the match.
Rgb rich(int x, int y) { return distinctColour((x / 3 * 7 + y / 2 * 13 + x * y / 50) % 256); }

// Counts picture pixels of the visible area whose screen cell differs from the cell
// first seen for the same GIF colour; `cell` is 1, or 2 for doubled modes.
int inconsistencies(const host::Frame& f, const std::vector<Rgb>& oracle, int pictureWidth, int visibleW,
                    int visibleH, int cell) {
  std::map<Rgb, std::array<Rgb, 4>> seen;
  int bad = 0;
  for (int y = 0; y < visibleH; ++y) {
    for (int x = 0; x < std::min(visibleW, pictureWidth); ++x) {
      const Rgb key = oracle[static_cast<size_t>(y * pictureWidth + x)];
      std::array<Rgb, 4> c{};
      for (int k = 0; k < cell * cell; ++k) {
        c[static_cast<size_t>(k)] = f.pixels[static_cast<size_t>((y * cell + k / cell) * f.width + x * cell + k % cell)];
      }
      const auto [it, fresh] = seen.emplace(key, c);
      if (!fresh && it->second != c) ++bad;
    }
  }
  return bad;
}

TEST(ShowE2eTest, Vga256ColourFrameIsThePictureAtDacPrecision) {
  ShowRig rig("vga");
  const std::string gif = makeGif(rig.dir.path, "p", 320, 200, rich);
  rig.showGif(gif, '8');
  const std::vector<Rgb> oracle = giflibPixels(gif, rig.dir.path);
  const host::Frame f = rig.frame();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  ASSERT_EQ(oracle.size(), f.pixels.size());
  int bad = 0;
  for (size_t i = 0; i < oracle.size(); ++i) bad += f.pixels[i] != dac6(oracle[i]);
  EXPECT_EQ(bad, 0);
}

TEST(ShowE2eTest, InterlacedPicturesLandOnTheSameRows) {
  ShowRig rig("vga");
  const std::string plain = makeGif(rig.dir.path, "plain", 320, 200, rich);
  const std::string interlaced = makeGif(rig.dir.path, "inter", 320, 200, rich, "-interlace");
  rig.showGif(plain, '8');
  const host::Frame a = rig.frame();
  rig.showGif(interlaced, '8');
  EXPECT_EQ(rig.frame().pixels, a.pixels);
}

struct ModeCase {
  const char* profile;
  char letter;
  int w, h;        // picture
  int cell;        // screen pixels per picture pixel across and down
  size_t colours;  // most colours the frame may hold
  int frameW, frameH;
};

class ModeE2eTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeE2eTest, EveryGifColourShowsAsOneScreenColourOrCell) {
  const ModeCase& c = GetParam();
  ShowRig rig(c.profile);
  rig.s().show.pcjrModes = true;
  rig.allow();
  const std::string gif = makeGif(rig.dir.path, "p", c.w, c.h, rich);
  rig.showGif(gif, c.letter);
  const host::Frame f = rig.frame();
  ASSERT_EQ(f.width, c.frameW);
  ASSERT_EQ(f.height, c.frameH);
  EXPECT_LE(ShowRig::colours(f).size(), c.colours);
  EXPECT_GE(ShowRig::colours(f).size(), 2u);
  const DisplaySetup& d = rig.s().video.display;
  EXPECT_EQ(d.visibleWidth * c.cell, c.frameW);
  const std::vector<Rgb> oracle = giflibPixels(gif, rig.dir.path);
  EXPECT_EQ(inconsistencies(f, oracle, c.w, std::min(c.w, int{d.visibleWidth}), std::min(c.h, int{d.visibleHeight}),
                            c.cell),
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeE2eTest,
    ::testing::Values(ModeCase{"cga", '1', 320, 200, 1, 4, 320, 200}, ModeCase{"cga", '2', 300, 180, 1, 4, 320, 200},
                      ModeCase{"cga", '3', 400, 300, 1, 4, 320, 200}, ModeCase{"cga", '4', 320, 200, 1, 4, 320, 200},
                      ModeCase{"cga", 'G', 640, 400, 1, 2, 640, 200}, ModeCase{"cga", 'H', 320, 200, 2, 2, 640, 200},
                      ModeCase{"cga", 'O', 700, 250, 1, 2, 640, 200}, ModeCase{"herc", 'H', 720, 400, 1, 2, 720, 348},
                      ModeCase{"herc", 'G', 300, 200, 2, 2, 720, 348}, ModeCase{"vga", 'I', 640, 480, 1, 2, 640, 480},
                      ModeCase{"vga", 'K', 320, 240, 2, 2, 640, 480}, ModeCase{"mcga", 'F', 500, 500, 1, 2, 640, 480},
                      ModeCase{"ega", '7', 640, 350, 1, 16, 640, 350}, ModeCase{"ega", '5', 320, 200, 1, 16, 320, 200},
                      ModeCase{"vga", '6', 640, 200, 1, 16, 640, 200}, ModeCase{"vga", '9', 640, 480, 1, 16, 640, 480},
                      ModeCase{"vga", 'P', 320, 240, 2, 16, 640, 480}, ModeCase{"ega", 'P', 640, 350, 1, 16, 640, 350},
                      ModeCase{"vga", 'Z', 320, 240, 2, 16, 640, 480}, ModeCase{"ega", 'Z', 320, 175, 2, 16, 640, 350},
                      ModeCase{"pcjr", 'Q', 640, 200, 1, 4, 640, 200}, ModeCase{"pcjr", 'R', 320, 200, 1, 16, 320, 200}),
    [](const ::testing::TestParamInfo<ModeCase>& i) {
      return std::string(i.param.profile) + "_" + (std::isalnum(i.param.letter) ? std::string(1, i.param.letter) : "x") +
             std::to_string(i.index);
    });

TEST(ShowE2eTest, EgaSixteenColoursFillTheScreenWithTheBackgroundColour) {
  ShowRig rig("ega");
  const std::string gif = makeGif(rig.dir.path, "p", 600, 300, [](int x, int y) {
    return distinctColour(((x / 20 + y / 10) % 16) * 16 + 3);
  });
  rig.showGif(gif, '7');
  const host::Frame f = rig.frame();
  EXPECT_LE(ShowRig::colours(f).size(), 16u);
  // The GIF's background colour (index 0 of the table the encoder sorted) takes slot 0,
  // which also fills the screen around the picture.
  std::ifstream in(gif, std::ios::binary);
  uint8_t head[16];
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(head[11], 0);
  const Rgb background = uint32_t{head[13]} << 16 | uint32_t{head[14]} << 8 | head[15];
  const std::vector<Rgb> oracle = giflibPixels(gif, rig.dir.path);
  const auto at = std::find(oracle.begin(), oracle.end(), background);
  ASSERT_NE(at, oracle.end());
  const auto i = static_cast<size_t>(at - oracle.begin());
  EXPECT_EQ(f.pixels[349 * 640 + 639], f.pixels[i / 600 * 640 + i % 600]);
  EXPECT_EQ(rig.planarPixel(639, 349, rig.rowOutput().planeStride), 0);
  EXPECT_EQ(rig.planarPixel(static_cast<uint32_t>(i % 600), static_cast<uint32_t>(i / 600),
                            rig.rowOutput().planeStride), 0);
}

TEST(ShowE2eTest, DriverModeGetsEveryRowAndPansByRedraw) {
  ShowRig rig("vga");
  const std::string drv = rig.dir.path + "/VIDEO.DRV";
  const std::vector<uint8_t> image =
      pc::buildDriverImage({{640, 400, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 4},
                            {800, 600, 256, 8, 0, 8, 8}});
  std::ofstream(drv, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                             static_cast<std::streamsize>(image.size()));
  rig.s().show.driverFileName = rig.machine->dos().dosPath(drv);
  LoadDriver(rig.s().output(), rig.s().show.driverFileName);
  rig.allow();
  const std::string gif = makeGif(rig.dir.path, "p", 640, 440, rich);
  rig.showGif(gif, 'S');
  pc::DriverCard& card = rig.machine->driverCard();
  EXPECT_EQ(card.currentMode(), 0);
  EXPECT_EQ(card.rowsPut(), 400u) << "rows below the driver's screen are only stored";
  EXPECT_EQ(rig.s().video.modeSet.driverModeFlags, pc::kDriverFlagDac | pc::kDriverFlagLeave);
  EXPECT_TRUE(rig.s().video.display.dacDriver);
  const host::Frame f = rig.frame();
  ASSERT_EQ(f.width, 640);
  const std::vector<Rgb> oracle = giflibPixels(gif, rig.dir.path);
  EXPECT_EQ(inconsistencies(f, oracle, 640, 640, 400, 1), 0);
  rig.obey("PD");
  EXPECT_EQ(rig.s().video.pan.panY, 40);
  EXPECT_EQ(card.rowsPut(), 400u + 10 * 400u);  // ten steps of 4 rows, each a full redraw
  std::vector<Rgb> shifted(oracle.begin() + 40 * 640, oracle.end());
  EXPECT_EQ(inconsistencies(rig.frame(), shifted, 640, 640, 400, 1), 0);
}

// The show takes an image's bottom edge (top plus height) as a signed 16-bit number: from
// 32768 on it is negative, every row is beyond it, and the image ends after its first row,
// interlaced or not. Three white rows of a taller image, on a black screen.
TEST(ShowE2eTest, AnImageWhoseBottomEdgeIsNegativeShowsOnlyItsFirstRow) {
  struct EdgeCase {
    uint16_t height;  // the image descriptor's
    bool interlaced;
    std::set<int> whiteRows;  // of the screen's first 24
  };
  const std::set<int> firstThree = {0, 1, 2};
  for (const EdgeCase& c : {EdgeCase{3, false, firstThree}, EdgeCase{3, true, firstThree},
                            EdgeCase{32767, false, firstThree}, EdgeCase{32767, true, {0, 8, 16}},
                            EdgeCase{32768, false, {0}}, EdgeCase{40000, false, {0}}, EdgeCase{40000, true, {0}}}) {
    SCOPED_TRACE(std::to_string(c.height) + (c.interlaced ? " interlaced" : ""));
    ShowRig rig("vga");
    // Logical screen 320x200, a global table of black and white, the three rows white.
    decode::testing::Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xC8, 0x00, 0x80, 0, 0,
                                  0, 0, 0, 0xFF, 0xFF, 0xFF};
    const decode::testing::Bytes d = decode::testing::imageDescriptor(0, 0, 320, c.height, c.interlaced);
    gif.insert(gif.end(), d.begin(), d.end());
    gif.push_back(2);  // minimum code size
    const decode::testing::Bytes raster = decode::testing::subBlocks(
        decode::testing::packCodes(decode::testing::encode(decode::testing::Bytes(3 * 320, 1), 2, true)));
    gif.insert(gif.end(), raster.begin(), raster.end());
    gif.push_back(0x3B);
    const std::string path = rig.dir.path + "/edge.gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    rig.showGif(path, '8');
    const host::Frame f = rig.frame();
    ASSERT_EQ(f.width, 320);
    for (int y = 0; y < 24; ++y) {
      const Rgb want = c.whiteRows.count(y) ? 0xFFFFFFu : 0u;
      int wrong = 0;
      for (int x = 0; x < 320; ++x) wrong += f.pixels[static_cast<size_t>(y * 320 + x)] != want;
      EXPECT_EQ(wrong, 0) << "row " << y;
    }
  }
}

class ScriptE2eTest : public slides::testing::SlidesTest {};

TEST_F(ScriptE2eTest, PanningDownA640x480PictureInMode7) {
  ScratchDir dir;
  const std::string gif = makeGif(dir.path, "tall", 640, 480, rich);
  std::filesystem::copy_file(gif, work() / "TALL.GIF");
  writeScript("FTALL.GIF\nM7\nPD\nQ\n");
  const slides::testing::RunResult r = run(config("ega"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(show().video.pan.panMaxY, 130);
  EXPECT_EQ(show().video.pan.panY, 130);
  EXPECT_EQ(show().video.display.visibleHeight, 350);
}

}  // namespace
}  // namespace lumi::video::testing
