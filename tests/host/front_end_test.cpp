// The pieces of the live front ends that decide what a person sees and hears: where a
// picture goes in a window, how a graphics screen becomes half-block cells and colours
// in a terminal, and the speaker's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/sdl_audio.h"
#include "host/sdl_display.h"
#include "host/terminal_display.h"

namespace lumi::host {
namespace {

TEST(WindowPlacement, EveryModeFillsAFourByThreeAreaWithWholePixelSteps) {
  struct Case {
    int pw, ph, ww, wh;       // picture and window
    Placement want;           // x, y, w, h, scaleX, scaleY
  };
  const Case cases[] = {
      {320, 200, 960, 720, {0, 0, 960, 720, 3, 3}},
      {640, 200, 960, 720, {0, 0, 960, 720, 1, 3}},
      {640, 350, 960, 720, {0, 0, 960, 720, 1, 2}},
      {720, 348, 960, 720, {0, 0, 960, 720, 1, 2}},
      {720, 400, 1440, 1080, {0, 0, 1440, 1080, 2, 2}},
      // Wider and taller windows keep the picture 4:3 and centred.
      {640, 400, 1920, 1080, {240, 0, 1440, 1080, 2, 2}},
      {640, 480, 800, 1000, {0, 200, 800, 600, 1, 1}},
      // A window smaller than the picture still shows all of it.
      {720, 400, 200, 150, {0, 0, 200, 150, 1, 1}},
  };
  for (const Case& c : cases) {
    const Placement p = placePicture(c.pw, c.ph, c.ww, c.wh);
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " in " +
                 std::to_string(c.ww) + "x" + std::to_string(c.wh));
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.w, c.want.w);
    EXPECT_EQ(p.h, c.want.h);
    EXPECT_EQ(p.scaleX, c.want.scaleX);
    EXPECT_EQ(p.scaleY, c.want.scaleY);
  }
}

Frame quarters(int w, int h) {
  // Left half red over blue, right half white over black.
  Frame f;
  f.width = w;
  f.height = h;
  f.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool left = x < w / 2;
      const bool top = y < h / 2;
      f.pixels[static_cast<size_t>(y) * w + x] =
          left ? (top ? 0xFF0000 : 0x0000FF) : (top ? 0xFFFFFF : 0x000000);
    }
  }
  return f;
}

TEST(TerminalPicture, HalfBlocksKeepTheMonitorsShapeAndColours) {
  // 80x24 cells give 80x48 square samples: the 4:3 picture is 64 cells wide.
  const term::HalfBlocks hb = term::toHalfBlocks(quarters(320, 200), 80, 24);
  EXPECT_EQ(hb.cols, 64);
  EXPECT_EQ(hb.rows, 24);
  EXPECT_EQ(hb.top[0], 0xFF0000u);
  EXPECT_EQ(hb.bottom[static_cast<size_t>(23) * 64], 0x0000FFu);
  EXPECT_EQ(hb.top[63], 0xFFFFFFu);
  EXPECT_EQ(hb.bottom.back(), 0x000000u);
  // A narrow terminal: the width decides, and the picture stays 4:3.
  const term::HalfBlocks narrow = term::toHalfBlocks(quarters(640, 350), 40, 50);
  EXPECT_EQ(narrow.cols, 40);
  EXPECT_EQ(narrow.rows, 15);
  // A sample averages the pixels it covers: red and blue stripes become purple.
  Frame stripes;
  stripes.width = 6;
  stripes.height = 2;
  for (int i = 0; i < 12; ++i) stripes.pixels.push_back(i % 2 ? 0x0000FE : 0xFE0000);
  const term::HalfBlocks tiny = term::toHalfBlocks(stripes, 3, 1);
  ASSERT_EQ(tiny.cols, 3);
  EXPECT_EQ(tiny.top[1], 0x7F007Fu);
  // Nothing to show, or no room: an empty result, never a crash.
  EXPECT_EQ(term::toHalfBlocks(Frame{}, 80, 24).cols, 0);
  EXPECT_EQ(term::toHalfBlocks(quarters(8, 8), 0, 0).cols, 0);
}

TEST(TerminalPicture, OnlyChangedCellsAreSentAgain) {
  term::HalfBlocks a = term::toHalfBlocks(quarters(320, 200), 80, 24);
  const std::string first = term::halfBlockCommands(a, {}, term::Depth::TrueColour);
  EXPECT_NE(first.find("\x1b[38;2;255;0;0m"), std::string::npos);
  EXPECT_NE(first.find("\x1b[48;2;0;0;255m"), std::string::npos);
  EXPECT_EQ(term::halfBlockCommands(a, a, term::Depth::TrueColour), "");
  term::HalfBlocks b = a;
  b.top[static_cast<size_t>(5) * b.cols + 7] = 0x00FF00;
  const std::string change = term::halfBlockCommands(b, a, term::Depth::TrueColour);
  EXPECT_EQ(change, "\x1b[6;8H\x1b[38;2;0;255;0m\x1b[48;2;255;0;0m\u2580\x1b[0m");
  // Without colours the picture is drawn in brightness characters.
  const std::string plain = term::halfBlockCommands(a, {}, term::Depth::None);
  EXPECT_EQ(plain.find("\x1b[38"), std::string::npos);
  EXPECT_NE(plain.find('@'), std::string::npos);
}

