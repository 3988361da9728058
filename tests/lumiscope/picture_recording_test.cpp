// --display=gif:FILE,aspect: a show recorded as its pictures only, read back with giflib,
// against the png snapshots of the same show as libvips scales them to the window's
// shape: one round of a looping show and then the end, each picture for the time it
// stood, no title or other text screen, colours where the user sees them; and a word
// after the comma that is no option of gif:FILE refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/image_library.h"
#include "lumiscope/pictures.h"
#include "lumiscope/scale.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

host::Frame frameOf(const Picture& p) {
  host::Frame f;
  f.width = p.width;
  f.height = p.height;
  f.pixels = p.pixels;
  return f;
}

// The graphics snapshots of a png run, in order (text screens come with a .txt).
std::vector<Picture> graphicsSnapshots(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    fs::path txt = e.path();
    if (e.path().extension() == ".png" && !fs::exists(txt.replace_extension(".txt"))) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Picture> out;
  for (const fs::path& f : files) out.push_back(readPng(f));
  return out;
}

TEST(PictureRecording, OneRoundOfThePicturesOnlyAtTheMonitorsShape) {
  std::string error;
  ASSERT_TRUE(lumiscope::startImageLibrary("test_lumiscope", error)) << error;
  const UniqueDir scratch;
  const fs::path dir = scratch.path / "a show";
  fs::create_directories(dir);
  const std::string in = "cd " + quote(dir.string()) + " && ";
  const std::string vpslides = quote((kApps / "vpslides").string());
  // Two flat halves, then the demonstration plasma; the show starts again after it.
  ASSERT_EQ(runCommand(in + "convert -size 320x200 xc:'#c03010' -fill '#1030c0' -draw 'rectangle 160,0 319,199' "
                            "FLAT.GIF").code, 0);
  fs::copy_file(kApps / "PLASMA.GIF", dir / "PLASMA.GIF");
  std::ofstream(dir / "SHOW.SCR") << "FFLAT.GIF\r\nM8\r\nD 2\r\nFPLASMA.GIF\r\nM8\r\nD 1\r\n";

  const CommandRun png = runCommand(in + vpslides + " SHOW --time-limit=8 --display=png:shots 2>&1");
  ASSERT_EQ(png.code, 3) << png.output;
  const std::vector<Picture> shots = graphicsSnapshots(dir / "shots");
  ASSERT_GE(shots.size(), 2u);

  // On two screens the script scrolls by on the monochrome one, which stays out too.
  for (const char* machine : {"vga", "mda+vga"}) {
    SCOPED_TRACE(machine);
    const CommandRun run = runCommand(in + vpslides + " --machine=" + machine + " SHOW --display=gif:" +
                                      quote((dir / "show.gif").string() + ",aspect") + " 2>&1");
    ASSERT_EQ(run.code, 0) << run.output;
    const GifAnimation anim = readGif(dir / "show.gif");
    EXPECT_EQ(anim.width, 640);
    EXPECT_EQ(anim.height, 480);
    EXPECT_TRUE(anim.loops);
    ASSERT_EQ(anim.frames.size(), 2u) << "the two pictures of one round, no title, no black between";
    // From complete to the next picture's mode: the pause and a little more.
    EXPECT_GE(anim.frames[0].delayCs, 200);
    EXPECT_LE(anim.frames[0].delayCs, 210);
    EXPECT_GE(anim.frames[1].delayCs, 100);
    EXPECT_LE(anim.frames[1].delayCs, 110);
    for (size_t i = 0; i < 2; ++i) {
      const Picture& got = anim.frames[i].picture;
      ASSERT_EQ(got.width, 640) << "frame " << i;
      ASSERT_EQ(got.height, 480) << "frame " << i;
      const auto scaled = lumiscope::scaleAsTheWindow(frameOf(shots[i]), 640, 480, error);
      ASSERT_TRUE(scaled) << error;
      // The plasma's 256 colours and the smooth step's blends between them go through
      // giflib's quantizer, which keeps five bits a primary and does not dither.
      EXPECT_LT(meanBlockError(got, {scaled->width, scaled->height, scaled->pixels}, 4, false), i == 0 ? 1.0 : 5.0)
          << "frame " << i;
    }
    // The halves in the colours the adapter shows them, each in its place.
    const Picture& flat = anim.frames[0].picture;
    EXPECT_EQ(flat.at(160, 240), shots[0].at(80, 100));
    EXPECT_EQ(flat.at(480, 240), shots[0].at(240, 100));
    EXPECT_NE(flat.at(160, 240), flat.at(480, 240));
  }

  for (const char* word : {"bogus", "Aspect"}) {
    const CommandRun bad = runCommand(in + vpslides + " SHOW --display=gif:out.gif," + word + " 2>&1 >/dev/null");
    EXPECT_EQ(bad.code, 2) << word;
    EXPECT_NE(bad.output.find(std::string("unknown option '") + word + "' of gif:FILE"), std::string::npos) << bad.output;
    EXPECT_FALSE(fs::exists(dir / "out.gif"));
  }
  // lumiscope view records so anyway, and takes the word as well.
  const CommandRun view = runCommand(in + quote((kApps / "lumiscope").string()) +
                                     " view --delay=1 --display=gif:view.gif,aspect FLAT.GIF 2>&1");
  ASSERT_EQ(view.code, 0) << view.output;
  EXPECT_EQ(readGif(dir / "view.gif").frames.size(), 1u);
}

}  // namespace
}  // namespace lumi::testing
