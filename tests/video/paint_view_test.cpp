// MacPaint pictures made by netpbm's encoder (pbmtomacp) from a generated bitmap,
// plain and behind a MacBinary header made here: each full-size view shows exactly
// what netpbm's macptopbm decodes from the same file, at the top and after scrolling
// to the bottom and back; the half-size view shows each 2x2 cell's level in the
// chosen palette; the sounds that go with the views.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decode/paint.h"
#include "decode/state.h"
#include "decode/paint_rig.h"

namespace lumi::decode {
namespace {

using testing::Bitmap;
using testing::Bytes;
using testing::compareScreen;
using testing::makeBitmap;
using testing::PictureRig;
using testing::readFile;
using testing::readPbm;
using testing::runTool;
using testing::scramble;
using testing::writeFile;
using testing::writePbm;

constexpr uint32_t kBuzzHz = 50;
constexpr uint32_t kChirpHz = 3550;

// Noise (every 2x2 level), a checkerboard, a grid, a disc on a dotted field, diagonals.
bool paintPattern(int x, int y) {
  if (y < 2) return false;
  if (y < 180) return scramble(x, y, 7) % 2 == 0;
  if (y < 300) return (x / 8 + y / 8) % 2 == 0;
  if (y < 420) return x % 5 == 0 || y % 7 == 0;
  if (y < 560) return (x - 288) * (x - 288) + (y - 490) * (y - 490) < 3600 || (x % 2 == 0 && y % 2 == 0);
  return (x + y) % 3 == 0;
}

struct Encoded {
  std::string file;  // the MacPaint file
  Bitmap oracle;     // macptopbm's decoding of it
};

// pbmtomacp's file, with a 128-byte MacBinary header in front when `macBinary`.
Encoded encode(PictureRig& rig, bool macBinary) {
  const std::string pbm = rig.path("in.pbm");
  Encoded e{rig.path("pic.mac"), {}};
  writePbm(pbm, makeBitmap(576, 720, paintPattern));
  runTool("pbmtomacp " + pbm + " > " + rig.path("plain.mac"));
  Bytes file = readFile(rig.path("plain.mac"));
  if (macBinary) {
    Bytes header(128, 0);
    const std::string name = "PICTURE";
    header[1] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), header.begin() + 2);
    std::copy_n("PNTGMPNT", 8, header.begin() + 65);  // file type and creator
    file.insert(file.begin(), header.begin(), header.end());
  }
  writeFile(e.file, file);
  runTool("macptopbm " + e.file + " > " + rig.path("out.pbm"));
  e.oracle = readPbm(rig.path("out.pbm"));
  return e;
}

struct ViewCase {
  const char* profile;     // machine
  int16_t mode480;         // the 480-line mode, 0 none
  const char* line;        // the M command
  int left;                // screen column of picture column 0
  int lines;               // screen lines
  int16_t maxTop;          // paintMaxTop of a 720-row picture
  uint32_t redrawBytes;    // video bytes one redraw writes
  bool macBinary;          // the file has a MacBinary header
};

class PaintView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(PaintView, MatchesNetpbmAtTheTopAndAfterScrolling) {
  const ViewCase c = GetParam();
  PictureRig rig(c.profile);
  if (c.mode480 != 0) rig.s().show.output.mode480 = c.mode480;
  const Encoded e = encode(rig, c.macBinary);
  ASSERT_EQ(e.oracle.width, 576);
  ASSERT_EQ(e.oracle.height, 720);

  rig.open(e.file);
  ASSERT_EQ(rig.s().show.imageKind, decode::ImageKind::MacPaint);
  EXPECT_EQ(rig.s().decode.paintDataOffset, c.macBinary ? 640 : 512);
  rig.obey(c.line);
  const PaintState& paint = rig.s().decode.paint;
  EXPECT_EQ(paint.paintMaxTop, c.maxTop);
  host::Frame f = rig.frame();
  ASSERT_EQ(f.height, c.lines);
  EXPECT_EQ(compareScreen(f, e.oracle, c.left, c.lines, 1), "");

  // Two rows a step to the bottom, one redraw per step.
  const uint64_t before = rig.bus().activity();
  rig.obey("PD");
  EXPECT_EQ(paint.paintTop, c.maxTop);
  EXPECT_EQ(rig.bus().activity() - before, uint64_t{static_cast<uint32_t>(c.maxTop + 1) / 2} * c.redrawBytes);
  EXPECT_EQ(compareScreen(rig.frame(), e.oracle, c.left, c.lines, 1, false, c.maxTop), "");
  rig.obey("Pd");  // already at the bottom
  EXPECT_EQ(paint.paintTop, c.maxTop);

