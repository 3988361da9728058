// Every demonstration script plays end to end on the machine it was written for: run by
// the built vpslides from its own directory for a minute of virtual time, it shows its
// pictures (graphics snapshots, which have no text file beside them) and ends cleanly on
// Esc; on two screens the script scrolls by on the monochrome one.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <filesystem>
#include <string>

#include "command_run.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

const fs::path kAppDir = fs::path(LUMI_BINARY_DIR) / "src/app";

int runShow(const std::string& machine, const std::string& script, const fs::path& shots) {
  const std::string command = "cd '" + kAppDir.string() + "' && ./vpslides --machine=" + machine +
                              " --display=png:'" + shots.string() + "' --keys='wait:60000 Esc' " +
                              script + " >/dev/null 2>&1";
  return testing::runCommand(command).code;
}

// Graphics snapshots (of the screen whose file names end in `suffix`).
int pictures(const fs::path& shots, const std::string& suffix = "") {
  int n = 0;
  for (const auto& e : fs::directory_iterator(shots)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".png" && stem.size() >= suffix.size() &&
        stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        !fs::exists(fs::path(e.path()).replace_extension(".txt")))
      ++n;
  }
  return n;
}

class DemoScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_ = fs::temp_directory_path() / ("lumi_demo_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(shots_);
  }
  void TearDown() override { fs::remove_all(shots_); }
  fs::path shots_;
};

TEST_F(DemoScripts, EachMachineShowsEveryPicture) {
  struct Case {
    const char* machine;  // profile
    const char* script;   // demonstration script
    int pictures;         // snapshots with a picture, at least
  };
  for (const Case& c : {Case{"vga", "VUPIXS", 12}, Case{"cga", "DEMOCGA", 8}, Case{"ega", "DEMOEGA", 8},
                        Case{"herc", "DEMOHERC", 6}}) {
    SCOPED_TRACE(c.script);
    fs::remove_all(shots_);
    ASSERT_EQ(runShow(c.machine, c.script, shots_), 0);
    EXPECT_GE(pictures(shots_), c.pictures);
  }
}

// The black-and-white slides show a picture of many brightnesses: its threshold draws
// large black and large white areas, where a picture whose colours are all equally
// bright came out as one flat chequer.
TEST_F(DemoScripts, BlackAndWhiteSlidesShowSolidBlackAndWhiteAreas) {
  for (const char* machine : {"herc", "cga"}) {
    SCOPED_TRACE(machine);
    fs::remove_all(shots_);
    ASSERT_EQ(runShow(machine, std::string(machine) == "herc" ? "DEMOHERC" : "DEMOCGA", shots_), 0);
    // The first black-and-white graphics snapshot is the black-and-white slide.
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(shots_)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    bool found = false;
    for (const fs::path& n : names) {
      if (n.extension() != ".png" || fs::exists(fs::path(n).replace_extension(".txt"))) continue;
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_file(&image, n.c_str()));
      image.format = PNG_FORMAT_GRAY;
      std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
      ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
      const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
      // Not black and white, or a blank screen.
      if (std::any_of(grey.begin(), grey.end(), [](uint8_t v) { return v != 0 && v != 255; }) ||
          std::all_of(grey.begin(), grey.end(), [&grey](uint8_t v) { return v == grey[0]; })) {
        continue;
      }
      int black = 0, white = 0, blocks = 0;
      for (int by = 0; by + 8 <= h; by += 8) {
        for (int bx = 0; bx + 8 <= w; bx += 8) {
          int lit = 0;
          for (int y = by; y < by + 8; ++y)
            for (int x = bx; x < bx + 8; ++x) lit += grey[static_cast<size_t>(y) * w + x] != 0;
          black += lit == 0;
          white += lit == 64;
          ++blocks;
        }
      }
      EXPECT_GT(black, blocks / 10) << n;
      EXPECT_GT(white, blocks / 10) << n;
      found = true;
      break;
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(DemoScripts, TwoScreensListTheScriptBesideThePictures) {
  ASSERT_EQ(runShow("mda+vga", "DEMODUAL", shots_), 0);
  EXPECT_GE(pictures(shots_, "-colour"), 5);
  const std::string text = testing::readFile(shots_ / "0002-mono.txt");
  EXPECT_NE(text.find("FPLASMA.GIF"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumi
