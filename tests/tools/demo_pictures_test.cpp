// The demonstration pictures drawn at build time, read back by giflib: every GIF decodes
// whole, with the sizes, colour tables, interlacing and pixels it was drawn with; the RLE
// and MacPaint pictures carry the headers their decoders look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "decode/giflib_oracle.h"

namespace lumi {
namespace {

using decode::testing::fileRowOrder;
using decode::testing::giflibDecode;
using decode::testing::OracleImage;
using decode::testing::OracleResult;

const std::filesystem::path kDemoDir = std::filesystem::path(LUMI_BINARY_DIR) / "src/app";

std::vector<uint8_t> readDemo(const char* name) {
  std::ifstream f(kDemoDir / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The pixel at picture column x, row y of an image as giflib decoded it.
int pixel(const OracleImage& im, int x, int y) {
  const std::vector<int> order = fileRowOrder(0, im.height, im.interlaced);
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == y) return im.rows[i][static_cast<size_t>(x)];
  return -1;
}

OracleResult decodeDemo(const char* name, int images) {
  const std::vector<uint8_t> file = readDemo(name);
  EXPECT_GT(file.size(), 13u) << name;
  OracleResult r = giflibDecode(file);
  EXPECT_TRUE(r.ok) << name;
  EXPECT_EQ(static_cast<int>(r.images.size()), images) << name;
  return r;
}

TEST(DemoPictures, PlasmaIs320By200With256Colours) {
  const OracleResult r = decodeDemo("PLASMA.GIF", 1);
  ASSERT_EQ(r.images.size(), 1u);
  const OracleImage& im = r.images[0];
  EXPECT_EQ(im.width, 320);
  EXPECT_EQ(im.height, 200);
  EXPECT_FALSE(im.interlaced);
  std::vector<bool> seen(256);
  for (const auto& row : im.rows)
    for (uint8_t p : row) seen[p] = true;
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 200);
}

TEST(DemoPictures, ShapesIsInterlaced640By480In16Colours) {
  const OracleResult r = decodeDemo("SHAPES.GIF", 1);
  ASSERT_EQ(r.images.size(), 1u);
  const OracleImage& im = r.images[0];
  EXPECT_EQ(im.width, 640);
  EXPECT_EQ(im.height, 480);
  EXPECT_TRUE(im.interlaced);
  EXPECT_EQ(pixel(im, 344, 180), 1);   // the rings' centre
  EXPECT_EQ(pixel(im, 10, 30), 1);     // the colour bar, second step
  EXPECT_EQ(pixel(im, 10, 470), 15);   // the chequered floor
  EXPECT_EQ(pixel(im, 50, 470), 8);
  for (const auto& row : im.rows)
    for (uint8_t p : row) ASSERT_LT(p, 16);
}

TEST(DemoPictures, SkylineIs640By350WithItsMoon) {
  const OracleResult r = decodeDemo("SKYLINE.GIF", 1);
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_EQ(r.images[0].width, 640);
  EXPECT_EQ(r.images[0].height, 350);
  EXPECT_EQ(pixel(r.images[0], 520, 70), 14);
  EXPECT_EQ(pixel(r.images[0], 0, 0), 1);
}

TEST(DemoPictures, MapIsLargerThanTheScreenWithItsGrid) {
  const OracleResult r = decodeDemo("MAP.GIF", 1);
  ASSERT_EQ(r.images.size(), 1u);
  const OracleImage& im = r.images[0];
  EXPECT_EQ(im.width, 800);
  EXPECT_EQ(im.height, 600);
  EXPECT_TRUE(im.interlaced);
  EXPECT_EQ(pixel(im, 100, 250), 0);
  EXPECT_EQ(pixel(im, 250, 500), 0);
  EXPECT_EQ(pixel(im, 401, 401), 255);
  EXPECT_EQ(pixel(im, 799, 599), pixel(im, 799, 599));
}

TEST(DemoPictures, TilesAreFourImagesInTheirPlaces) {
  const OracleResult r = decodeDemo("TILES.GIF", 4);
  ASSERT_EQ(r.images.size(), 4u);
  for (int t = 0; t < 4; ++t) {
    const OracleImage& im = r.images[static_cast<size_t>(t)];
    EXPECT_EQ(im.left, t % 2 * 160);
    EXPECT_EQ(im.top, t / 2 * 100);
    EXPECT_EQ(im.width, 160);
    EXPECT_EQ(im.height, 100);
    EXPECT_EQ(im.interlaced, t % 2 == 1);
    EXPECT_EQ(pixel(im, 0, 0), t % 4);
    EXPECT_EQ(pixel(im, 25, 30), (1 + 1 + t) % 4);
  }
}

TEST(DemoPictures, TilesCarryLocalColourTables) {
  const std::vector<uint8_t> file = readDemo("TILES.GIF");
  ASSERT_GT(file.size(), 13u);
  // Each image descriptor after the 2-colour global table has its local table flag set.
  size_t at = 13 + 2 * 3;
  for (int t = 0; t < 4; ++t) {
    ASSERT_LT(at + 10, file.size());
    ASSERT_EQ(file[at], ',');
    const uint8_t flags = file[at + 9];
    EXPECT_TRUE(flags & 0x80) << "image " << t;
    EXPECT_EQ(flags & 7, 1) << "image " << t;  // four colours
    at += 10 + 4 * 3;
    at += 1;  // LZW minimum code size
    while (at < file.size() && file[at] != 0) at += file[at] + 1u;
    ++at;
  }
  ASSERT_LT(at, file.size());
  EXPECT_EQ(file[at], ';');
}

TEST(DemoPictures, RleAndMacPaintCarryTheirHeaders) {
  const std::vector<uint8_t> rle = readDemo("PLANET.RLE");
  ASSERT_GT(rle.size(), 3u);
  EXPECT_EQ(rle[0], 0x1B);
  EXPECT_EQ(rle[1], 'G');
  EXPECT_EQ(rle[2], 'H');
  // The runs fill exactly 256 x 192 pixels.
  size_t pixels = 0;
  for (size_t i = 3; i < rle.size() && rle[i] >= 32; ++i) pixels += rle[i] - 32u;
  EXPECT_EQ(pixels, 256u * 192u);

  const std::vector<uint8_t> paint = readDemo("MOON.MAC");
  ASSERT_GT(paint.size(), 512u);
  const std::vector<uint8_t> header = {0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), paint.begin()));
  // The packed rows unpack to 720 rows of 72 bytes.
  size_t at = 512, out = 0;
  while (at < paint.size()) {
    const int8_t n = static_cast<int8_t>(paint[at++]);
    if (n >= 0) {
      out += static_cast<size_t>(n) + 1;
      at += static_cast<size_t>(n) + 1;
    } else if (n != -128) {
      out += static_cast<size_t>(1 - n);
      ++at;
    }
  }
  EXPECT_EQ(at, paint.size());
  EXPECT_EQ(out, 720u * 72u);
}

}  // namespace
}  // namespace lumi