TEST(TerminalColours, CgaColoursGoToTheirAnsiNumbers) {
  const uint32_t cga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) {
    for (term::Depth d : {term::Depth::Ansi8, term::Depth::Ansi16, term::Depth::Palette256}) {
      EXPECT_EQ(term::nearestColour(cga[i], d), ansi[i]) << "CGA colour " << i;
    }
  }
  // A colour far from the 16 takes the fixed palette where there is one.
  EXPECT_EQ(term::nearestColour(0xFF8700, term::Depth::Palette256), 208);
  EXPECT_LT(term::nearestColour(0xFF8700, term::Depth::Ansi16), 16);
}

// Frequency of a rendered tone by its rising zero crossings.
double measuredHz(const std::vector<float>& s, int rate) {
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
  return crossings * static_cast<double>(rate) / static_cast<double>(s.size());
}

TEST(SpeakerSound, TonesPlayAtTheirFrequencyAndLengthWithinTheVolume) {
  const int rate = 48000;
  for (uint32_t hz : {50u, 1044u, 2850u, 3550u}) {
    ToneSynth synth(rate, 100);
    synth.schedule(0, hz);
    std::vector<float> s(static_cast<size_t>(rate));
    synth.render(s.data(), rate);
    EXPECT_NEAR(measuredHz(s, rate), hz, 2.0) << hz;
    const float loudest = *std::max_element(s.begin(), s.end(), [](float a, float b) {
      return std::fabs(a) < std::fabs(b);
    });
    EXPECT_LE(std::fabs(loudest), synth.peak() + 1e-4f) << hz;
    EXPECT_GT(std::fabs(loudest), synth.peak() * 0.5f) << hz;
  }
  // Beep: 1044 Hz for 150 ms, then silence within a few milliseconds.
  ToneSynth beep(rate, 40);
  beep.schedule(4800, 1044);
  beep.schedule(4800 + 7200, 0);
  std::vector<float> s(24000);
  beep.render(s.data(), 24000);
  auto loud = [&](size_t from, size_t to) {
    float m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, std::fabs(s[i]));
    return m;
  };
  EXPECT_EQ(loud(0, 4800), 0.0f);
  EXPECT_GT(loud(5000, 11900), beep.peak() * 0.5f);
  EXPECT_EQ(loud(12000 + 48 * 8, 24000), 0.0f);
  // Starts and stops are faded: no step anywhere near the full swing.
  float step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  EXPECT_LT(step, beep.peak());
  // Volume scales the level; volume 0 is silence.
  EXPECT_NEAR(ToneSynth(rate, 20).peak() * 5, ToneSynth(rate, 100).peak(), 1e-6);
  ToneSynth quiet(rate, 0);
  quiet.schedule(0, 1000);
  std::vector<float> q(4800);
  quiet.render(q.data(), 4800);
  EXPECT_EQ(*std::max_element(q.begin(), q.end()), 0.0f);
}

TEST(SpeakerSound, TheQueueOfChangesWrapsAndAFullOneEndsInTheLastStateAsked) {
  const int rate = 48000;
  const auto max = static_cast<int>(ToneSynth::kMaxChanges);
  std::vector<float> s(static_cast<size_t>(rate));
  // Round and round the ring, each change played before the next comes.
  ToneSynth synth(rate, 100);
  for (int i = 0; i < 3 * max; ++i) {
    synth.schedule(synth.position() + 2, i % 2 == 0 ? 300 : 0);
    synth.render(s.data(), 4);
  }
  synth.schedule(synth.position(), 440);
  synth.render(s.data(), rate);
  EXPECT_NEAR(measuredHz(s, rate), 440, 2.0);
  // Far more changes ahead of the sound than the ring holds, the last one asks for 700 Hz.
  ToneSynth flood(rate, 100);
  for (int i = 0; i <= max + 100; ++i) flood.schedule(static_cast<uint64_t>(i), i % 2 == 0 ? 700 : 0);
  flood.render(s.data(), rate);
  std::vector<float> tail(s.begin() + rate / 2, s.end());
  EXPECT_NEAR(measuredHz(tail, rate), 700, 2.0);
}

}  // namespace
}  // namespace lumi::host
