// The png front end against a hand-driven frame source: when snapshots are taken, how
// they are numbered and named, and what the files hold (read back with libpng).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/fake_source.h"
#include "host/file_limit.h"
#include "host/null_display.h"
#include "host/png_display.h"

namespace lumi::host {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMs = 1'000'000;

// An 80x25 text screen with a box in the top-left corner and a few special codes.
Frame textFrame(uint32_t seed) {
  Frame f = graphicsFrame(seed);
  TextCells t;
  t.chars.assign(80 * 25, ' ');
  t.attrs.assign(80 * 25, 0x07);
  const uint8_t top[] = {0xDA, 0xC4, 0xC4, 0xBF};
  const uint8_t mid[] = {0xB3, 'H', 'i', 0xB3};
  const uint8_t bottom[] = {0xC0, 0xC4, 0xC4, 0xD9};
  for (int c = 0; c < 4; ++c) {
    t.chars[c] = top[c];
    t.chars[80 + c] = mid[c];
    t.chars[160 + c] = bottom[c];
  }
  t.chars[79] = 0x01;          // smiley in the last column
  t.chars[24 * 80] = 0x00;     // a cleared cell
  t.chars[24 * 80 + 1] = 0x82; // é
  f.text = t;
  return f;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Decodes a PNG with libpng into 0xRRGGBB pixels.
Frame readPng(const fs::path& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Frame f;
  if (png_image_begin_read_from_file(&image, p.c_str()) == 0) {
    ADD_FAILURE() << "libpng cannot read " << p << ": " << image.message;
    return f;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng cannot decode " << p << ": " << image.message;
    return f;
  }
  f.width = static_cast<int>(image.width);
  f.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    f.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return f;
}

class PngDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("lumi_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> files(const fs::path& where = {}) const {
    const fs::path& in = where.empty() ? dir_ : where;
    std::vector<std::string> names;
    if (!fs::exists(in)) return names;
    for (auto& e : fs::directory_iterator(in)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

using Names = std::vector<std::string>;

TEST_F(PngDisplayTest, SnapshotOnlyAfterTheScreenHasSettled) {
  FakeSource src;
  src.screens.push_back({"", 1, textFrame(1)});
  const fs::path shots = dir_ / "nested" / "shots";
  PngDisplay d(shots);

  d.tick(0, src);
  d.tick(50 * kMs, src);
  d.tick(100 * kMs - 1, src);
  EXPECT_EQ(files(shots), Names{});
  EXPECT_EQ(src.renders, 0);  // nothing is rendered before a snapshot is due
  d.tick(100 * kMs, src);
  EXPECT_EQ(files(shots), (Names{"0001.png", "0001.txt"}));
  d.tick(500 * kMs, src);     // unchanged: nothing more
  EXPECT_EQ(d.snapshots(), 1);

  // A screen that keeps changing faster than the settle time is never taken...
  for (uint64_t t = 600; t <= 1000; t += 50) {
    ++src.screens[0].gen;
    src.screens[0].frame = textFrame(static_cast<uint32_t>(t));
    d.tick(t * kMs, src);
  }
  EXPECT_EQ(d.snapshots(), 1);
  // ...until it rests for 100 ms.
  d.tick(1099 * kMs, src);
  EXPECT_EQ(d.snapshots(), 1);
  d.tick(1100 * kMs, src);
  EXPECT_EQ(files(shots), (Names{"0001.png", "0001.txt", "0002.png", "0002.txt"}));
  EXPECT_EQ(readPng(shots / "0002.png").pixels, textFrame(1000).pixels);
}

TEST_F(PngDisplayTest, PngHoldsTheFramePixels) {
  FakeSource src;
  src.screens.push_back({"", 7, graphicsFrame(42, 320, 200)});
  src.screens[0].frame.pixels[0] = 0xFF0000;
  src.screens[0].frame.pixels[319] = 0x00FF00;
  src.screens[0].frame.pixels[320 * 199] = 0x0000FF;
  PngDisplay d(dir_);
  d.tick(0, src);
  d.tick(100 * kMs, src);
  EXPECT_EQ(files(), Names{"0001.png"});  // graphics mode: no text file

  Frame back = readPng(dir_ / "0001.png");
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 200);
  EXPECT_EQ(back.pixels, src.screens[0].frame.pixels);
}

TEST_F(PngDisplayTest, TextFileShowsCp437AsUtf8) {
  FakeSource src;
  src.screens.push_back({"", 1, textFrame(1)});
  PngDisplay d(dir_);
  d.finish(0, src, 0);
  std::string expected;
  for (int r = 0; r < 25; ++r) {
    std::string line(80, ' ');
    if (r == 0) line = "┌──┐" + std::string(75, ' ') + "☺";
    if (r == 1) line = "│Hi│" + std::string(76, ' ');
    if (r == 2) line = "└──┘" + std::string(76, ' ');
    if (r == 24) line = " é" + std::string(78, ' ');
    expected += line + "\n";
  }
  EXPECT_EQ(readAll(dir_ / "0001.txt"), expected);
}

TEST_F(PngDisplayTest, DualScreenWritesBothScreensEachTime) {
  FakeSource src;
  src.screens.push_back({"mono", 1, textFrame(1)});
  src.screens.push_back({"colour", 1, graphicsFrame(2, 8, 4)});
  PngDisplay d(dir_);
  d.tick(0, src);
  d.tick(100 * kMs, src);
  EXPECT_EQ(files(), (Names{"0001-colour.png", "0001-mono.png", "0001-mono.txt"}));

  // Only the mono screen changes; the snapshot still holds both.
  src.screens[0].gen = 2;
  src.screens[0].frame = textFrame(3);
  d.tick(200 * kMs, src);
  d.tick(300 * kMs, src);
  EXPECT_EQ(files(), (Names{"0001-colour.png", "0001-mono.png", "0001-mono.txt", "0002-colour.png",
                            "0002-mono.png", "0002-mono.txt"}));
  EXPECT_EQ(readPng(dir_ / "0002-colour.png").pixels, graphicsFrame(2, 8, 4).pixels);
  EXPECT_EQ(readPng(dir_ / "0002-mono.png").pixels, textFrame(3).pixels);
}

TEST_F(PngDisplayTest, FinishTakesWhatIsNotYetShown) {
  FakeSource src;
  src.screens.push_back({"", 1, graphicsFrame(1)});
  PngDisplay d(dir_);
  d.tick(0, src);
  d.tick(100 * kMs, src);
  d.finish(150 * kMs, src, 0);  // nothing changed since 0001
  EXPECT_EQ(d.snapshots(), 1);

  PngDisplay late(dir_ / "late");
  src.screens[0].gen = 2;
  src.screens[0].frame = graphicsFrame(2);
  late.tick(0, src);
  late.tick(10 * kMs, src);
  late.finish(20 * kMs, src, 0);  // changed too recently for a tick, but the run is over
  EXPECT_EQ(late.snapshots(), 1);
  EXPECT_EQ(readPng(dir_ / "late" / "0001.png").pixels, graphicsFrame(2).pixels);
}

TEST_F(PngDisplayTest, RedrawOfTheSamePictureMakesNoSnapshot) {
  FakeSource src;
  src.screens.push_back({"", 1, textFrame(1)});
  PngDisplay d(dir_);
  d.tick(0, src);
  d.tick(100 * kMs, src);
  src.screens[0].gen = 2;  // touched, but shows the same
  d.tick(200 * kMs, src);
  d.tick(300 * kMs, src);
  d.finish(400 * kMs, src, 0);
  EXPECT_EQ(d.snapshots(), 1);
  src.screens[0].gen = 3;
  src.screens[0].frame.text->chars[500] = 'x';  // only the text differs: a new snapshot
  d.finish(500 * kMs, src, 0);
  EXPECT_EQ(d.snapshots(), 2);
}

TEST_F(PngDisplayTest, UnusableDirectoryIsAClearError) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "taken") << "a file";
  try {
    PngDisplay d(dir_ / "taken");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("taken"), std::string::npos) << e.what();
  }
  EXPECT_THROW(PngDisplay(dir_ / "taken" / "below"), std::runtime_error);
}

