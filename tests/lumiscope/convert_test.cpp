// What libvips says about a picture reaches the user as lumiscope's own lines: a picture
// that cannot be decoded is one line with the same reason on every run however many
// conversions of it run at once, and libvips' warnings are one line naming the file,
// never its raw "VIPS-WARNING" lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/picture_head.h"
#include "lumiscope/pictures.h"

namespace lumi::lumiscope {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::kApps;
using testing::quote;
using testing::runCommand;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An uncompressed RGB TIFF written by hand, its pixels behind its one directory: with
// `unknownTag` it carries a private tag (65000) that libtiff warns about each time the
// file is opened, which libvips passes on as a warning; with `cut` the file ends long
// before the place its directory gives for the pixels, which libvips finds only when it
// reads them, not from the header.
void writeTiff(const fs::path& path, bool unknownTag, bool cut) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const uint16_t width = 64, height = 48;
  const uint32_t pixelBytes = width * height * 3, count = unknownTag ? 10 : 9;
  const uint32_t pixelsAt = cut ? 100000 : 8 + 2 + count * 12 + 4;
  const Entry entries[] = {{256, 3, width},      {257, 3, height},     {258, 3, 8},   {259, 3, 1},
                           {262, 3, 2},          {273, 4, pixelsAt},   {277, 3, 3},   {278, 3, height},
                           {279, 4, pixelBytes}, {65000, 3, 7}};
  std::string bytes = "II*";
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(0, 1);
  put(8, 4);
  put(count, 2);
  for (uint32_t i = 0; i < count; ++i) {
    put(entries[i].tag, 2);
    put(entries[i].type, 2);
    put(1, 4);
    put(entries[i].value, 4);  // a SHORT sits in the first two bytes, little-endian
  }
  put(0, 4);
  for (uint32_t i = 0; i < (cut ? 100 : pixelBytes); ++i) bytes += static_cast<char>(i % 3 == 0 ? 200 : 60);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KindFromHead, TellsGifRleAndMacPaintAsTheShowDoesAndNothingElse) {
  auto at = [](std::string bytes, size_t offset, std::string what) {
    bytes.resize(std::max(bytes.size(), offset + what.size()), '\0');
    return bytes.replace(offset, what.size(), what);
  };
  const std::string zeros(kHeadBytes, '\0');
  struct Case {
    const char* what;
    std::string head;
    std::optional<HeadKind> kind;
  };
  const Case cases[] = {
      {"a GIF: its screen's size", std::string("GIF89a\x40\x01\xC8\x00", 10), HeadKind{SourceKind::Gif, 320, 200}},
      {"GIF87a, bytes behind", std::string("GIF87a\x80\x02\xE0\x01\xF7\x00\x00", 13), HeadKind{SourceKind::Gif, 640, 480}},
      {"GIF cut before its screen size", "GIF89a\x40", std::nullopt},
      {"RLE escape first", "\x1BGH", HeadKind{SourceKind::Rle}},
      {"RLE escape at the last place it counts", at("text", 253, "\x1BG"), HeadKind{SourceKind::Rle}},
      {"RLE escape past it", at("text", 254, "\x1BG"), std::nullopt},
      {"MacPaint behind 512 zeros", at(zeros, 512, "\xFF"), HeadKind{SourceKind::MacPaint}},
      {"MacPaint behind a MacBinary header", at(std::string(1, '\x05'), 65, "PNTG"), HeadKind{SourceKind::MacPaint}},
      {"PNG", "\x89PNG\r\n\x1A\n", std::nullopt},
      {"JPEG", "\xFF\xD8\xFF\xE0", std::nullopt},
      {"empty", "", std::nullopt},
      {"a short file: zeros behind its end", std::string(300, '\0'), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.head.data());
    const std::optional<HeadKind> kind = kindFromHead(bytes, c.head.size());
    ASSERT_EQ(kind.has_value(), c.kind.has_value()) << c.what;
    if (!kind) continue;
    EXPECT_EQ(kind->kind, c.kind->kind) << c.what;
    EXPECT_EQ(kind->width, c.kind->width) << c.what;
    EXPECT_EQ(kind->height, c.kind->height) << c.what;
  }
  // Only the bytes the file holds count: an escape in the caller's buffer past them does not.
  const std::string buffer = at("text", 100, "\x1BG");
  EXPECT_FALSE(kindFromHead(reinterpret_cast<const uint8_t*>(buffer.data()), 50)) << "read past the file's end";
}

