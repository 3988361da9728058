// --display=gif:FILE: a run recorded as an animated GIF, read back with giflib, holds the
// png snapshots of the same run frame by frame, and its delays add up to the run's
// machine time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-record-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct RecordCase {
  const char* name;     // for the test's name
  const char* command;  // program and its words; the display is added
  int seconds;          // its time limit: the run ends that long after its last key
  int keySeconds;       // machine time the key script takes
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.command; }

class GifRecording : public ::testing::TestWithParam<RecordCase> {};

TEST_P(GifRecording, FramesAreThePngSnapshotsAndLastTheRunsMachineTime) {
  const RecordCase& c = GetParam();
  const fs::path dir = freshDir(c.name);
  // The run ends at the time limit, so its machine time is known exactly; the clock is
  // fixed, as the title screen shows the time.
  const std::string common = "cd '" + kApps.string() + "' && ./" + c.command + " --time=2026-01-01T12:00:00 --time-limit=" +
                             std::to_string(c.seconds) + " ";
  const CommandRun png = runCommand(common + "--display=png:'" + (dir / "png").string() + "' 2>&1");
  const CommandRun gif = runCommand(common + "--display=gif:'" + (dir / "run.gif").string() + "' 2>&1");
  ASSERT_EQ(png.code, 3) << png.output;
  ASSERT_EQ(gif.code, 3) << gif.output;

  std::vector<fs::path> snapshots;
  for (const auto& e : fs::directory_iterator(dir / "png")) {
    if (e.path().extension() == ".png") snapshots.push_back(e.path());
  }
  std::sort(snapshots.begin(), snapshots.end());
  const GifAnimation anim = readGif(dir / "run.gif");
  ASSERT_GE(snapshots.size(), 3u);
  ASSERT_EQ(anim.frames.size(), snapshots.size());
  EXPECT_TRUE(anim.loops);
  int totalCs = 0;
  for (size_t i = 0; i < snapshots.size(); ++i) {
    const Picture expected = readPng(snapshots[i]);
    const GifFrame& f = anim.frames[i];
    EXPECT_EQ(f.picture.width, expected.width) << snapshots[i];
    EXPECT_EQ(f.picture.height, expected.height) << snapshots[i];
    size_t differ = 0;
    while (differ < f.picture.pixels.size() && differ < expected.pixels.size() &&
           f.picture.pixels[differ] == expected.pixels[differ]) {
      ++differ;
    }
    EXPECT_EQ(differ, expected.pixels.size()) << "frame " << i << " differs from " << snapshots[i] << " at pixel "
                                              << differ << ": " << std::hex << f.picture.pixels[differ] << " vs "
                                              << expected.pixels[differ];
    EXPECT_LE(f.picture.width, anim.width);
    EXPECT_EQ(f.left, (anim.width - f.picture.width) / 2);
    // The screen the program leaves at its very end may stand for no time at all.
    if (i + 1 < snapshots.size()) {
      EXPECT_GT(f.delayCs, 0) << "frame " << i;
    }
    totalCs += f.delayCs;
  }
  EXPECT_EQ(totalCs, (c.keySeconds + c.seconds) * 100);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, GifRecording,
    ::testing::Values(RecordCase{"cga", "vpslides --machine=cga DEMOCGA", 40, 0},
                      RecordCase{"vga", "vpslides VUPIXS", 45, 0},
                      RecordCase{"setup", "vpsetup --keys='wait:500 Enter wait:1500 Down Down'", 5, 2}),
    [](const ::testing::TestParamInfo<RecordCase>& p) { return std::string(p.param.name); });

TEST(GifRecording, AFileThatCannotBeWrittenIsNamed) {
  const CommandRun r = runCommand("'" + (kApps / "vpslides").string() +
                                  "' --display=gif:/nonexistent/dir/run.gif 2>&1");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("/nonexistent/dir/run.gif"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace lumi::testing
