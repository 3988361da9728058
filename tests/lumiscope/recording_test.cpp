// view's recordings (lumiscope/recording.h): the GIF read back with giflib (size, frames,
// delays, loop) and, frame by frame, through ImageMagick's -coalesce, against the screens
// as the window scales them; a recording that cannot be written leaves no file; and
// `lumiscope view --display=gif:FILE` recording the pictures of one round.
#include "lumiscope/recording.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"
#include "lumiscope/scale.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;
using lumiscope::Recording;

fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-recording " + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

// A screen of four flat quarters: top left, top right, bottom left, bottom right.
host::Frame quarters(int width, int height, std::array<uint32_t, 4> colours) {
  host::Frame f;
  f.width = width;
  f.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f.pixels.push_back(colours[(y * 2 / height) * 2 + x * 2 / width]);
  }
  return f;
}

// A screen of more colours than a palette holds.
host::Frame gradient(int width, int height) {
  host::Frame f;
  f.width = width;
  f.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f.pixels.push_back(uint32_t(x * 255 / (width - 1)) << 16 | uint32_t(y * 255 / (height - 1)) << 8 | 0x40);
  }
  return f;
}

Picture pictureOf(const host::Frame& f) { return {f.width, f.height, f.pixels}; }

// The loop count of the NETSCAPE2.0 block (0: for ever), -1 without one.
int loopCount(const fs::path& gif) {
  int error = 0;
  GifFileType* g = DGifOpenFileName(gif.c_str(), &error);
  if (!g) return -1;
  int loops = -1;
  if (DGifSlurp(g) == GIF_OK) {
    for (int i = 0; i < g->ImageCount && loops < 0; ++i) {
      const SavedImage& s = g->SavedImages[i];
      for (int e = 0; e + 1 < s.ExtensionBlockCount; ++e) {
        const ExtensionBlock& b = s.ExtensionBlocks[e];
        const ExtensionBlock& next = s.ExtensionBlocks[e + 1];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0" && next.ByteCount >= 3) {
          loops = next.Bytes[1] | next.Bytes[2] << 8;
        }
      }
    }
  }
  DGifCloseFile(g, &error);
  return loops;
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lumiscope::startImageLibrary("test_lumiscope", error)) << error;
  }
};

TEST_F(RecordingTest, ScreensOfEachSizeStandAtTheMonitorsShapeForTheirTimeLooping) {
  const fs::path dir = freshDir("sizes");
  const fs::path gif = dir / "show.gif";
  const host::Frame vga = quarters(320, 200, {0xAA0000, 0x00AA00, 0x0000AA, 0xFFFF55});
  const host::Frame herc = quarters(720, 348, {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF});
  const host::Frame many = gradient(640, 350);
  Recording r;
  ASSERT_FALSE(lumiscope::startRecording(r, gif));
  EXPECT_TRUE(lumiscope::recordScreen(r, vga, 2000));
  EXPECT_TRUE(lumiscope::recordScreen(r, herc, 1500));
  EXPECT_TRUE(lumiscope::recordScreen(r, many, 250));
  EXPECT_FALSE(fs::exists(gif)) << "the file appears only when whole";
  std::string error;
  ASSERT_TRUE(lumiscope::finishRecording(r, error)) << error;
  EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"show.gif"});

  // The Hercules screen's width sets the 4:3 size; none is shrunk.
  const GifAnimation anim = readGif(gif);
  EXPECT_EQ(anim.width, 720);
  EXPECT_EQ(anim.height, 540);
  ASSERT_EQ(anim.frames.size(), 3u);
  EXPECT_EQ(anim.frames[0].delayCs, 200);
  EXPECT_EQ(anim.frames[1].delayCs, 150);
  EXPECT_EQ(anim.frames[2].delayCs, 25);
  EXPECT_EQ(loopCount(gif), 0);

  ASSERT_EQ(runCommand("convert " + quote(gif.string()) + " -coalesce " + quote((dir / "frame-%d.ppm").string())).code, 0);
  const host::Frame* screens[] = {&vga, &herc, &many};
  for (int i = 0; i < 3; ++i) {
    const Picture got = readPpm(dir / ("frame-" + std::to_string(i) + ".ppm"));
    ASSERT_EQ(got.width, 720) << "frame " << i;
    ASSERT_EQ(got.height, 540) << "frame " << i;
    const auto scaled = lumiscope::scaleAsTheWindow(*screens[i], 720, 540, error);
    ASSERT_TRUE(scaled) << error;
    EXPECT_LT(meanBlockError(got, pictureOf(*scaled), 4, false), 3.0) << "frame " << i;
  }
  // Flat colours come through the palette as they are, each quarter in its place.
  const Picture first = readPpm(dir / "frame-0.ppm");
  EXPECT_EQ(first.at(180, 135), 0xAA0000u);
  EXPECT_EQ(first.at(540, 135), 0x00AA00u);
  EXPECT_EQ(first.at(180, 405), 0x0000AAu);
  EXPECT_EQ(first.at(540, 405), 0xFFFF55u);
  const Picture second = readPpm(dir / "frame-1.ppm");
  EXPECT_EQ(second.at(180, 135), 0xFFFFFFu);
  EXPECT_EQ(second.at(540, 135), 0x000000u);
  fs::remove_all(dir);
}

