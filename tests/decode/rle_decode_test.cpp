// RLE files that no encoder writes, built here from run lists: where the runs start and
// end, what the decoder keeps in the picture store, the geometry it leaves for the
// copies, and the bounds of the store and of the screens' video memory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decode/rle.h"
#include "decode/state.h"
#include "paint_rig.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::PictureRig;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kStale = 0x5A;  // what the store held before the picture

using Runs = std::vector<std::pair<int, int>>;  // (dark, lit); lit -1: its byte is missing

// `prefix`, then ESC "G" and the type unless type is 0, then each run as its length + 32.
Bytes rleFile(const std::string& prefix, char type, const Runs& runs, const std::string& suffix = "") {
  Bytes b(prefix.begin(), prefix.end());
  if (type != 0) {
    b.push_back(kEsc);
    b.push_back('G');
    b.push_back(static_cast<uint8_t>(type));
  }
  for (const auto& [dark, lit] : runs) {
    b.push_back(static_cast<uint8_t>(dark + 32));
    if (lit >= 0) b.push_back(static_cast<uint8_t>(lit + 32));
  }
  b.insert(b.end(), suffix.begin(), suffix.end());
  return b;
}

// `n` pairs of (dark, lit) runs.
Runs repeated(int n, int dark, int lit) { return Runs(static_cast<size_t>(n), {dark, lit}); }

void fillStore(PictureRig& rig, uint32_t n, uint8_t v) {
  for (uint32_t i = 0; i < n; ++i) rig.bus().write8(rig.s().decode.mem.pictureBuffer.linear() + i, v);
}

struct DecodeCase {
  const char* what;      // the file
  Bytes file;            // its bytes
  char type;             // rleType afterwards
  uint16_t rows;         // rleRows afterwards
  Bytes stored;          // the store's first bytes afterwards; the next one is still stale
};

