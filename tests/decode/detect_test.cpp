// File kind detection by content, with each test in its order.
#include "decode/detect.h"

#include <gtest/gtest.h>

#include "decode_fixture.h"
#include "paint_rig.h"
#include "slides/main.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::PictureRig;
using testing::Rig;

// Lays `text` over a copy of `b` from offset `at`, so the caller's bytes stay as they were. A
// buffer that is too short grows with zeros just far enough: an empty one with "GIF87a" at 0
// becomes exactly 6 bytes, while 300 spaces with two characters at 253 stay 300 bytes.
Bytes withAt(Bytes b, size_t at, const std::string& text) {
  if (b.size() < at + text.size()) b.resize(at + text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
  return b;
}

// The 0x11 fill leaves far more than two non-zero bytes before 640, so the file cannot pass as the
// sparse kind, and the version in byte 3 has to decide.
Bytes paintHeader(uint8_t version) {
  Bytes b(700, 0x11);
  const Bytes head = {0, 0, 0, version, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

// `n` non-zero bytes spread over the first 640, then data from byte 640 on.
Bytes sparse(int n) {
  Bytes b(1000, 0);
  // The offsets are 100, 300 and 500, so `n` may be at most 3: a fourth byte would land at 700,
  // behind the limit it is meant to test.
  for (int i = 0; i < n; ++i) b[static_cast<size_t>(100 + 200 * i)] = 7;
  b[640] = 0x55;
  return b;
}

// One row of the tables in both table-driven tests. `paintStart` is compared for MacPaint alone;
// the 0 beside other kinds is not checked.
struct Case {
  const char* what;     // the file
  Bytes file;           // its bytes
  ImageKind kind;       // the kind it must get
  uint16_t paintStart;  // paintDataOffset for MacPaint
};

TEST(DetectKind, FirstMatchingTestDecides) {
  Bytes allZeroThenData(600, 0);
  allZeroThenData[512] = 1;
  // Zeros up to byte 511, then 0x11 to the end: 128 non-zero bytes lie between 512 and 639, too
  // many for the sparse kind. Only byte 3 differs from one call to the next.
  auto blankHeader = [&](uint8_t version) {
    Bytes b = Bytes(700, 0x11);
    std::fill(b.begin(), b.begin() + 512, 0);
    b[3] = version;
    return b;
  };
  // Files that carry two signatures at once pin the order of the tests: GIF wins over ESC G, ESC G
  // over PNTG, and PNTG over a paint header. The pair at 253 and 254 marks the last offset where
  // ESC G still counts.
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
    // Starting from 0, a 512 or 640 found below must have been written by the detection.
    rig.show->decode.paintDataOffset = 0;
    const uint16_t handle = rig.open(c.file);
    rig.show->show.imageKind = detectKind(rig.show->decoder(), handle);
    EXPECT_EQ(rig.show->show.imageKind, c.kind) << c.what;
    if (c.kind == ImageKind::MacPaint) {
      EXPECT_EQ(rig.show->decode.paintDataOffset, c.paintStart) << c.what;
    }
    // Detection must leave the reader at the start of the file with its first block loaded; the
    // valid count is the file's size or the block's capacity, whichever is smaller, and so 0 for
    // the empty file.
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
  // Without this the second half would prove nothing, as there would be no RLE signature to leave
  // behind.
  ASSERT_EQ(rig.show->show.imageKind, ImageKind::Rle);
  // Ten bytes end well before offset 100, where the first file had its ESC G, and the same rig is
  // used again.
  rig.show->show.imageKind = detectKind(rig.show->decoder(), rig.open(Bytes(10, ' ')));
  EXPECT_EQ(rig.show->show.imageKind, ImageKind::None);
}

// Pictures that leave non-zero bytes behind byte 511 of the data area: a GIF of noise,
// a plain MacPaint picture, the same behind a MacBinary header (whose bytes 512 to 639
// are header and zero, 640 the first row's data) and an RLE picture.
Bytes noiseGif() {
  Bytes b = testing::gifHeader(320, 200, 256);
  const Bytes d = testing::imageDescriptor(0, 0, 320, 200);
  b.insert(b.end(), d.begin(), d.end());
  b.push_back(8);
  Bytes pixels;
  for (int i = 0; i < 320 * 200; ++i) pixels.push_back(static_cast<uint8_t>(testing::scramble(i, 0, 9)));
  // Pixels become LZW codes, then packed bytes, then sub-blocks of up to 255 bytes with a
  // terminator. With code size 8 the codes start 9 bits wide, 256 clears the table and 257 ends
  // the data.
  const Bytes raster = testing::subBlocks(testing::packCodes(testing::encode(pixels, 8, true)));
  b.insert(b.end(), raster.begin(), raster.end());
  b.push_back(0x3B);
  return b;
}

// The picture data starts at 512, or at 640 when the 128-byte MacBinary header stands in front.
Bytes paintFile(bool macBinary) {
  Bytes b(macBinary ? 128 : 0, 0);
  if (macBinary) std::copy_n("PNTGMPNT", 8, b.begin() + 65);
  Bytes header(512, 0);
  header[3] = 2;
  std::fill_n(header.begin() + 4, 8, 0xFF);
  b.insert(b.end(), header.begin(), header.end());
  // Each row is one run of two bytes, so 720 rows take 1440 bytes, all of them non-zero.
  for (int row = 0; row < 720; ++row) {
    b.push_back(0xB9);  // 72 times the next byte
    b.push_back(static_cast<uint8_t>(row % 3 == 0 ? 0x0F : 0xF0));
  }
  return b;
}

// Run lengths are stored with 32 added, and each pair covers 32 pixels: row 5 writes 37 and 59,
// for runs of 5 and 27. Eight pairs make a row of 256 pixels.
Bytes rleFile() {
  Bytes b = {0x1B, 'G', 'H'};
  for (int row = 0; row < 192; ++row) {
    for (int pair = 0; pair < 8; ++pair) {
      b.push_back(static_cast<uint8_t>(32 + row % 32));
      b.push_back(static_cast<uint8_t>(32 + 32 - row % 32));
    }
  }
  return b;
}

// Runs every short file after every previous picture, each pair in a rig of its own, so that what
// is left in memory comes from that one picture.
TEST(DetectKind, ShortFileAfterAPictureIsTakenForWhatItHolds) {
  struct Previous {
    const char* what;
    Bytes file;
    const char* mode;  // the M command that shows it
  };
  const std::vector<Previous> previous = {
      {"a GIF", noiseGif(), "M1"},
      {"a MacPaint picture", paintFile(false), "M1"},
      {"a MacPaint picture behind MacBinary", paintFile(true), "M1"},
      {"an RLE picture", rleFile(), "M"},
  };
  auto zeroBut = [](size_t n, size_t at) {
    Bytes b(n, 0);
    b[at] = 0x55;
    return b;
  };
  // The files expected to be None are zero throughout, save for one with a byte at 639, so a
  // picture kind could only come from leftovers. The MacPaint header is built with an explicit
  // length of 4 because a plain literal would end at its first zero.
  const std::vector<Case> files = {
      {"an empty file", {}, ImageKind::None, 0},
      {"1 zero byte", Bytes(1, 0), ImageKind::None, 0},
      {"100 zero bytes", Bytes(100, 0), ImageKind::None, 0},
      {"511 zero bytes", Bytes(511, 0), ImageKind::None, 0},
      {"512 zero bytes", Bytes(512, 0), ImageKind::None, 0},
      {"640 zero bytes", Bytes(640, 0), ImageKind::None, 0},
      {"640 bytes, the last one not zero", zeroBut(640, 639), ImageKind::None, 0},
      // Short files whose own bytes make a picture.
      {"513 bytes, the last one not zero", zeroBut(513, 512), ImageKind::MacPaint, 512},
      {"641 bytes, the last one not zero", zeroBut(641, 640), ImageKind::MacPaint, 640},
      {"a 100-byte MacPaint header", withAt(Bytes(100, 0), 0, std::string("\0\0\0\2", 4) + std::string(8, '\xFF')),
       ImageKind::MacPaint, 512},
      {"ESC G in 100 bytes", withAt(Bytes(100, 0), 50, "\x1bGH"), ImageKind::Rle, 0},
      {"a bare GIF header", withAt({}, 0, "GIF89a"), ImageKind::Gif, 0},
  };
  for (const Previous& p : previous) {
    for (const Case& c : files) {
      const std::string what = c.what + std::string(" after ") + p.what;
      PictureRig rig("vga");
      slides::BuildAllowedModes(rig.s());
      rig.openBytes(p.file);
      ASSERT_NE(rig.s().show.imageKind, ImageKind::None) << what;
      rig.obey(p.mode);
      // Kept before the short file is opened, as the reference for the comparison at the end.
      const host::Frame shown = rig.frame();
      rig.openBytes(c.file);
      EXPECT_EQ(rig.s().show.imageKind, c.kind) << what;
      if (c.kind == ImageKind::MacPaint) {
        EXPECT_EQ(rig.s().decode.paintDataOffset, c.paintStart) << what;
      }
      // The remaining check is for unrecognised files only; a recognised one may rightly change
      // the screen.
      if (c.kind != ImageKind::None) continue;
      // M does nothing for it: the previous picture stays on the screen.
      rig.obey("M1");
      EXPECT_EQ(rig.frame().pixels, shown.pixels) << what;
    }
  }
}

}  // namespace
}  // namespace lumi::decode