  rig.obey("Pu");
  EXPECT_EQ(paint.paintTop, 0);
  EXPECT_EQ(compareScreen(rig.frame(), e.oracle, c.left, c.lines, 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Views, PaintView,
    ::testing::Values(ViewCase{"cga", 0, "M", 32, 200, 520, 200 * 72, false},
                      ViewCase{"cga", 0, "M1", 32, 200, 520, 200 * 72, true},
                      ViewCase{"ega", 0, "M2", 32, 350, 370, 480 * 72, false},
                      ViewCase{"ega", 0, "M1", 32, 350, 370, 480 * 72, true},
                      ViewCase{"vga", 0x12, "M1", 32, 480, 240, 480 * 72, false},
                      ViewCase{"vga", 0x12, "M", 32, 480, 240, 480 * 72, true},
                      ViewCase{"herc", 0, "M1", 72, 348, 372, 348 * 72, false},
                      ViewCase{"herc", 0, "M2", 72, 348, 372, 348 * 72, true},
                      ViewCase{"mcga", 0, "M1", 32, 480, 240, 480 * 72, false},
                      ViewCase{"mcga", 0, "M", 32, 480, 240, 480 * 72, true}),
    [](const ::testing::TestParamInfo<ViewCase>& i) {
      return std::string(i.param.profile) + (i.param.mode480 != 0 ? "480" : "") +
             (i.param.macBinary ? "_macbinary" : "_plain");
    });

// 100 rows of black, then the file ends: the view shows white below them, and the
// scroll has nowhere to go.
TEST(PaintShort, ShortPictureDoesNotScroll) {
  Bytes file(512, 0);
  for (int row = 0; row < 100; ++row) file.insert(file.end(), {0xB9, 0xFF});  // 72 black bytes
  PictureRig rig("cga");
  rig.openBytes(file);
  ASSERT_EQ(rig.s().show.imageKind, decode::ImageKind::MacPaint);
  rig.obey("M");
  EXPECT_EQ(rig.s().decode.paint.paintMaxTop, -100);
  const uint64_t before = rig.bus().activity();
  rig.obey("PD");
  rig.obey("PU");
  EXPECT_EQ(rig.bus().activity(), before);
  const Bitmap shown = makeBitmap(576, 720, [](int, int y) { return y < 100; });
  EXPECT_EQ(compareScreen(rig.frame(), shown, 32, 200, 1), "");
}

// An EGA colour code (rgbRGB) as the screen shows it.
uint32_t egaRgb(uint8_t c) {
  auto comp = [c](int hi, int lo) { return ((c >> hi) & 1u) * 0xAAu + ((c >> lo) & 1u) * 0x55u; };
  return comp(2, 5) << 16 | comp(1, 4) << 8 | comp(0, 3);
}

struct HalfCase {
  const char* profile;  // machine
  int16_t mode480;      // the 480-line mode, 0 none
  int lines;            // screen lines
};

// Each screen pixel of the half-size view is the level of one 2x2 cell: 1 + the
// cell's white pixels, in palette "A"; lines the screen does not hold are not shown.
TEST(PaintHalf, LevelsAreTheWhiteCountsOfEachCell) {
  for (const HalfCase& c : {HalfCase{"ega", 0, 350}, HalfCase{"vga", 0x12, 480}}) {
    SCOPED_TRACE(c.profile);
    PictureRig rig(c.profile);
    if (c.mode480 != 0) rig.s().show.output.mode480 = c.mode480;
    rig.s().show.output.soundsOn = true;
    const Encoded e = encode(rig, false);
    rig.open(e.file);
    rig.obey("MA");
    EXPECT_EQ(rig.s().decode.paint.paintView, 5);
    EXPECT_EQ(rig.tones(kChirpHz), 1);
    const host::Frame f = rig.frame();
    ASSERT_EQ(f.height, c.lines);
    for (int y = 0; y < c.lines; ++y) {
      for (int x = 0; x < f.width; ++x) {
        uint32_t want = 0;
        if (x >= 152 && x < 152 + 288 && y < 360) {
          const int px = 2 * (x - 152);
          const int white = !e.oracle.at(px, 2 * y) + !e.oracle.at(px + 1, 2 * y) +
                            !e.oracle.at(px, 2 * y + 1) + !e.oracle.at(px + 1, 2 * y + 1);
          want = egaRgb(kPaintPalettes[0][static_cast<size_t>(white)]);
        }
        ASSERT_EQ(PictureRig::pixel(f, x, y), want) << x << "," << y;
      }
    }
    rig.obey("PD");  // nothing to scroll in this view
    EXPECT_EQ(rig.s().decode.paint.paintTop, 0);
  }
}

TEST(PaintHalf, LetterChoosesThePalette) {
  PictureRig rig("ega");
  const Encoded e = encode(rig, false);
  rig.open(e.file);
  const std::string letters = "ABCDEFGHIJKZ3";
  for (const char letter : letters) {
    SCOPED_TRACE(letter);
    rig.obey(std::string("M") + letter);
    const size_t palette = letter >= 'A' && letter <= 'J' ? static_cast<size_t>(letter - 'A') : 6;
    std::set<uint32_t> want;
    for (const uint8_t v : kPaintPalettes[palette]) want.insert(egaRgb(v));
    const host::Frame f = rig.frame();
    std::set<uint32_t> shown;
    for (int y = 0; y < 350; ++y) {
      for (int x = 152; x < 152 + 288; ++x) shown.insert(PictureRig::pixel(f, x, y));
    }
    EXPECT_EQ(shown, want);
  }
}

// Only EGA and VGA have the half-size view: elsewhere a letter gives a buzz and the
// full-size view stays as it was.
TEST(PaintHalf, OtherAdaptersWarn) {
  for (const char* profile : {"cga", "herc", "mcga"}) {
    SCOPED_TRACE(profile);
    PictureRig rig(profile);
    rig.s().show.output.soundsOn = true;
    const Encoded e = encode(rig, false);
    rig.open(e.file);
    rig.obey("M");
    const uint8_t view = rig.s().decode.paint.paintView;
    const host::Frame before = rig.frame();
    rig.obey("MB");
    EXPECT_EQ(rig.tones(kBuzzHz), 1);
    EXPECT_EQ(rig.tones(kChirpHz), 0);
    EXPECT_EQ(rig.s().decode.paint.paintView, view);
    EXPECT_TRUE(rig.frame().pixels == before.pixels);
  }
}

}  // namespace
}  // namespace lumi::decode