TEST(RleDecode, RunsAndTheirEnds) {
  const std::vector<DecodeCase> cases = {
      // The ESC after ESC is taken as the byte that is not "G"; the search goes on.
      {"ESC ESC G is passed over", rleFile("\x1b", 'G', repeated(8, 0, 8)), ' ', 0, {}},
      {"file ends after ESC G", rleFile("", 0, {}, "\x1bG"), ' ', 0, {}},
      {"file ends after the type", rleFile("", 'H', {}), 'H', 0, {}},
      {"text before ESC G", rleFile("junk\x1b" "x", 'H', {{0, 8}}), 'H', 0, {0xFF, 0xFF}},
      {"space is an empty run", rleFile("", 'H', {{0, 4}, {4, 0}, {0, 4}}), 'H', 0, {0xFF, 0x00, 0xFF}},
      {"lit run missing at the end", rleFile("", 'H', {{0, 8}, {4, -1}}), 'H', 0, {0xFF, 0xFF, 0x00}},
      {"a part byte is not stored", rleFile("", 'H', {{0, 8}, {5, -1}}), 'H', 0, {0xFF, 0xFF, 0x00}},
      {"mixed pixels in a byte", rleFile("", 'H', {{1, 2}, {1, 0}}), 'H', 0, {0x3C}},
      {"carriage return ends the runs", rleFile("", 'M', {{0, 4}}, "\r\n(((("), 'M', 0, {0xFF}},
      {"closing ESC G N ends the runs", rleFile("", 'M', {{4, 0}}, "\x1bGN(("), 'M', 0, {0x00}},
      {"EOF character ends the runs", rleFile("", 'M', {{0, 4}}, "\x1a(("), 'M', 0, {0xFF}},
      {"any type letter is kept", rleFile("", 'Q', {{0, 4}}), 'Q', 0, {0xFF}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRig rig("cga");
    fillStore(rig, 16, kStale);
    rig.openBytes(c.file);
    ASSERT_EQ(rig.s().show.imageKind, decode::ImageKind::Rle);
    decodeRle(rig.s().decoder());
    EXPECT_EQ(rig.s().decode.rle.rleType, static_cast<uint8_t>(c.type));
    EXPECT_EQ(rig.s().decode.rle.rleRows, c.rows);
    for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(rig.store(static_cast<uint32_t>(i)), c.stored[i]) << i;
    EXPECT_EQ(rig.store(static_cast<uint32_t>(c.stored.size())), kStale);
  }
}

// 200 dark, 100 lit, 10 dark, 202 lit: 512 pixels, two rows of 256 with the lit run
// crossing the end of the first row; the third row is cut short.
TEST(RleDecode, RunsCrossRowsAndOnlyCompleteRowsCount) {
  PictureRig rig("cga");
  rig.openBytes(rleFile("", 'H', {{200, 100}, {10, 202}, {0, 100}}));
  rig.obey("M");
  const RleState& rle = rig.s().decode.rle;
  EXPECT_EQ(rle.rleRows, 2);  // 612 pixels: two rows and 100 pixels of a third
  EXPECT_EQ(rig.store(49), 0x00);
  EXPECT_EQ(rig.store(50), 0xFF);
  EXPECT_EQ(rig.store(74), 0xFF);
  EXPECT_EQ(rig.store(75), 0x00);
  EXPECT_EQ(rig.store(77), 0x0F);  // pixels 308, 309 dark, 310, 311 lit
  EXPECT_EQ(rig.store(78), 0xFF);
  // Row 1 begins 56 pixels into the first lit run: screen line 1 is lit from x = 64 for
  // 44 picture pixels, then dark for 10.
  const host::Frame f = rig.frame();
  EXPECT_NE(PictureRig::pixel(f, 64, 1), 0u);
  EXPECT_NE(PictureRig::pixel(f, 64 + 87, 1), 0u);
  EXPECT_EQ(PictureRig::pixel(f, 64 + 88, 1), 0u);
  EXPECT_EQ(PictureRig::pixel(f, 64 + 107, 1), 0u);
  EXPECT_NE(PictureRig::pixel(f, 64 + 108, 1), 0u);
}

TEST(RleDecode, GeometryByType) {
  PictureRig rig("cga");
  rig.openBytes(rleFile("", 'H', repeated(5 * 256 / 8, 4, 4)));  // 5 rows
  rig.obey("M");
  const RleState& rle = rig.s().decode.rle;
  EXPECT_EQ(rle.rleRows, 5);
  EXPECT_EQ(rle.rlePairs, 2);  // the odd fifth row is not shown
  EXPECT_EQ(rle.rleLeft, 8);
  EXPECT_EQ(rle.rleGap, 16);
  EXPECT_EQ(rle.rleWords, 32);
  EXPECT_NE(PictureRig::pixel(rig.frame(), 64 + 8, 3), 0u);
  EXPECT_EQ(PictureRig::pixel(rig.frame(), 64 + 8, 4), 0u);

  rig.openBytes(rleFile("", 'M', repeated(3 * 256 / 8, 4, 4)));  // 6 medium rows
  rig.obey("M");
  EXPECT_EQ(rle.rleRows, 3);
  EXPECT_EQ(rle.rlePairs, 3);
  EXPECT_EQ(rle.rleGap, 48);
  EXPECT_EQ(rle.rleWords, 16);
  EXPECT_NE(PictureRig::pixel(rig.frame(), 64 + 8, 5), 0u);
  EXPECT_EQ(PictureRig::pixel(rig.frame(), 64 + 256 + 8, 0), 0u);  // 128 pixels wide

  // Another type keeps the medium geometry and shows the new picture through it.
  rig.openBytes(rleFile("", 'X', repeated(8 * 256 / 8, 0, 8)));
  rig.obey("M");
  EXPECT_EQ(rle.rleType, 'X');
  EXPECT_EQ(rle.rleRows, 8);
  EXPECT_EQ(rle.rlePairs, 3);
  EXPECT_EQ(rle.rleWords, 16);
  EXPECT_NE(PictureRig::pixel(rig.frame(), 64, 5), 0u);
  EXPECT_EQ(PictureRig::pixel(rig.frame(), 64, 6), 0u);
}

TEST(RleDecode, UnknownTypeFirstDrawsNothingAndTheFileIsClosed) {
  PictureRig rig("cga");
  rig.openBytes(rleFile("", 'Z', repeated(400, 0, 100)));
  rig.obey("M");
  EXPECT_FALSE(rig.s().show.pictureOpen);
  EXPECT_EQ(rig.s().decode.rle.rleRows, 40000 / 256);
  const host::Frame f = rig.frame();
  EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0u), static_cast<long>(f.pixels.size()));
  // No type byte after ESC G: nothing is decoded, and the file is closed all the same.
  rig.openBytes(rleFile("Only text, then \x1bG", 0, {}));  // ESC G found by detection, no type
  rig.obey("M");
  EXPECT_EQ(rig.s().decode.rle.rleType, ' ');
  EXPECT_EQ(rig.s().decode.rle.rleRows, 0);
  EXPECT_FALSE(rig.s().show.pictureOpen);
}

