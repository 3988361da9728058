// lumiscope render: at its native size each PNG is the snapshot lumiscope view's png
// display takes of the same picture on the same machine; a size that is a whole multiple
// is ImageMagick's point sampling of it, other sizes are placed as the window places the
// screen; a picture that fails is named while the others are written; the listing keeps
// name order on any number of threads, and the progress line shows on a terminal only.
#include "lumiscope/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"

namespace lumi::lumiscope {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::kApps;
using testing::quote;
using testing::runCommand;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumi render " + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  CommandRun render(const std::string& args) {
    return runCommand("cd " + quote(dir_.string()) + " && " + quote((kApps / "lumiscope").string()) + " render " +
                      args + " 2>" + quote((dir_ / "err").string()));
  }
  std::string errors() const { return testing::readFile(dir_ / "err"); }
  // A photo-like JPEG: a colour ramp with a pale disc (ImageMagick).
  fs::path photo() {
    const fs::path p = dir_ / "photo.jpg";
    EXPECT_EQ(runCommand("convert -size 400x300 gradient:'#c03010'-'#1030c0' -fill '#f0e080' "
                         "-draw 'circle 250,120 250,60' " + quote(p.string())).code, 0);
    return p;
  }
  // The picture lumiscope view's png display leaves of `picture`: its last graphics snapshot.
  testing::Picture viewSnapshot(const std::string& machine, const fs::path& picture) {
    const fs::path shots = dir_ / ("view-" + machine + "-" + picture.stem().string());
    const CommandRun v = runCommand(quote((kApps / "lumiscope").string()) + " view --machine=" + machine +
                                    " --display=png:" + quote(shots.string()) + " --once --delay=1 " +
                                    quote(picture.string()) + " 2>&1");
    EXPECT_EQ(v.code, 0) << v.output;
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    fs::path snapshot;
    for (const fs::path& n : names)
      if (n.extension() == ".png" && !fs::exists(fs::path(n).replace_extension(".txt"))) snapshot = n;
    return testing::readPng(snapshot);
  }
  fs::path dir_;
};

TEST_F(RenderTest, NativeSizeIsTheSnapshotOfTheShowListedInNameOrder) {
  const fs::path jpeg = photo();
  const std::vector<fs::path> pictures = {kApps / "SHAPES.GIF", jpeg, kApps / "PLANET.RLE", kApps / "MOON.MAC"};
  std::string args = "--machine=ega --size=native -j 3 --out-dir=out";
  for (const fs::path& p : pictures) args += " " + quote(p.string());
  const CommandRun r = render(args);
  ASSERT_EQ(r.code, 0) << errors();
  EXPECT_EQ(errors(), "") << "no progress line when standard error is no terminal";
  // Listed in name order of the pictures, whichever thread finished first.
  std::vector<fs::path> sorted = pictures;
  std::sort(sorted.begin(), sorted.end());
  std::string listing;
  for (const fs::path& p : sorted) listing += "out/" + p.stem().string() + ".png\n";
  EXPECT_EQ(r.output, listing);
  for (const fs::path& p : pictures) {
    SCOPED_TRACE(p.filename().string());
    const testing::Picture rendered = testing::readPng(dir_ / "out" / (p.stem().string() + ".png"));
    const testing::Picture shown = viewSnapshot("ega", p);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(rendered.width, shown.width);
    EXPECT_EQ(rendered.height, shown.height);
    EXPECT_TRUE(rendered.pixels == shown.pixels);
  }
}

TEST_F(RenderTest, SizesScaleAsTheWindowDoes) {
  const fs::path shapes = kApps / "SHAPES.GIF";  // 640x480 in mode 9
  ASSERT_EQ(render("--machine=vga --mode=9 --size=native -o native.png " + quote(shapes.string())).code, 0) << errors();
  const testing::Picture native = testing::readPng(dir_ / "native.png");
  ASSERT_EQ(native.width, 640);
  ASSERT_EQ(native.height, 480);

  // Twice the size: whole pixels only, as ImageMagick samples them.
  ASSERT_EQ(render("--machine=vga --mode=9 --size=1280x960 -o double.png " + quote(shapes.string())).code, 0)
      << errors();
  ASSERT_EQ(runCommand("convert " + quote((dir_ / "native.png").string()) + " -sample 200% -depth 8 " +
                       quote((dir_ / "double.ppm").string())).code,
            0);
  EXPECT_TRUE(testing::readPng(dir_ / "double.png").pixels == testing::readPpm(dir_ / "double.ppm").pixels);

  // A wider area: the 4:3 part centred on black, the screen in it as it is.
  ASSERT_EQ(render("--machine=vga --mode=9 --size=800x480 -o wide.png " + quote(shapes.string())).code, 0) << errors();
  const testing::Picture wide = testing::readPng(dir_ / "wide.png");
  ASSERT_EQ(wide.width, 800);
  ASSERT_EQ(wide.height, 480);
  size_t differ = 0, lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (x < 80 || x >= 720) lit += wide.at(x, y) != 0;
      else differ += wide.at(x, y) != native.at(x - 80, y);
    }
  }
  EXPECT_EQ(lit, 0u);
  EXPECT_EQ(differ, 0u);

  // 4:3 of a 320x200 screen: 320x240, the rows stretched smoothly; close to ImageMagick's
  // linear resize of the snapshot, and each column's colours those of its own column.
  const fs::path plasma = kApps / "PLASMA.GIF";
  ASSERT_EQ(render("--machine=vga --mode=8 --size=native -o plasma.png " + quote(plasma.string())).code, 0) << errors();
  ASSERT_EQ(render("--machine=vga --mode=8 -o plasma43.png " + quote(plasma.string())).code, 0) << errors();
  const testing::Picture four3 = testing::readPng(dir_ / "plasma43.png");
  ASSERT_EQ(four3.width, 320);
  ASSERT_EQ(four3.height, 240);
  ASSERT_EQ(runCommand("convert " + quote((dir_ / "plasma.png").string()) +
                       " -filter Triangle -resize 320x240! -depth 8 " +
                       quote((dir_ / "plasma43.ppm").string())).code, 0);
  const testing::Picture magick = testing::readPpm(dir_ / "plasma43.ppm");
  ASSERT_EQ(magick.pixels.size(), four3.pixels.size());
  double total = 0;
  for (size_t i = 0; i < four3.pixels.size(); ++i) {
    for (int shift : {0, 8, 16}) total += std::abs(int((four3.pixels[i] >> shift) & 255) - int((magick.pixels[i] >> shift) & 255));
  }
  EXPECT_LT(total / (3.0 * four3.pixels.size()), 4.0);
}

