// Console fonts: the system's CP437 glyphs for every adapter height, the choice between
// font files through their Unicode tables, and the message when no font is installed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

namespace fs = std::filesystem;

const uint8_t* glyph(const Font& f, int code) { return &f.rows[static_cast<size_t>(code) * f.height]; }

int litPixels(const Font& f, int code) {
  int n = 0;
  for (int y = 0; y < f.height; ++y) n += __builtin_popcount(glyph(f, code)[y]);
  return n;
}

// Sets LUMI_FONT_DIR to a fresh directory for one test and clears it afterwards.
class FontDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("lumi_fonts_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("LUMI_FONT_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LUMI_FONT_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

class SystemFont : public ::testing::TestWithParam<int> {};

TEST_P(SystemFont, HasTheCp437Glyphs) {
  auto font = consoleFont(GetParam());
  ASSERT_TRUE(font);
  const int h = GetParam();
  ASSERT_EQ(font->height, h);
  ASSERT_EQ(font->rows.size(), 256u * h);

  EXPECT_EQ(litPixels(*font, 0x00), 0);
  EXPECT_EQ(litPixels(*font, 0x20), 0);
  for (int y = 0; y < h; ++y) EXPECT_EQ(glyph(*font, 0xDB)[y], 0xFF) << "full block row " << y;

  EXPECT_GT(litPixels(*font, 'A'), 0);
  EXPECT_NE(std::memcmp(glyph(*font, 'A'), glyph(*font, 'B'), h), 0);

  // Horizontal line: exactly one fully lit row (two on some fonts), everything else empty.
  int full = 0;
  for (int y = 0; y < h; ++y) {
    uint8_t r = glyph(*font, 0xC4)[y];
    EXPECT_TRUE(r == 0x00 || r == 0xFF) << "row " << y;
    full += r == 0xFF;
  }
  EXPECT_GE(full, 1);
  EXPECT_LE(full, 2);

  // Lower half block: the bottom rows lit, the top rows dark.
  EXPECT_EQ(glyph(*font, 0xDC)[0], 0x00);
  EXPECT_EQ(glyph(*font, 0xDC)[h - 1], 0xFF);
  // The symbols of the control codes are real glyphs (smiley, note, arrows).
  for (int code : {0x01, 0x0D, 0x18, 0x1A, 0x7F}) EXPECT_GT(litPixels(*font, code), 0) << code;
}

TEST_P(SystemFont, IsLoadedOnceAndShared) {
  EXPECT_EQ(consoleFont(GetParam()).get(), consoleFont(GetParam()).get());
}

INSTANTIATE_TEST_SUITE_P(Heights, SystemFont, ::testing::Values(8, 14, 16));

TEST(ConsoleFont, UnsupportedHeightIsRefused) {
  EXPECT_THROW(consoleFont(0), FontError);
  EXPECT_THROW(consoleFont(-3), FontError);
  EXPECT_THROW(consoleFont(12), FontError);
}

TEST_F(FontDir, EmptyDirectoryNamesThePackageToInstall) {
  try {
    consoleFont(16);
    FAIL() << "expected FontError";
  } catch (const FontError& e) {
    EXPECT_NE(std::string(e.what()).find("console-setup-linux"), std::string::npos) << e.what();
  }
  // The fonts already cached for the default directory do not hide the failure.
  unsetenv("LUMI_FONT_DIR");
  EXPECT_NO_THROW(consoleFont(16));
  setenv("LUMI_FONT_DIR", dir_.c_str(), 1);
  EXPECT_THROW(consoleFont(16), FontError);
}

void writeBytes(const fs::path& path, const std::string& bytes, bool gzip) {
  if (gzip) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
  } else {
    std::ofstream(path, std::ios::binary) << bytes;
  }
}

std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// A height-16 version-2 font of three glyphs whose rows are all `fill + glyph index`.
std::string psf2(uint8_t fill, const std::string& table) {
  std::string s = "\x72\xb5\x4a\x86";
  for (uint32_t v : {0u, 32u, 1u, 3u, 16u, 16u, 8u}) s += le32(v);
  for (int g = 0; g < 3; ++g) s += std::string(16, static_cast<char>(fill + g));
  return s + table;
}