// A file of endless lit runs fills a store of 19 rows (12160 bytes, less than a
// picture) to its last byte and no further; the block right behind the store keeps
// its bytes, also when "I" inverts.
TEST(RleDecode, OutputStopsAtTheEndOfTheStore) {
  PictureRig rig("cga", 19);
  const std::optional<pc::FarPtr> guard = rig.machine->heap().allocate(640);
  ASSERT_TRUE(guard.has_value());
  ASSERT_EQ(guard->linear(), rig.s().decode.mem.pictureBuffer.linear() + 19 * 640);
  for (uint32_t i = 0; i < 640; ++i) rig.bus().write8(guard->linear() + i, kStale);
  rig.openBytes(rleFile("", 'H', repeated(30000, 0, 223)));
  rig.obey("M");
  EXPECT_EQ(rig.s().decode.rle.rleRows, 190);
  EXPECT_EQ(rig.store(19 * 640 - 1), 0xFF);
  for (uint32_t i = 0; i < 640; ++i) ASSERT_EQ(rig.bus().read8(guard->linear() + i), kStale) << i;
  rig.obey("MI");
  EXPECT_EQ(rig.store(19 * 640 - 1), 0x00);
  for (uint32_t i = 0; i < 640; ++i) ASSERT_EQ(rig.bus().read8(guard->linear() + i), kStale) << i;
}

// 1000 rows of lit pixels: the CGA copy stops after 200 lines, the Hercules copy after
// 348; the rest of each bank keeps the zeros of the mode set.
TEST(RleDecode, TallPicturesAreClippedAtTheScreen) {
  struct Case {
    const char* profile;   // machine
    uint32_t base;         // first bank
    uint32_t banks;        // banks 0x2000 apart
    uint32_t usedBytes;    // bytes of each bank the screen lines take
    int lines;             // screen lines, all lit in the picture's columns
  };
  for (const Case& c : {Case{"cga", 0xB8000, 2, 100 * 80, 200}, Case{"herc", 0xB0000, 4, 87 * 90, 348}}) {
    SCOPED_TRACE(c.profile);
    PictureRig rig(c.profile, 101);
    rig.openBytes(rleFile("", 'H', repeated(1000 * 256 / 128, 0, 128)));
    rig.obey("M");
    EXPECT_EQ(rig.s().decode.rle.rleRows, 1000);
    for (uint32_t bank = 0; bank < c.banks; ++bank) {
      for (uint32_t i = c.usedBytes; i < 0x2000; ++i) ASSERT_EQ(rig.bus().read8(c.base + bank * 0x2000 + i), 0) << bank << " " << i;
    }
    const host::Frame f = rig.frame();
    const int left = c.banks == 2 ? 64 : 104;
    for (int y = 0; y < c.lines; ++y) ASSERT_NE(PictureRig::pixel(f, left + 511, y), 0u) << y;
  }
}

}  // namespace
}  // namespace lumi::decode
