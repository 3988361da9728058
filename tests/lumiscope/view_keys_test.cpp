// lumiscope view's own keys, seen where the user sees them: the snapshots of the png
// front end tell which picture was shown on which machine, in order. Keys act at once,
// also those typed before the first picture (during vpslides' title); a picture that
// cannot be converted is named and skipped when the show reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "host/pc_keys.h"
#include "lumiscope/pictures.h"
#include "lumiscope/view_show.h"

namespace lumi::lumiscope {
namespace {

namespace fs = std::filesystem;
using testing::kApps;
using testing::quote;
using testing::runCommand;

// Three pictures told apart on every adapter by where their white block stands: a.png
// left, b.png in the middle, c.png right, each 640x480 on black (ImageMagick).
fs::path threePictures(const fs::path& dir) {
  const char* blocks[] = {"40,140 180,340", "250,140 390,340", "460,140 600,340"};
  const char* names[] = {"a.png", "b.png", "c.png"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(runCommand("convert -size 640x480 xc:black -fill white -draw 'rectangle " + std::string(blocks[i]) +
                         "' " + quote((dir / names[i]).string())).code, 0);
  }
  return dir;
}

// The machine a snapshot comes from, by its size, and the picture, by where its white is:
// "vga:a"; "" for a screen with no picture on it.
std::string whatIsShown(const testing::Picture& p) {
  const char* machine = p.width == 320 ? "vga" : p.width == 720 ? "herc" : p.width == 640 ? "ega" : "?";
  double sum = 0;
  int lit = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.at(x, y);
      if (((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 3 * 128) {
        sum += x;
        ++lit;
      }
    }
  }
  if (lit == 0) return "";
  const double at = sum / lit / p.width;
  return std::string(machine) + ":" + (at < 1.0 / 3 ? "a" : at < 2.0 / 3 ? "b" : "c");
}

// What the snapshots showed, in order, each picture once however often it was taken.
std::string shownInOrder(const fs::path& png) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(png)) {
    if (e.path().extension() == ".png") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::string seen, last;
  for (const fs::path& f : files) {
    const std::string shown = whatIsShown(testing::readPng(f));
    if (shown.empty() || shown == last) continue;
    seen += (seen.empty() ? "" : " ") + shown;
    last = shown;
  }
  return seen;
}

TEST(ViewKeys, StepThroughThePicturesAndTheMachinesAtOnce) {
  const testing::UniqueDir scratch;
  ASSERT_FALSE(scratch.path.empty());
  const fs::path pictures = threePictures(scratch.path);
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"", "vga:a vga:b vga:c"},
      // Keys typed before the first picture, while vpslides shows its title.
      {"End", "vga:c"},
      {"Right", "vga:b vga:c"},
      {"wait:1000 Right Right", "vga:a vga:c"},
      {"wait:1000 Space wait:1000 Left wait:1000 Left", "vga:a vga:b vga:a vga:c"},
      {"wait:1000 PgDn wait:1000 PgUp wait:1000 Backspace", "vga:a vga:b vga:a vga:c"},
      {"End wait:1000 Home", "vga:c vga:a vga:b vga:c"},
      // Tab: the same picture on the next machine of the list, and on from there.
      {"wait:1000 Tab", "vga:a herc:a herc:b herc:c"},
      {"wait:1000 Tab wait:1000 Tab", "vga:a herc:a ega:a ega:b ega:c"},
      {"wait:1000 Shift-Tab", "vga:a ega:a ega:b ega:c"},
      {"wait:1000 Tab wait:1000 Tab wait:1000 Tab Right", "vga:a herc:a ega:a vga:b vga:c"},
      // The end of the show, in the middle of a picture's pause.
      {"wait:1000 \"q\"", "vga:a"},
      {"wait:1000 Esc", "vga:a"},
      {"wait:6000 Ctrl-C", "vga:a vga:b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys: ") + c.keys);
    const fs::path png = scratch.path / "png";
    fs::remove_all(png);
    const testing::CommandRun r =
        runCommand(quote((kApps / "lumiscope").string()) + " view --once --delay=5 --machines=vga,herc,ega" +
                   " --display=png:" + quote(png.string()) + (*c.keys ? " --keys=" + quote(c.keys) : "") + " " +
                   quote((pictures / "a.png").string()) + " " + quote((pictures / "b.png").string()) + " " +
                   quote((pictures / "c.png").string()) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(shownInOrder(png), c.shown);
  }
}