// A height-16 version-1 font (256 glyphs) whose glyph g has rows of value g; only the
// entries given map code points, the rest of the table is empty.
std::string psf1(const std::vector<std::pair<int, uint16_t>>& map) {
  std::string s = "\x36\x04\x02\x10";
  for (int g = 0; g < 256; ++g) s += std::string(16, static_cast<char>(g));
  for (int g = 0; g < 256; ++g) {
    for (auto [glyphIndex, cp] : map) {
      if (glyphIndex == g) s += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
    }
    s += "\xff\xff";
  }
  return s;
}

TEST_F(FontDir, PicksGlyphsByCodePointAcrossFonts) {
  // The preferred font (plain PSF1) has 'A' as glyph 0x41 and the smiley as glyph 0x99.
  writeBytes(dir_ / "Uni2-VGA16.psf", psf1({{0x41, 0x41}, {0x99, 0x263A}}), false);
  // Another font (gzipped PSF2) also has 'A', which must lose, and the box-drawing line,
  // listed after a combining sequence that must not count as a code of its own.
  std::string table = std::string("A\xff") + "\xe2\x94\x80" "\xfe" "e\xcc\x81" "\xff" + "\xff";
  writeBytes(dir_ / "Extra-VGA16.psf.gz", psf2(0xA0, table), true);
  // Broken files of the same height are passed over.
  writeBytes(dir_ / "Lat15-VGA16.psf.gz", "\x36\x04\x02\x10garbage", true);
  writeBytes(dir_ / "Lat2-VGA16.psf", "\x72\xb5\x4a\x86", false);

  auto font = consoleFont(16);
  EXPECT_EQ(glyph(*font, 'A')[5], 0x41);
  EXPECT_EQ(glyph(*font, 0x01)[5], 0x99);
  EXPECT_EQ(glyph(*font, 0xC4)[5], 0xA1);   // glyph 1 of the second font
  EXPECT_EQ(glyph(*font, 'e')[5], 0x42);    // 'e' only starts a sequence: not taken
  // Missing characters are drawn as a box; spaces stay blank.
  EXPECT_EQ(glyph(*font, 'B')[0], 0x00);
  EXPECT_EQ(glyph(*font, 'B')[1], 0x7E);
  EXPECT_EQ(glyph(*font, 'B')[7], 0x42);
  EXPECT_EQ(glyph(*font, 'B')[14], 0x7E);
  EXPECT_EQ(litPixels(*font, 0x20), 0);
  EXPECT_EQ(litPixels(*font, 0xFF), 0);
  // Only height 16 exists here.
  EXPECT_THROW(consoleFont(8), FontError);
}

std::string psf2Header(uint32_t headerSize, uint32_t count, uint32_t charSize, uint32_t height,
                       uint32_t width) {
  std::string s = "\x72\xb5\x4a\x86";
  for (uint32_t v : {0u, headerSize, 1u, count, charSize, height, width}) s += le32(v);
  return s + std::string(64, '\x11');
}

TEST_F(FontDir, MalformedFontsAreSkipped) {
  writeBytes(dir_ / "A-VGA16.psf", psf2Header(32, 0xFFFFFFFFu, 16, 16, 8), false);
  writeBytes(dir_ / "B-VGA16.psf", psf2Header(0xFFFFFFF0u, 1, 16, 16, 8), false);
  writeBytes(dir_ / "C-VGA16.psf", psf2Header(32, 2, 32, 16, 16), false);  // two bytes wide
  writeBytes(dir_ / "D-VGA16.psf", psf2Header(32, 5, 16, 16, 8), false);   // glyphs cut short
  writeBytes(dir_ / "E-VGA16.psf.gz", psf1({{0x41, 0x41}}).substr(0, 1000), true);
  writeBytes(dir_ / "F-VGA16.psf", "", false);
  writeBytes(dir_ / "G-VGA16.psf.gz", "\x1f\x8b not really gzip", false);
  EXPECT_THROW(consoleFont(16), FontError);

  // A table cut off in the middle still names the glyphs before the cut.
  std::string cut = psf1({{0x41, 0x41}, {0x42, 0x42}});
  cut.resize(4 + 256 * 16 + 0x41 * 2 + 3);
  writeBytes(dir_ / "H-VGA16.psf", cut, false);
  auto font = consoleFont(16);
  EXPECT_EQ(glyph(*font, 'A')[0], 0x41);
  EXPECT_EQ(glyph(*font, 'B')[1], 0x7E);  // its entry was lost: a box
}

}  // namespace
}  // namespace lumi::pc