TEST_F(RecordingTest, DelaysAddUpAndATimeLongerThanAFrameCarriesIsSharedOut) {
  const fs::path dir = freshDir("delays");
  const fs::path gif = dir / "delays.gif";
  const host::Frame screens[] = {quarters(40, 25, {0xAA0000, 0xAA0000, 0xAA0000, 0xAA0000}),
                                 quarters(40, 25, {0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00}),
                                 quarters(40, 25, {0x0000AA, 0x0000AA, 0x0000AA, 0x0000AA}),
                                 quarters(40, 25, {0x555555, 0x555555, 0x555555, 0x555555})};
  Recording r;
  ASSERT_FALSE(lumiscope::startRecording(r, gif));
  // Thirds of a second: the rounding runs on the total.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lumiscope::recordScreen(r, screens[i], 333));
  EXPECT_TRUE(lumiscope::recordScreen(r, screens[3], 700'000));
  EXPECT_EQ(r.frames, 5u);
  std::string error;
  ASSERT_TRUE(lumiscope::finishRecording(r, error)) << error;
  const GifAnimation anim = readGif(gif);
  EXPECT_EQ(anim.width, 640) << "no smaller than 640x480";
  EXPECT_EQ(anim.height, 480);
  std::vector<int> delays;
  for (const GifFrame& f : anim.frames) delays.push_back(f.delayCs);
  EXPECT_EQ(delays, (std::vector<int>{33, 34, 33, 35000, 35000}));

  // A recording takes no more frames than it can write.
  Recording full;
  ASSERT_FALSE(lumiscope::startRecording(full, dir / "full.gif"));
  EXPECT_TRUE(lumiscope::recordScreen(full, screens[0], uint64_t{lumiscope::kMaxFrameCs} * 10 * lumiscope::kMaxRecordedFrames));
  EXPECT_EQ(full.frames, lumiscope::kMaxRecordedFrames);
  EXPECT_FALSE(lumiscope::recordScreen(full, screens[1], 1000));
  EXPECT_EQ(full.screens.size(), 1u);
  full.file.abandon();
  fs::remove_all(dir);
}

TEST_F(RecordingTest, ARecordingThatCannotBeWrittenLeavesNoFile) {
  const fs::path dir = freshDir("fails");
  const host::Frame vga = quarters(320, 200, {0xAA0000, 0x00AA00, 0x0000AA, 0xFFFF55});
  std::string error;

  // Nowhere to write: known at the start.
  Recording nowhere;
  EXPECT_TRUE(lumiscope::startRecording(nowhere, dir / "missing" / "show.gif"));

  // Nothing shown.
  Recording empty;
  ASSERT_FALSE(lumiscope::startRecording(empty, dir / "empty.gif"));
  EXPECT_FALSE(lumiscope::finishRecording(empty, error));
  EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;

  // The disk refuses the file half-way: files may grow to 2 KB only while it is written.
  Recording cut;
  ASSERT_FALSE(lumiscope::startRecording(cut, dir / "cut.gif"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(lumiscope::recordScreen(cut, vga, 1000));
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 2048;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = lumiscope::finishRecording(cut, error);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;
  EXPECT_NE(error.find("cut.gif"), std::string::npos) << error;
  EXPECT_EQ(filesIn(dir), std::vector<fs::path>{}) << "no file, hidden or not, is left";
  fs::remove_all(dir);
}

// The pictures only, each as lumiscope render scales it to the same size, for its delay,
// one round without --once; exit code 0.
TEST_F(RecordingTest, ViewRecordsThePicturesOfOneRound) {
  const fs::path dir = freshDir("view");
  const std::string in = "cd " + quote(dir.string()) + " && ";
  const std::string lumiscope = quote((kApps / "lumiscope").string());
  ASSERT_EQ(runCommand(in + "convert -size 640x480 gradient:'#f0e080'-'#1030c0' -fill '#c03010' -draw 'circle 320,240 320,120' a.png").code, 0);
  fs::copy_file(kApps / "PLASMA.GIF", dir / "b.gif");
  const CommandRun view = runCommand(in + lumiscope + " view --display=gif:out.gif --delay=2 a.png b.gif 2>&1");
  ASSERT_EQ(view.code, 0) << view.output;
  const GifAnimation anim = readGif(dir / "out.gif");
  EXPECT_EQ(anim.width, 640);
  EXPECT_EQ(anim.height, 480);
  ASSERT_EQ(anim.frames.size(), 2u);
  EXPECT_EQ(anim.frames[0].delayCs, 200);
  EXPECT_EQ(anim.frames[1].delayCs, 200);
  EXPECT_EQ(loopCount(dir / "out.gif"), 0);
  ASSERT_EQ(runCommand(in + "convert out.gif -coalesce frame-%d.ppm").code, 0);
  int i = 0;
  for (const char* picture : {"a.png", "b.gif"}) {
    const CommandRun render = runCommand(in + lumiscope + " render --size=640x480 -o shown.png " + picture + " 2>&1");
    ASSERT_EQ(render.code, 0) << render.output;
    EXPECT_LT(meanBlockError(readPpm(dir / ("frame-" + std::to_string(i) + ".ppm")), readPng(dir / "shown.png"), 4, false), 3.0)
        << picture;
    ++i;
  }

  // A place that cannot be written is known before the show.
  const CommandRun nowhere = runCommand(in + lumiscope + " view --display=gif:missing/out.gif a.png 2>&1");
  EXPECT_EQ(nowhere.code, 2);
  EXPECT_NE(nowhere.output.find("cannot write"), std::string::npos) << nowhere.output;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi::testing