// A picture that cannot be converted is named with its reason when the show comes to it,
// and the show goes on with the next.
TEST(ViewKeys, APictureThatFailsToConvertInTheMiddleIsNamedAndSkipped) {
  const testing::UniqueDir scratch;
  ASSERT_FALSE(scratch.path.empty());
  const fs::path pictures = threePictures(scratch.path);
  // Wider than a GIF can be: with --no-fit no screen can take it (netpbm).
  const fs::path wide = scratch.path / "wide\x1b[31m.png";
  ASSERT_EQ(runCommand("pbmmake -white 70000 2 | pnmtopng > " + quote(wide.string())).code, 0);
  const fs::path png = scratch.path / "png";
  const testing::CommandRun r = runCommand(
      quote((kApps / "lumiscope").string()) + " view --once --delay=1 --no-fit --display=png:" + quote(png.string()) +
      " " + quote((kApps / "PLASMA.GIF").string()) + " " + quote(wide.string()) + " " +
      quote((kApps / "PLANET.RLE").string()) + " 2>&1");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("skipped '" + (scratch.path / "wide").string() + "'$'\\033''[31m.png': no size to show it at\n"),
            std::string::npos)
      << r.output;
  // The two others were shown: the plasma in its colours, then the planet in black and white.
  int colour = 0, mono = 0;
  for (const auto& e : fs::directory_iterator(png)) {
    const testing::Picture p = testing::readPng(e.path());
    bool grey = true;
    for (uint32_t c : p.pixels) grey = grey && (c >> 16 & 0xFF) == (c & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF);
    ++(grey ? mono : colour);
  }
  EXPECT_GT(colour, 0);
  EXPECT_GT(mono, 0);
}

TEST(ViewKeys, EachKeyMeansWhatTheHelpSays) {
  namespace pk = host::pckeys;
  struct Case {
    host::HostKey key;
    ViewKey means;
  };
  host::HostKey close;
  close.kind = host::HostKey::Kind::Close;
  const Case cases[] = {
      {pk::press(0x10, 'q'), ViewKey::Quit},          {pk::press(0x10, 'Q'), ViewKey::Quit},
      {pk::press(pk::kEsc, 0x1B), ViewKey::Quit},     {pk::press(0x2B, 0x1C), ViewKey::Quit},  // Ctrl-\ in the window
      {close, ViewKey::Quit},                         {pk::press(pk::kSpace, ' '), ViewKey::Next},
      {pk::press(pk::kRight, 0), ViewKey::Next},      {pk::press(pk::kRight, 0xE0), ViewKey::Next},
      {pk::press(pk::kPgDn, 0), ViewKey::Next},       {pk::press(pk::kLeft, 0), ViewKey::Previous},
      {pk::press(pk::kPgUp, 0), ViewKey::Previous},   {pk::press(pk::kBackspace, 0x08), ViewKey::Previous},
      {pk::press(pk::kHome, 0), ViewKey::First},      {pk::press(pk::kEnd, 0), ViewKey::Last},
      {pk::press(pk::kTab, 0x09), ViewKey::NextMachine}, {pk::press(pk::kTab, 0), ViewKey::PreviousMachine},
      // The keypad's 6 and 4 with Num Lock on are digits; other keys are no keys of view's.
      {pk::press(pk::kRight, '6'), ViewKey::None},    {pk::press(pk::kLeft, '4'), ViewKey::None},
      {pk::press(0x1E, 'a'), ViewKey::None},          {pk::press(pk::kEnter, 0x0D), ViewKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewKeyFor(c.key), c.means) << int(c.key.scan) << "/" << int(c.key.ch);
  }
}

}  // namespace
}  // namespace lumi::lumiscope
