// The gif front end's file read back with giflib: a frame smaller than the animation
// stands in its middle, across and down.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "host/gif_display.h"

namespace lumi::host {
namespace {

// One screen whose frame the test sets.
class OneScreen : public FrameSource {
 public:
  Frame frame;
  uint64_t gen = 1;
  int screenCount() const override { return 1; }
  std::string screenName(int) const override { return ""; }
  uint64_t screenGeneration(int) const override { return gen; }
  void renderScreen(int, Frame& out) const override { out = frame; }
};

Frame filled(int w, int h, uint32_t colour) {
  Frame f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<size_t>(w) * h, colour);
  return f;
}

TEST(GifRecorder, ASmallerFrameIsCentredAcrossAndDown) {
  const lumi::testing::UniqueDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::filesystem::path file = dir.path / "run.gif";
  constexpr uint64_t kSettle = SettleWatch::kSettleNs;
  {
    GifDisplay gif(file);
    OneScreen screen;
    screen.frame = filled(8, 4, 0xFF0000);  // 8 narrower and 16 shorter than the next
    gif.tick(0, screen);
    gif.tick(kSettle, screen);
    screen.frame = filled(16, 20, 0x0000FF);
    screen.gen = 2;
    gif.tick(kSettle + 1, screen);
    gif.tick(2 * kSettle + 1, screen);
    gif.finish(3 * kSettle, screen, 0);
  }
  int error = 0;
  GifFileType* read = DGifOpenFileName(file.c_str(), &error);
  ASSERT_NE(read, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(read), GIF_OK);
  EXPECT_EQ(read->SWidth, 16);
  EXPECT_EQ(read->SHeight, 20);
  ASSERT_EQ(read->ImageCount, 2);
  const GifImageDesc& small = read->SavedImages[0].ImageDesc;
  EXPECT_EQ(small.Width, 8);
  EXPECT_EQ(small.Left, 4);
  EXPECT_EQ(small.Top, 8);
  const GifImageDesc& large = read->SavedImages[1].ImageDesc;
  EXPECT_EQ(large.Left, 0);
  EXPECT_EQ(large.Top, 0);
  DGifCloseFile(read, &error);
}

}  // namespace
}  // namespace lumi::host
