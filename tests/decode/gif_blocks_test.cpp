// The GIF block structure as the show meets it, judged on the rendered screen: the
// extensions of every kind, wherever they stand, never change a pixel, on the first
// screen or after a pan; and an animation whose encoder left bytes in sub-blocks after
// each image's end code shows every frame as giflib draws them, one over the other,
// without the warning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decode_fixture.h"
#include "giflib_oracle.h"
#include "paint_rig.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::PictureRig;
using testing::scramble;

constexpr uint32_t kBuzzHz = 50;     // the warning
constexpr uint32_t kChirpHz = 3550;  // the notice's first tone

using Pixels = std::function<uint8_t(int x, int y)>;

// "GIF89a", a logical screen and a global table of 256 colours that differ at the
// precision of a 6-bit DAC in green and blue.
Bytes header(uint16_t width, uint16_t height) {
  Bytes b = testing::gifHeader(width, height, 0);
  b[10] = 0x87;  // a global table of 256 entries
  for (int i = 0; i < 256; ++i) {
    b.push_back(static_cast<uint8_t>(i));
    b.push_back(static_cast<uint8_t>(i * 5));
    b.push_back(static_cast<uint8_t>(i * 11));
  }
  return b;
}

Bytes& operator+=(Bytes& a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An image block with LZW data of minimum code size 8. `leftOver` bytes follow the end
// code: in the end code's own sub-blocks when `sameSubBlock`, else in sub-blocks of
// their own before the terminator.
Bytes image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, const Pixels& px,
            const Bytes& leftOver = {}, bool sameSubBlock = false) {
  Bytes pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(px(x, y));
  }
  Bytes data = testing::packCodes(testing::encode(pixels, 8, true));
  if (sameSubBlock) data += leftOver;
  Bytes b = testing::imageDescriptor(left, top, w, h);
  b.push_back(8);
  const bool apart = !sameSubBlock && !leftOver.empty();
  b += testing::subBlocks(data, 255, !apart);
  if (apart) b += testing::subBlocks(leftOver);
  return b;
}

// `n` bytes, none of them zero, none a block introducer.
Bytes noise(size_t n, uint32_t salt) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(0x80 | (scramble(static_cast<int>(i), 1, salt) & 0x7F));
  return b;
}

// One extension of each kind, their data bytes all non-zero: a comment of 300 bytes
// (two sub-blocks), a graphic control extension, the looping application extension and
// a plain-text extension with its text.
Bytes extensions() {
  Bytes b = {0x21, 0xFE};
  b += testing::subBlocks(noise(300, 1));
  b += Bytes{0x21, 0xF9, 4, 0x05, 0x0A, 0x00, 0x07, 0};
  b += Bytes{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0xFF, 0xFF, 0};
  b += Bytes{0x21, 0x01, 12, 0x10, 0x00, 0x20, 0x00, 0x50, 0x00, 0x10, 0x00, 8, 8, 0x0F, 0x01};
  b += testing::subBlocks(noise(40, 2));
  return b;
}

// A 400x260 picture: a 100x10 image at +40+0, so that most of the store's first row is
// no image's, and a 300x240 one at +100+20; extensions where asked.
Bytes picture(bool before, bool between, bool after) {
  Bytes b = header(400, 260);
  if (before) b += extensions();
  b += image(40, 0, 100, 10, [](int x, int y) { return static_cast<uint8_t>(scramble(x, y, 3)); });
  if (between) b += extensions();
  b += image(100, 20, 300, 240, [](int x, int y) { return static_cast<uint8_t>((x / 4 + y / 3 * 7) % 256); });
  if (after) b += extensions();
  b.push_back(0x3B);
  return b;
}

// The settled screen after the M command and after each pan to an edge and back.
std::vector<std::vector<uint32_t>> screens(const std::string& profile, const std::string& mode, const Bytes& file) {
  PictureRig rig(profile);
  slides::BuildAllowedModes(rig.s());
  rig.openBytes(file);
  std::vector<std::vector<uint32_t>> shots;
  for (const char* line : {"", "PD", "PR", "PU", "PL"}) {
    rig.obey(*line ? line : mode);
    shots.push_back(rig.frame().pixels);
  }
  return shots;
}

