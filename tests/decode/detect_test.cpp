// File kind detection by content, with each test in its order.
#include "decode/detect.h"

#include <gtest/gtest.h>

#include "decode_fixture.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::Rig;

Bytes withAt(Bytes b, size_t at, const std::string& text) {
  if (b.size() < at + text.size()) b.resize(at + text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
  return b;
}

Bytes paintHeader(uint8_t version) {
  Bytes b(700, 0x11);
  const Bytes head = {0, 0, 0, version, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

// `n` non-zero bytes spread over the first 640, then data from byte 640 on.
Bytes sparse(int n) {
  Bytes b(1000, 0);
  for (int i = 0; i < n; ++i) b[static_cast<size_t>(100 + 200 * i)] = 7;
  b[640] = 0x55;
  return b;
}

struct Case {
  const char* what;     // the file
  Bytes file;           // its bytes
  ImageKind kind;       // the kind it must get
  uint16_t paintStart;  // paintDataOffset for MacPaint
};

TEST(DetectKind, FirstMatchingTestDecides) {
  Bytes allZeroThenData(600, 0);
  allZeroThenData[512] = 1;
  auto blankHeader = [&](uint8_t version) {
    Bytes b = Bytes(700, 0x11);
    std::fill(b.begin(), b.begin() + 512, 0);
    b[3] = version;
    return b;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, ImageKind::None, 0},
      {"GIF87a", withAt({}, 0, "GIF87a"), ImageKind::Gif, 0},
      {"GIF with any version", withAt({}, 0, "GIFxyz"), ImageKind::Gif, 0},
      {"lower-case gif", withAt({}, 0, "gif89a"), ImageKind::None, 0},
      {"GIF then ESC G", withAt(withAt({}, 0, "GIF89a"), 10, "\x1bG"), ImageKind::Gif, 0},
      {"ESC G at 0", withAt({}, 0, "\x1bGH"), ImageKind::Rle, 0},
      {"ESC G at 253", withAt(Bytes(300, ' '), 253, "\x1bG"), ImageKind::Rle, 0},
      {"ESC G at 254 is too late", withAt(Bytes(300, ' '), 254, "\x1bG"), ImageKind::None, 0},
      {"ESC G before PNTG", withAt(withAt(Bytes(300, ' '), 65, "PNTG"), 200, "\x1bG"), ImageKind::Rle, 0},
      {"MacBinary PNTG", withAt(Bytes(700, 0x33), 65, "PNTG"), ImageKind::MacPaint, 640},
      {"MacBinary PNTG over a paint header", withAt(paintHeader(2), 65, "PNTG"), ImageKind::MacPaint, 640},
      {"two non-zero bytes before 640", sparse(2), ImageKind::MacPaint, 640},
      {"three non-zero bytes before 640", sparse(3), ImageKind::None, 0},
      {"paint header version 2", paintHeader(2), ImageKind::MacPaint, 512},
      {"paint header version 3", paintHeader(3), ImageKind::MacPaint, 512},
      {"paint header version 0 not zero", paintHeader(0), ImageKind::None, 0},
      {"512 zero bytes then data", allZeroThenData, ImageKind::MacPaint, 512},
      {"blank header but version 2", blankHeader(2), ImageKind::MacPaint, 512},
      {"blank header but version 3", blankHeader(3), ImageKind::MacPaint, 512},
      {"blank header but version 5", blankHeader(5), ImageKind::None, 0},
      {"pnm text", withAt({}, 0, "P6\n2 2\n255\n"), ImageKind::None, 0},
  };
  for (const Case& c : cases) {
    Rig rig(kSmallCapacity);
    rig.show->show.imageKind = static_cast<ImageKind>(9);
    rig.show->decode.paintDataOffset = 0;
    const uint16_t handle = rig.open(c.file);
    rig.show->show.imageKind = detectKind(rig.show->decoder(), handle);
    EXPECT_EQ(rig.show->show.imageKind, c.kind) << c.what;
    if (c.kind == ImageKind::MacPaint) {
      EXPECT_EQ(rig.show->decode.paintDataOffset, c.paintStart) << c.what;
    }
    const ReadHeader h = rig.header();
    EXPECT_EQ(h.handle, handle) << c.what;
    EXPECT_EQ(h.blockIndex, 0) << c.what;
    EXPECT_EQ(h.position, 0) << c.what;
    EXPECT_EQ(h.validCount, std::min<size_t>(c.file.size(), kSmallCapacity)) << c.what;
  }
}

TEST(DetectKind, ShortFileAfterALongOneReadsZerosWithinTheFirst512Bytes) {
  // A stale ESC G from the previous file's block must not make the new one RLE.
  Rig rig(kSmallCapacity);
  rig.show->show.imageKind = detectKind(rig.show->decoder(), rig.open(withAt(Bytes(400, ' '), 100, "\x1bG")));
  ASSERT_EQ(rig.show->show.imageKind, ImageKind::Rle);
  rig.show->show.imageKind = detectKind(rig.show->decoder(), rig.open(Bytes(10, ' ')));
  EXPECT_EQ(rig.show->show.imageKind, ImageKind::None);
}

}  // namespace
}  // namespace lumi::decode