TEST_F(PngDisplayTest, OddFramesStillMakeReadableFiles) {
  FakeSource src;
  Frame empty;                     // nothing to show
  Frame shortPixels = graphicsFrame(1, 4, 4);
  shortPixels.pixels.resize(3);    // fewer pixels than its size claims
  shortPixels.text = TextCells{};  // text cells that hold no characters
  shortPixels.text->cols = 3;
  shortPixels.text->rows = 2;
  src.screens.push_back({"../x", 1, empty});
  src.screens.push_back({"", 1, shortPixels});
  PngDisplay d(dir_);
  d.finish(0, src, 0);
  EXPECT_EQ(files(), (Names{"0001-___x.png", "0001-screen2.png", "0001-screen2.txt"}));
  EXPECT_EQ(readPng(dir_ / "0001-___x.png").width, 1);
  Frame back = readPng(dir_ / "0001-screen2.png");
  ASSERT_EQ(back.pixels.size(), 16u);
  EXPECT_EQ(back.pixels[15], 0u);
  EXPECT_EQ(readAll(dir_ / "0001-screen2.txt"), "   \n   \n");
}

// Links planted in a shared snapshot directory under the names of the next snapshot and
// of the temporary files of earlier versions: the snapshot takes its names without
// writing through any of them.
TEST_F(PngDisplayTest, PlantedLinksAreNotWrittenThrough) {
  fs::create_directories(dir_ / "shots");
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep";
  for (const char* name : {"0001.png.part", "0001.txt", "0002.png"}) fs::create_symlink(victim, dir_ / "shots" / name);
  FakeSource src;
  src.screens.push_back({"", 1, textFrame(1)});
  PngDisplay d(dir_ / "shots");
  d.finish(0, src, 0);
  src.screens[0].gen = 2;
  src.screens[0].frame = textFrame(2);
  d.finish(200 * kMs, src, 0);
  EXPECT_EQ(readAll(victim), "keep");
  EXPECT_EQ(files(dir_ / "shots"), (Names{"0001.png", "0001.png.part", "0001.txt", "0002.png", "0002.txt"}));
  for (const char* name : {"0001.png", "0001.txt", "0002.png"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "shots" / name))) << name;
  }
  EXPECT_EQ(readPng(dir_ / "shots" / "0002.png").pixels, textFrame(2).pixels);
  EXPECT_TRUE(fs::is_symlink(dir_ / "shots" / "0001.png.part"));
}