TEST(GifBlocks, ExtensionsNeverChangeAPixel) {
  struct Screen {
    const char* profile;
    const char* mode;
  };
  struct Placement {
    const char* what;
    bool before, between, after;
  };
  const std::vector<Placement> placements = {
      {"before the first image", true, false, false},
      {"between the images", false, true, false},
      {"after the last image", false, false, true},
      {"everywhere", true, true, true},
  };
  for (const Screen& screen : {Screen{"cga", "M1"}, Screen{"vga", "M8"}, Screen{"ega", "M5"}}) {
    const auto want = screens(screen.profile, screen.mode, picture(false, false, false));
    ASSERT_NE(want[0], want[1]) << screen.profile << ": the picture pans";
    for (const Placement& p : placements) {
      const auto got = screens(screen.profile, screen.mode, picture(p.before, p.between, p.after));
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i]) << screen.profile << " " << screen.mode << ", extensions " << p.what
                                   << ", screen " << i << " (the first, then after PD, PR, PU, PL)";
      }
    }
  }
}

// An animation on a 320x200 screen: a full-screen first frame, then 255 frames of
// noise from 16x16 to 31x31 pixels at places all over it; behind each end code the
// bytes `leftOver` as `sameSubBlock` says. The frames' data end at many places of the
// decoder's 256-byte window, so that a few bytes after some end code lie beyond what it
// has read (one or two nearly always fit in it).
Bytes animation(const Bytes& leftOver, bool sameSubBlock) {
  Bytes b = header(320, 200);
  b += image(0, 0, 320, 200, [](int x, int y) { return static_cast<uint8_t>(x + y); }, leftOver, sameSubBlock);
  for (int i = 1; i < 256; ++i) {
    const auto w = static_cast<uint16_t>(16 + i % 16);
    const auto h = static_cast<uint16_t>(16 + i / 16);
    const auto left = static_cast<uint16_t>(i * 53 % (320 - w));
    const auto top = static_cast<uint16_t>(i * 29 % (200 - h));
    b += image(left, top, w, h, [i](int x, int y) { return static_cast<uint8_t>(scramble(x, y, static_cast<uint32_t>(i))); },
               leftOver, sameSubBlock);
  }
  b.push_back(0x3B);
  return b;
}

// giflib's frames drawn in turn on the logical screen, as the colours a 6-bit DAC gives.
std::vector<uint32_t> giflibScreen(const Bytes& file, int width, int height, size_t& frames) {
  const testing::OracleResult oracle = testing::giflibDecode(file);
  EXPECT_TRUE(oracle.ok);
  frames = oracle.images.size();
  std::vector<uint8_t> canvas(static_cast<size_t>(width * height), 0);
  for (const testing::OracleImage& img : oracle.images) {
    for (size_t r = 0; r < img.rows.size(); ++r) {
      for (size_t x = 0; x < img.rows[r].size(); ++x) {
        canvas[static_cast<size_t>(img.top + static_cast<int>(r)) * static_cast<size_t>(width) +
               static_cast<size_t>(img.left) + x] = img.rows[r][x];
      }
    }
  }
  auto dac6 = [](uint32_t v) { v &= 0xFF; return ((v >> 2) << 2) | (v >> 6); };
  std::vector<uint32_t> screen;
  for (const uint8_t i : canvas) screen.push_back(dac6(i) << 16 | dac6(i * 5u) << 8 | dac6(i * 11u));
  return screen;
}

TEST(GifBlocks, SubBlocksLeftAfterTheEndCodeAreSkipped) {
  for (const size_t leftOver : {1, 2, 4, 300}) {
    for (const bool sameSubBlock : {false, true}) {
      const std::string what = std::to_string(leftOver) + " bytes after each end code, " +
                               (sameSubBlock ? "in its sub-block" : "in sub-blocks of their own");
      const Bytes file = animation(noise(leftOver, static_cast<uint32_t>(leftOver)), sameSubBlock);
      size_t frames = 0;
      const std::vector<uint32_t> want = giflibScreen(file, 320, 200, frames);
      ASSERT_EQ(frames, 256u) << what;
      PictureRig rig("vga");
      slides::BuildAllowedModes(rig.s());
      rig.s().show.output.soundsOn = true;
      rig.openBytes(file);
      rig.obey("M8");
      EXPECT_EQ(rig.s().decode.decodeResult, 0) << what;
      EXPECT_EQ(rig.tones(kBuzzHz), 0) << what;
      EXPECT_EQ(rig.tones(kChirpHz), 1) << what;
      const host::Frame f = rig.frame();
      ASSERT_EQ(f.pixels.size(), want.size()) << what;
      size_t bad = 0;
      for (size_t i = 0; i < want.size(); ++i) bad += f.pixels[i] != want[i];
      EXPECT_EQ(bad, 0u) << what;
    }
  }
}

}  // namespace
}  // namespace lumi::decode
