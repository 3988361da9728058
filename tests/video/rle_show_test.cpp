// RLE pictures made by netpbm's encoder (pbmtocis), shown by the M command on CGA,
// on a VGA in mode 6 and on Hercules, compared pixel by pixel with what netpbm's
// decoder (cistopbm) makes of the same file, as decoded, inverted and back again.
#include <gtest/gtest.h>

#include "decode/rle.h"
#include "decode/state.h"
#include "decode/paint_rig.h"

namespace lumi::decode {
namespace {

using testing::Bitmap;
using testing::compareScreen;
using testing::makeBitmap;
using testing::PictureRig;
using testing::readPbm;
using testing::runTool;
using testing::scramble;
using testing::writePbm;

// Short runs, scattered dots, whole white and whole black rows (runs longer than one
// count byte holds, crossing row ends), and blocks.
bool rlePattern(int x, int y) {
  if (y < 8) return x % 3 == 0;
  if (y < 30) return scramble(x, y) % 4 == 0;
  if (y < 44) return false;
  if (y < 58) return true;
  if (y == 58) return x == 0 || x == 255;
  return (x / 16 + y / 12) % 3 == 0 || (x - 128) * (x - 128) + (y - 120) * (y - 120) < 900;
}

struct Encoded {
  std::string file;  // the RLE file
  Bitmap oracle;     // cistopbm's decoding of it
};

Encoded encode(PictureRig& rig, int w, int h) {
  const std::string pbm = rig.path("in.pbm");
  Encoded e{rig.path("pic.rle"), {}};
  writePbm(pbm, makeBitmap(w, h, rlePattern));
  runTool("pbmtocis " + pbm + " > " + e.file);
  runTool("cistopbm " + e.file + " > " + rig.path("out.pbm"));
  e.oracle = readPbm(rig.path("out.pbm"));
  return e;
}

struct Case {
  const char* profile;  // machine
  int width, height;    // picture size: 256x192 is type "H", 128x96 type "M"
  int left;             // screen column of the picture's first pixel
  int lines;            // screen lines
  uint16_t rows;        // rleRows
};

class RleShow : public ::testing::TestWithParam<Case> {};

TEST_P(RleShow, MatchesNetpbmNormalInvertedAndBack) {
  const Case c = GetParam();
  PictureRig rig(c.profile);
  const Encoded e = encode(rig, c.width, c.height);
  ASSERT_EQ(e.oracle.width, c.width);
  ASSERT_EQ(e.oracle.height, c.height);

  rig.open(e.file);
  ASSERT_EQ(rig.s().show.imageKind, decode::ImageKind::Rle);
  rig.obey("M");
  EXPECT_FALSE(rig.s().show.pictureOpen);  // read whole and closed by the first M
  EXPECT_EQ(rig.s().decode.rle.rleType, c.width == 256 ? 'H' : 'M');
  EXPECT_EQ(rig.s().decode.rle.rleRows, c.rows);
  host::Frame f = rig.frame();
  ASSERT_EQ(f.height, c.lines);
  EXPECT_EQ(compareScreen(f, e.oracle, c.left, c.lines, 2), "");

  rig.obey("MI");
  EXPECT_EQ(compareScreen(rig.frame(), e.oracle, c.left, c.lines, 2, true), "");
  rig.obey("mi");
  EXPECT_EQ(compareScreen(rig.frame(), e.oracle, c.left, c.lines, 2), "");
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, RleShow,
    ::testing::Values(Case{"cga", 256, 192, 64, 200, 192}, Case{"cga", 128, 96, 64, 200, 48},
                      Case{"vga", 256, 192, 64, 200, 192}, Case{"herc", 256, 192, 104, 348, 192},
                      Case{"herc", 128, 96, 104, 348, 48}),
    [](const ::testing::TestParamInfo<Case>& i) {
      return std::string(i.param.profile) + (i.param.width == 256 ? "_high" : "_medium");
    });

}  // namespace
}  // namespace lumi::decode