// Compare converts the picture once for each screen size, side by side. What libvips
// says of one conversion once went into its one error buffer for the whole process, to
// be read by whichever conversion failed first (the others said "cannot be decoded"),
// and its warnings went to the terminal raw, many times over.
TEST(ImageMessages, ComparesTroubleWithAPictureIsOneLineTheSameOnEveryRun) {
  const testing::UniqueDir dir;
  ASSERT_FALSE(dir.path.empty());
  // A JPEG cut to a quarter shows with grey below the cut, and a warning.
  const fs::path whole = dir.path / "whole.jpg";
  ASSERT_EQ(runCommand("convert -size 640x480 plasma:fractal -seed 7 -quality 90 " + quote(whole.string())).code, 0);
  const std::string jpeg = testing::readFile(whole);
  std::ofstream(dir.path / "cut.jpg", std::ios::binary) << jpeg.substr(0, jpeg.size() / 4);
  writeTiff(dir.path / "cut.tif", false, true);
  struct Case {
    const char* picture;
    int code;
    const char* said;
  };
  for (const Case& c : {Case{"cut.tif", 2, ": tiff2vips: read error"},
                        Case{"cut.jpg", 0, ": warning: VipsJpeg: Premature end of JPEG file"}}) {
    const fs::path picture = dir.path / c.picture;
    std::string first;
    for (int run = 0; run < 4; ++run) {
      const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) +
                                      " compare --machines=cga,cga:H,herc,ega,vga,vga:8 -o " +
                                      quote((dir.path / "sheet.png").string()) + " " + quote(picture.string()) +
                                      " 2>&1 >/dev/null");
      EXPECT_EQ(r.code, c.code) << r.output;
      const std::vector<std::string> lines = linesOf(r.output);
      ASSERT_EQ(lines.size(), 1u) << r.output;
      EXPECT_NE(lines[0].find(picture.string() + c.said), std::string::npos) << r.output;
      if (run == 0) first = r.output;
      EXPECT_EQ(r.output, first) << c.picture << ", run " << run;
    }
  }
}

TEST(ImageMessages, ALibvipsWarningIsOneLineOfOursNamingTheFile) {
  const testing::UniqueDir dir;
  ASSERT_FALSE(dir.path.empty());
  const fs::path tiff = dir.path / "tagged.tif";
  writeTiff(tiff, true, false);
  const std::string lumiscope = quote((kApps / "lumiscope").string());
  const std::string commands[] = {
      "compare --machines=cga,ega,vga -o " + quote((dir.path / "sheet.png").string()),
      "render -o " + quote((dir.path / "one.png").string()),
      "view --display=none --once --delay=0",
  };
  for (const std::string& command : commands) {
    const CommandRun r = runCommand(lumiscope + " " + command + " " + quote(tiff.string()) + " 2>&1 >/dev/null");
    EXPECT_EQ(r.code, 0) << command << "\n" << r.output;
    const std::vector<std::string> lines = linesOf(r.output);
    ASSERT_EQ(lines.size(), 1u) << command << "\n" << r.output;
    EXPECT_NE(lines[0].find(tiff.string() + ": warning: Unknown field with tag 65000"), std::string::npos)
        << command << "\n" << r.output;
    EXPECT_EQ(r.output.find("VIPS-WARNING"), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace lumi::lumiscope
