// MacPaint decoding into the picture store: the two sample files (one behind a
// MacBinary header), compared with netpbm's macptopbm, and hand-built files for runs
// no encoder writes: the longest repeat, runs the file cuts short, a run that carries
// past the last row, files shorter than their header, and a store smaller than a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/paint.h"
#include "decode/state.h"
#include "paint_rig.h"
#include "shared_data.h"

namespace lumi::decode {
namespace {

using testing::Bitmap;
using testing::Bytes;
using testing::PictureRig;
using testing::readFile;
using testing::readPbm;
using testing::runTool;

constexpr uint8_t kStale = 0x5A;  // what the store held before the picture

const std::string kSamples = std::string(LUMI_SHARED_DIR) + "/testdata/macpaint/";

// A sample copied into the rig's own folder and opened there, as pic0.
bool openSample(PictureRig& rig, const std::string& name) {
  if (!lumi::testing::haveSharedData(kSamples + name)) return false;
  rig.openBytes(readFile(kSamples + name));
  return true;
}

// The picture in the store as a bitmap (store bit 0 is black).
Bitmap storeBitmap(PictureRig& rig) {
  Bitmap b{576, 720, std::vector<bool>(576 * 720)};
  for (uint32_t i = 0; i < kPaintBytes; ++i) {
    const uint8_t v = rig.store(i);
    for (int bit = 0; bit < 8; ++bit) b.black[i * 8 + static_cast<uint32_t>(bit)] = ((v >> (7 - bit)) & 1) == 0;
  }
  return b;
}

// A plain MacPaint file: version 2, a solid black first pattern, the rest of the
// 512-byte header zero, then `body`.
Bytes paintFile(const Bytes& body, size_t headerBytes = 512) {
  Bytes b(headerBytes, 0);
  b[3] = 2;
  for (size_t i = 4; i < 12; ++i) b[i] = 0xFF;
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

void fillStore(PictureRig& rig, uint32_t n, uint8_t v) {
  for (uint32_t i = 0; i < n; ++i) rig.bus().write8(rig.s().decode.mem.pictureBuffer.linear() + i, v);
}

TEST(PaintDecode, SampleBehindMacBinaryMatchesNetpbm) {
  PictureRig rig("cga");
  if (!openSample(rig, "header.mac")) return;
  ASSERT_EQ(rig.s().show.imageKind, decode::ImageKind::MacPaint);
  EXPECT_EQ(rig.s().decode.paintDataOffset, 640);
  rig.obey("M");
  EXPECT_FALSE(rig.s().show.pictureOpen);
  EXPECT_EQ(rig.s().decode.paint.paintRows, 720);
  runTool("macptopbm " + rig.path("pic0") + " > " + rig.path("o.pbm"));
  const Bitmap oracle = readPbm(rig.path("o.pbm"));
  const Bitmap got = storeBitmap(rig);
  EXPECT_EQ(got.blackCount(), 5086);
  EXPECT_TRUE(got.black == oracle.black);
}

// The plain sample's header is version 2 with an empty first pattern; its picture
// data starts at 512 like every plain file's.
TEST(PaintDecode, PlainSampleDecodesAt512) {
  PictureRig rig("cga");
  if (!openSample(rig, "noheader.mac")) return;
  rig.s().decode.paintDataOffset = 512;
  rig.obey("M1");
  runTool("macptopbm " + rig.path("pic0") + " > " + rig.path("o.pbm"));
  const Bitmap got = storeBitmap(rig);
  EXPECT_EQ(got.blackCount(), 5086);
  EXPECT_TRUE(got.black == readPbm(rig.path("o.pbm")).black);
}

// Its header is blank but for version 2: no solid black pattern, no all-zero header.
TEST(PaintDecode, PlainSampleWithABlankVersionTwoHeaderIsDetectedAt512) {
  PictureRig rig("cga");
  if (!openSample(rig, "noheader.mac")) return;
  EXPECT_EQ(rig.s().show.imageKind, decode::ImageKind::MacPaint);
  EXPECT_EQ(rig.s().decode.paintDataOffset, 512);
}

struct RunCase {
  const char* what;   // the file
  Bytes file;         // its bytes
  uint16_t rows;      // paintRows after decoding
  Bytes stored;       // the store's first bytes afterwards
  uint8_t next;       // the byte after them
};

TEST(PaintDecode, RunsAndCutShortFiles) {
  const std::vector<RunCase> cases = {
      {"literal run, bits inverted", paintFile({0x02, 0x00, 0xFF, 0x81}), 0, {0xFF, 0x00, 0x7E}, 0xFF},
      {"repeat, then a literal", paintFile({0xFD, 0x0F, 0x00, 0xAA}), 0, {0xF0, 0xF0, 0xF0, 0xF0, 0x55}, 0xFF},
      {"0x80 repeats 129 times", paintFile({0x80, 0x0F}), 1, Bytes(129, 0xF0), 0xFF},
      {"literal cut short keeps white", paintFile({0x7F, 1, 2, 3}), 1, {0xFE, 0xFD, 0xFC, 0xFF}, 0xFF},
      {"repeat without its byte", paintFile({0x80}), 1, {0xFF}, 0xFF},
      {"no data behind the header", paintFile({}), 0, {0xFF}, 0xFF},
      {"shorter than the header", paintFile({}, 300), 0, {0xFF}, 0xFF},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRig rig("cga");
    fillStore(rig, kPaintBytes + 200, kStale);
    rig.openBytes(c.file);
    rig.s().decode.paintDataOffset = 512;
    rig.obey("M");
    EXPECT_EQ(rig.s().decode.paint.paintRows, c.rows);
    for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(rig.store(static_cast<uint32_t>(i)), c.stored[i]) << i;
    EXPECT_EQ(rig.store(static_cast<uint32_t>(c.stored.size())), c.next);
    EXPECT_EQ(rig.store(kPaintBytes - 1), 0xFF);  // the white fill reaches the last row
    EXPECT_EQ(rig.store(kPaintBytes), kStale);    // and no further
  }
}

// Runs up to byte 51839, then a run of 129: it is stored whole, past the 720th row,
// and the bytes after it are not read.
TEST(PaintDecode, LastRunCarriesPastTheLastRow) {
  Bytes body;
  for (int i = 0; i < 401; ++i) body.insert(body.end(), {0x80, 0xFF});  // 51729 black bytes
  body.insert(body.end(), {0x93, 0xFF});                               // 110 more
  body.insert(body.end(), {0x80, 0x00});                               // 129 white
  body.insert(body.end(), {0x80, 0xFF});                               // never read
  PictureRig rig("cga");
  fillStore(rig, kPaintBytes + 200, kStale);
  rig.openBytes(paintFile(body));
  decodePaint(rig.s().decoder());
  EXPECT_EQ(rig.s().decode.paint.paintRows, 721);
  EXPECT_EQ(rig.store(kPaintBytes - 2), 0x00);
  EXPECT_EQ(rig.store(kPaintBytes - 1), 0xFF);
  EXPECT_EQ(rig.store(kPaintBytes + 127), 0xFF);
  EXPECT_EQ(rig.store(kPaintBytes + 128), kStale);
  rig.obey("M1");
  EXPECT_EQ(rig.s().decode.paint.paintRows, 720);
}

// A store of 40 rows (25600 bytes) takes the first 355 picture rows; the block right
// behind it keeps its bytes, and the rows it cannot hold show white.
TEST(PaintDecode, StoreSmallerThanAPicture) {
  PictureRig rig("cga", 40);
  const std::optional<pc::FarPtr> guard = rig.machine->heap().allocate(640);
  ASSERT_TRUE(guard.has_value());
  ASSERT_EQ(guard->linear(), rig.s().decode.mem.pictureBuffer.linear() + 40 * 640);
  for (uint32_t i = 0; i < 640; ++i) rig.bus().write8(guard->linear() + i, kStale);
  Bytes body;
  for (int i = 0; i < 402; ++i) body.insert(body.end(), {0x80, 0xFF});  // all black
  rig.openBytes(paintFile(body));
  rig.obey("M1");
  for (uint32_t i = 0; i < 640; ++i) ASSERT_EQ(rig.bus().read8(guard->linear() + i), kStale) << i;
  EXPECT_EQ(rig.s().decode.paint.paintRows, 720);
  rig.obey("PD");
  const host::Frame f = rig.frame();
  EXPECT_NE(PictureRig::pixel(f, 32, 0), 0u);  // row 520: beyond the store
}

}  // namespace
}  // namespace lumi::decode