// A snapshot that cannot be written whole is an error naming it, and leaves no file:
// neither a part of it nor the temporary one.
TEST_F(PngDisplayTest, FailedSnapshotLeavesNothing) {
  const struct Case {
    const char* what;
    rlim_t limit;     // bytes a file may hold
    bool dirInTheWay; // 0001.png is a directory
  } cases[] = {
      {"no room at all", 0, false},
      {"room for part of the picture", 300, false},
      {"a directory in the way", RLIM_INFINITY, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.dirInTheWay) fs::create_directories(dir_ / "0001.png");
    const int code = underFileSizeLimit(c.limit, [&] {
      FakeSource src;
      src.screens.push_back({"", 1, graphicsFrame(3, 64, 64)});
      PngDisplay d(dir_);
      d.finish(0, src, 0);
    });
    EXPECT_EQ(code, 2) << c.what;
    EXPECT_EQ(files(), c.dirInTheWay ? Names{"0001.png"} : Names{}) << c.what;
  }
  // The message names the file.
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "0001.png");
  FakeSource src;
  src.screens.push_back({"", 1, graphicsFrame(3)});
  PngDisplay d(dir_);
  try {
    d.finish(0, src, 0);
    ADD_FAILURE() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("0001.png"), std::string::npos) << e.what();
  }
}

TEST(NullDisplay, IgnoresEverything) {
  FakeSource src;
  src.screens.push_back({"", 1, graphicsFrame(1)});
  NullDisplay d;
  d.tick(0, src);
  d.finish(1'000'000'000, src, 0);
  HostKey key;
  EXPECT_FALSE(d.pollKey(key));
  EXPECT_FALSE(d.live());
  EXPECT_EQ(src.renders, 0);
}

}  // namespace
}  // namespace lumi::host
