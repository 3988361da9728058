// lumiscope compare: each panel of the sheet is the png snapshot that lumiscope view
// takes of the same picture on the same machine in the same mode, scaled as ImageMagick's
// -scale scales it (the mean of the pixels covered, whole pixels repeated); a bad machine
// list and a bad picture are refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

TEST(Compare, EachPanelIsThePngSnapshotOfTheSameShowScaled) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-compare-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A 640x480 photo-like picture: a diagonal colour ramp with a pale disc (ImageMagick).
  const fs::path photo = dir / "photo.jpg";
  ASSERT_EQ(runCommand("convert -size 640x480 gradient:'#c03010'-'#1030c0' -rotate 0 -fill '#f0e080' "
                       "-draw 'circle 400,200 400,100' -fill '#208020' -draw 'rectangle 40,300 240,440' " +
                       quote(photo.string())).code, 0);
  const char* panels[][2] = {{"cga", "2"}, {"herc", "H"}, {"ega", "7"}, {"vga", "Z"}, {"pcjr", "R"}};
  std::string list;
  for (const auto& p : panels) list += std::string(list.empty() ? "" : ",") + p[0] + ":" + p[1];
  const int height = 300;
  const fs::path sheetPath = dir / "sheet.png";
  const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " compare " + quote(photo.string()) +
                                  " --machines=" + list + " --height=" + std::to_string(height) + " -o " +
                                  quote(sheetPath.string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  const testing::Picture sheet = testing::readPng(sheetPath);
  // The sheet as the user sees it: rows of up to four panels of the 4:3 shape, 16 pixels
  // apart and from the edges, each over a strip of 40 rows for its caption.
  const int width = (height * 4 + 1) / 3, margin = 16, captionHeight = 40;
  ASSERT_EQ(sheet.width, margin + 4 * (width + margin));
  ASSERT_EQ(sheet.height, margin + 2 * (height + captionHeight + margin));
  struct Box {
    int x, y, width, height;
  };

  for (size_t i = 0; i < std::size(panels); ++i) {
    const std::string machine = panels[i][0], mode = panels[i][1];
    const fs::path shots = dir / ("png-" + machine);
    const CommandRun v = runCommand(quote((kApps / "lumiscope").string()) + " view --machine=" + machine +
                                    " --mode=" + mode + (machine == "pcjr" ? " '#J'" : "") + " --display=png:" +
                                    quote(shots.string()) + " --once --delay=1 " + quote(photo.string()) + " 2>&1");
    ASSERT_EQ(v.code, 0) << v.output;
    // The picture: the last graphics snapshot (text screens come with a .txt), as the
    // show ends on its title screen.
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    fs::path snapshot;
    for (const fs::path& n : names) {
      fs::path txt = n;
      txt.replace_extension(".txt");
      if (n.extension() == ".png" && !fs::exists(txt)) snapshot = n;
    }
    ASSERT_FALSE(snapshot.empty()) << machine;
    const int left = margin + static_cast<int>(i % 4) * (width + margin);
    const int top = margin + static_cast<int>(i / 4) * (height + captionHeight + margin);
    const Box b{left, top, width, height};
    const fs::path scaled = dir / ("scaled-" + machine + ".ppm");
    ASSERT_EQ(runCommand("convert " + quote(snapshot.string()) + " -scale " + std::to_string(b.width) + "x" +
                         std::to_string(b.height) + "! -type TrueColor -depth 8 " + quote(scaled.string())).code, 0);
    const testing::Picture expected = testing::readPpm(scaled);
    ASSERT_EQ(expected.width, b.width);
    // Blocks of 10x10 panel pixels, each channel's mean: a dither pattern point-sampled
    // (mode Z's orange turned grey and navy) is far off; the filters' own small
    // differences are not.
    int worst = 0;
    for (int by = 0; by + 10 <= b.height; by += 10) {
      for (int bx = 0; bx + 10 <= b.width; bx += 10) {
        for (int shift : {16, 8, 0}) {
          int ours = 0, theirs = 0;
          for (int y = by; y < by + 10; ++y) {
            for (int x = bx; x < bx + 10; ++x) {
              ours += static_cast<int>(sheet.at(b.x + x, b.y + y) >> shift & 255);
              theirs += static_cast<int>(expected.at(x, y) >> shift & 255);
            }
          }
          worst = std::max(worst, std::abs(ours - theirs) / 100);
        }
      }
    }
    EXPECT_LE(worst, 24) << machine << " mode " << mode << ": block colours differ from " << snapshot;
    // The caption under the panel holds the console font's light pixels.
    const Box c{left, top + height, width, captionHeight};
    size_t light = 0;
    for (int y = c.y; y < c.y + c.height; ++y) {
      for (int x = c.x; x < c.x + c.width; ++x) light += sheet.at(x, y) == 0xD8D8D8;
    }
    EXPECT_GT(light, 100u) << machine;
  }
  fs::remove_all(dir);
}

TEST(Compare, RefusesAnUnknownMachineAndAFileThatIsNoPicture) {
  const std::string compare = quote((kApps / "lumiscope").string()) + " compare ";
  const CommandRun machine = runCommand(compare + "--machines=cga,amiga " + quote((kApps / "PLASMA.GIF").string()) +
                                        " 2>&1");
  EXPECT_EQ(machine.code, 2);
  EXPECT_NE(machine.output.find("unknown machine 'amiga'"), std::string::npos) << machine.output;
  const CommandRun text = runCommand(compare + quote((kApps / "VUPIXS.SCR").string()) + " 2>&1");
  EXPECT_EQ(text.code, 2);
  EXPECT_NE(text.output.find("VUPIXS.SCR"), std::string::npos) << text.output;
}

// Without the console font (the captions' and every panel's), one message and exit
// code 2, and the scratch directory goes with the run.
TEST(Compare, AMissingFontIsOneMessageAndLeavesNoScratchDirectory) {
  std::string pattern = (fs::temp_directory_path() / "lumi-compare-font-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::create_directories(dir / "fonts");
  fs::create_directories(dir / "tmp");
  const CommandRun r = runCommand("TMPDIR=" + quote((dir / "tmp").string()) + " LUMI_FONT_DIR=" +
                                  quote((dir / "fonts").string()) + " " + quote((kApps / "lumiscope").string()) +
                                  " compare --machines=vga,cga,ega " + quote((kApps / "PLASMA.GIF").string()) + " -o " +
                                  quote((dir / "sheet.png").string()) + " 2>&1");
  EXPECT_EQ(r.code, 2) << r.output;
  const size_t said = r.output.find("no console font");
  ASSERT_NE(said, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("no console font", said + 1), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "a scratch directory is left behind";
  EXPECT_FALSE(fs::exists(dir / "sheet.png"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi::lumiscope