TEST_F(RenderTest, AFailedPictureIsNamedAndTheOthersAreWritten) {
  std::ofstream(dir_ / "notes.jpg") << "not a picture at all";
  fs::create_directories(dir_ / "again");
  fs::copy_file(kApps / "PLANET.RLE", dir_ / "again/SHAPES.RLE");
  const CommandRun r = render("--machine=cga --out-dir=out notes.jpg " + quote((kApps / "SHAPES.GIF").string()) + " " +
                              quote((kApps / "PLASMA.GIF").string()) + " again/SHAPES.RLE");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(errors().find("notes.jpg"), std::string::npos) << errors();
  // Two pictures of one name would write one file: the second is refused.
  EXPECT_NE(errors().find("again/SHAPES.RLE: writes the same file as"), std::string::npos) << errors();
  EXPECT_TRUE(fs::exists(dir_ / "out/SHAPES.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out/PLASMA.png"));
  EXPECT_FALSE(fs::exists(dir_ / "out/notes.png"));
  // No scratch name is left beside the written files.
  for (const auto& e : fs::directory_iterator(dir_ / "out")) EXPECT_EQ(e.path().extension(), ".png") << e.path();

  // A picture is never written over itself.
  fs::copy_file(dir_ / "out/PLASMA.png", dir_ / "PLASMA.png");
  const auto before = fs::file_size(dir_ / "PLASMA.png");
  EXPECT_EQ(render("--machine=cga PLASMA.png").code, 1);
  EXPECT_NE(errors().find("over itself"), std::string::npos) << errors();
  EXPECT_EQ(fs::file_size(dir_ / "PLASMA.png"), before);
}

TEST_F(RenderTest, RefusesBadCommandLines) {
  const std::string plasma = quote((kApps / "PLASMA.GIF").string());
  for (const std::string& args : {"--size=4:4 " + plasma, "--size=0x10 " + plasma, "--mode=? " + plasma, "-j 0 " + plasma,
                                 "-o a.png " + plasma + " " + quote((kApps / "SHAPES.GIF").string()),
                                 "--machine=amiga " + plasma,
                                 std::string("--size=native")}) {
    EXPECT_EQ(render(args).code, 2) << args;
    EXPECT_NE(errors(), "") << args;
  }
}

TEST_F(RenderTest, ProgressLineOnATerminal) {
  // script(1) gives the run a terminal.
  const std::string run = quote((kApps / "lumiscope").string()) + " render --machine=cga --out-dir=out -j 1 " +
                          quote((kApps / "PLASMA.GIF").string()) + " " + quote((kApps / "SHAPES.GIF").string());
  const CommandRun r = runCommand("cd " + quote(dir_.string()) + " && script -qec " + quote(run) + " /dev/null");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("/2 pictures"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("out/SHAPES.png"), std::string::npos) << r.output;
}

TEST(RenderSizes, ParsedAndApplied) {
  const struct {
    const char* text;
    bool ok;
    int screenW, screenH, w, h;
  } cases[] = {
      {"native", true, 320, 200, 320, 200}, {"4:3", true, 320, 200, 320, 240}, {"4:3", true, 640, 200, 640, 480},
      {"4:3", true, 640, 350, 640, 480},    {"4:3", true, 720, 348, 720, 540}, {"4:3", true, 576, 720, 960, 720},
      {"1024x768", true, 320, 200, 1024, 768}, {"4x3", true, 640, 480, 4, 3}, {"0x480", false, 0, 0, 0, 0},
      {"640x", false, 0, 0, 0, 0},          {"x480", false, 0, 0, 0, 0},       {"16:9", false, 0, 0, 0, 0},
      {"9000x480", false, 0, 0, 0, 0},      {"-1x5", false, 0, 0, 0, 0},       {"", false, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const auto size = parseRenderSize(c.text);
    EXPECT_EQ(size.has_value(), c.ok) << c.text;
    if (!size) continue;
    int w = 0, h = 0;
    renderedSize(*size, c.screenW, c.screenH, w, h);
    EXPECT_EQ(w, c.w) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
  }
  EXPECT_EQ(progressLine(0, 100, 0.0), "0/100 pictures");
  EXPECT_EQ(progressLine(25, 100, 5.0), "25/100 pictures  5.0 a second  0:15 left");
}

}  // namespace
}  // namespace lumi::lumiscope
