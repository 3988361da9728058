// The gif front end's file: it appears only when the whole recording is on the disk,
// never through a name planted beside it, and a write that fails anywhere (the first
// frame, the middle, the last byte) is an error that leaves nothing behind.
#include "host/gif_display.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/fake_source.h"
#include "host/file_limit.h"

namespace lumi::host {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMs = 1'000'000;
using Names = std::vector<std::string>;

// Five pictures of many colours, each standing a second.
void record(const fs::path& file) {
  FakeSource src;
  src.screens.push_back({"", 1, graphicsFrame(1, 64, 48)});
  GifDisplay d(file);
  for (uint32_t i = 0; i < 5; ++i) {
    ++src.screens[0].gen;
    src.screens[0].frame = graphicsFrame(i + 1, 64, 48);
    d.tick(i * 1000 * kMs, src);
    d.tick(i * 1000 * kMs + 200 * kMs, src);
  }
  d.finish(5000 * kMs, src, 0);
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The number of images giflib reads from the file, -1 when it cannot.
int imagesIn(const fs::path& p) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(p.c_str(), &error);
  if (!gif) return -1;
  const int n = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  return n;
}

class GifFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("lumi gif " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Names files() const {
    Names names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(GifFileTest, PlantedLinkIsNotWrittenThrough) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, dir_ / "run.gif.part");
  record(dir_ / "run.gif");
  EXPECT_EQ(readAll(victim), "keep");
  EXPECT_EQ(imagesIn(dir_ / "run.gif"), 5);
  EXPECT_EQ(files(), (Names{"run.gif", "run.gif.part", "victim"}));
}

TEST_F(GifFileTest, FailedWriteAnywhereLeavesNoFile) {
  record(dir_ / "whole.gif");
  const std::string whole = readAll(dir_ / "whole.gif");
  ASSERT_GT(whole.size(), 8000u) << "more than the stream's buffer";
  fs::remove(dir_ / "whole.gif");
  const struct Case {
    const char* what;
    rlim_t limit;  // bytes a file may hold
  } cases[] = {
      {"no room at all", 0},
      {"room for the header", 20},
      {"room for half", whole.size() / 2},
      {"room for all but the last byte", whole.size() - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(underFileSizeLimit(c.limit, [&] { record(dir_ / "run.gif"); }), 2) << c.what;
    EXPECT_EQ(files(), Names{}) << c.what;
  }
  EXPECT_EQ(underFileSizeLimit(whole.size(), [&] { record(dir_ / "run.gif"); }), 0) << "room for all";
  EXPECT_EQ(readAll(dir_ / "run.gif"), whole);
  EXPECT_EQ(files(), Names{"run.gif"});
}

}  // namespace
}  // namespace lumi::host
