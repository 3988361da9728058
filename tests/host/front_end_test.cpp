// The pieces of the live front ends that decide what a person sees and hears: where a
// picture goes in a window, how a graphics screen is sized, placed and coloured in a
// terminal, and the speaker's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/sdl_audio.h"
#include "host/sdl_display.h"
#include "host/terminal_display.h"
#include "host/terminal_pictures.h"
#include "rgb_image.h"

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

TEST(TerminalPicture, ProtocolAndColoursComeFromTheEnvironmentUnlessChosen) {
  using TG = TerminalGraphics;
  using P = term::Protocol;
  using D = term::Depth;
  struct Case {
    std::vector<std::string> env;
    TG choice;
    P protocol;
    D colours;
  };
  // As chafa's terminal database has them.
  const Case cases[] = {
      {{"TERM=xterm-kitty"}, TG::Auto, P::Kitty, D::TrueColour},
      {{"TERM=foot"}, TG::Auto, P::Sixel, D::Palette256},
      {{"TERM_PROGRAM=WezTerm"}, TG::Auto, P::Sixel, D::Palette256},
      {{"TERM_PROGRAM=iTerm.app"}, TG::Auto, P::Iterm, D::TrueColour},
      {{"TERM=xterm-256color"}, TG::Auto, P::Symbols, D::TrueColour},
      {{"TERM=screen-256color"}, TG::Auto, P::Symbols, D::Palette256},
      {{"TERM=linux"}, TG::Auto, P::Symbols, D::Ansi16},
      // NO_COLOR set and not empty: shapes only.
      {{"TERM=xterm-256color", "NO_COLOR=1"}, TG::Auto, P::Symbols, D::None},
      {{"TERM=xterm-256color", "NO_COLOR="}, TG::Auto, P::Symbols, D::TrueColour},
      // A choice by hand holds whatever the environment says.
      {{"TERM=screen-256color"}, TG::Sixel, P::Sixel, D::Palette256},
      {{"TERM=xterm-kitty"}, TG::Symbols, P::Symbols, D::TrueColour},
      {{"TERM=linux"}, TG::Iterm, P::Iterm, D::Ansi16},
      {{}, TG::Kitty, P::Kitty, D::Palette256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? std::string("(empty)") : c.env[0]);
    const term::PictureCaps caps = term::pictureCaps(c.choice, c.env);
    EXPECT_EQ(caps.protocol, c.protocol);
    EXPECT_EQ(caps.colours, c.colours);
  }
}

TEST(TerminalPicture, PixelPicturesAreFourByThreeAtWholeMultiplesAcrossWhereTheyFit) {
  struct Case {
    int w, h, areaW, areaH;
    term::PictureSize want;
  };
  const Case cases[] = {
      {320, 200, 800, 624, {640, 480, 2}},
      {320, 200, 1600, 1200, {1600, 1200, 5}},
      {640, 480, 800, 624, {640, 480, 1}},
      {640, 200, 1280, 1000, {1280, 960, 2}},
      {640, 350, 1300, 700, {640, 480, 1}},
      // Too small for the picture at its own size: as large as fits, still 4:3.
      {720, 348, 640, 400, {533, 400, 0}},
      {640, 480, 300, 900, {300, 225, 0}},
      {320, 200, 0, 600, {0, 0, 0}},
      {0, 200, 800, 600, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                 std::to_string(c.areaW) + "x" + std::to_string(c.areaH));
    const term::PictureSize s = term::pixelPictureSize(c.w, c.h, c.areaW, c.areaH);
    EXPECT_EQ(s.width, c.want.width);
    EXPECT_EQ(s.height, c.want.height);
    EXPECT_EQ(s.scale, c.want.scale);
  }
}

// A terminal that says its cells are 999x999 pixels must not make pictures of gigabytes:
// a cell beyond any font, or more cells than the text area holds, is not believed.
TEST(TerminalPicture, CellSizesBeyondAnyFontOrTheTextAreaAreNotBelieved) {
  struct Case {
    term::CellSize said;       // the cell the terminal told
    int areaW, areaH;          // its text area in pixels (0: not told)
    term::CellSize want;       // the cell taken
  };
  const Case cases[] = {
      {{10, 20}, 0, 0, {10, 20}},
      {{10, 20}, 500, 320, {10, 20}},
      {{64, 128}, 0, 0, {64, 128}},
      {{999, 999}, 0, 0, {0, 0}},
      {{65, 20}, 0, 0, {0, 0}},
      {{10, 129}, 0, 0, {0, 0}},
      // The area divided among the cells stands in for a cell that cannot be.
      {{999, 999}, 500, 320, {10, 20}},
      {{20, 40}, 500, 320, {10, 20}},
      {{0, 0}, 400, 256, {8, 16}},
      // An area of absurd cells says nothing either.
      {{0, 0}, 50000, 1600, {0, 0}},
      {{0, 0}, 0, 320, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.said.width) + "x" + std::to_string(c.said.height) + " in " +
                 std::to_string(c.areaW) + "x" + std::to_string(c.areaH));
    const term::CellSize got = term::plausibleCell(c.said, c.areaW, c.areaH, 50, 16);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST(TerminalPicture, ResizingRepeatsPixelsUpAndAveragesThemDown) {
  const auto at = [](const std::vector<uint8_t>& rgba, int w, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]) | (p[3] == 255 ? 0 : 0xFF000000u);
  };
  // 320x200 to 640x480 on a 648x496 canvas: whole pixels, black (opaque) beyond.
  const std::vector<uint8_t> big = term::resizeFrame(quarters(320, 200), 640, 480, 648, 496);
  ASSERT_EQ(big.size(), 648u * 496 * 4);
  EXPECT_EQ(at(big, 648, 0, 0), 0xFF0000u);
  EXPECT_EQ(at(big, 648, 319, 239), 0xFF0000u);
  EXPECT_EQ(at(big, 648, 320, 240), 0x000000u);
  EXPECT_EQ(at(big, 648, 0, 479), 0x0000FFu);
  EXPECT_EQ(at(big, 648, 639, 0), 0xFFFFFFu);
  EXPECT_EQ(at(big, 648, 645, 10), 0x000000u);
  EXPECT_EQ(at(big, 648, 10, 490), 0x000000u);
  // Enlarged by uneven factors, every pixel is the one it stands on: rows that repeat the
  // row above included.
  Frame odd;
  odd.width = 7;
  odd.height = 5;
  for (uint32_t i = 0; i < 35; ++i) odd.pixels.push_back(i * 0x2F1B07u & 0xFFFFFFu);
  const std::vector<uint8_t> uneven = term::resizeFrame(odd, 23, 17, 25, 18);
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 25; ++x) {
      const uint32_t want = x < 23 && y < 17 ? odd.pixels[static_cast<size_t>(y * 5 / 17 * 7 + x * 7 / 23)] : 0;
      ASSERT_EQ(at(uneven, 25, x, y), want) << x << "," << y;
    }
  }
  // Made smaller, a pixel is the mean of those it covers: red and blue make purple.
  Frame stripes;
  stripes.width = 6;
  stripes.height = 2;
  for (int i = 0; i < 12; ++i) stripes.pixels.push_back(i % 2 ? 0x0000FE : 0xFE0000);
  const std::vector<uint8_t> small = term::resizeFrame(stripes, 3, 1, 3, 1);
  EXPECT_EQ(at(small, 3, 1, 0), 0x7F007Fu);
  // A frame without its pixels gives the black canvas, never a read past its end.
  Frame broken = quarters(8, 8);
  broken.pixels.resize(10);
  const std::vector<uint8_t> none = term::resizeFrame(broken, 16, 16, 16, 16);
  EXPECT_EQ(at(none, 16, 15, 15), 0x000000u);
}

TEST(TerminalPicture, TwoScreensShareTheTerminalWhenBothFit) {
  struct Case {
    int screens, cols, lines;
    bool together, status;
    std::vector<term::CellRect> panes;
  };
  const Case cases[] = {
      {1, 80, 25, false, false, {{0, 0, 80, 25}}},
      {1, 120, 40, false, true, {{0, 0, 120, 39}}},
      {2, 80, 25, false, false, {{0, 0, 80, 25}}},
      {2, 161, 26, true, true, {{0, 0, 80, 25}, {81, 0, 80, 25}}},
      {2, 200, 25, true, false, {{0, 0, 99, 25}, {100, 0, 100, 25}}},
      {2, 100, 52, true, true, {{0, 0, 100, 25}, {0, 26, 100, 25}}},
      {2, 160, 51, false, true, {{0, 0, 160, 50}}},
      {2, 0, 0, false, false, {{0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screens) + " screens in " + std::to_string(c.cols) + "x" +
                 std::to_string(c.lines));
    const term::Layout l = term::layoutScreens(c.screens, c.cols, c.lines);
    EXPECT_EQ(l.together, c.together);
    EXPECT_EQ(l.statusLine, c.status);
    ASSERT_EQ(l.panes.size(), c.panes.size());
    for (size_t i = 0; i < c.panes.size(); ++i) {
      EXPECT_EQ(l.panes[i].col, c.panes[i].col);
      EXPECT_EQ(l.panes[i].row, c.panes[i].row);
      EXPECT_EQ(l.panes[i].cols, c.panes[i].cols);
      EXPECT_EQ(l.panes[i].rows, c.panes[i].rows);
    }
  }
}

using lumi::testing::colourSequences;

TEST(TerminalPicture, MosaicsAreCentredRowByRowInTheColoursThereAre) {
  const term::CellRect pane{10, 2, 60, 20};
  const term::CellSize cell{8, 16};
  // 60x20 cells of 8x16 pixels are 480x320: the 4:3 picture is 427x320, 53 cells wide.
  term::PictureWriter plain({term::Protocol::Symbols, term::Depth::None}, {"TERM=xterm-256color"});
  const term::DrawnPicture d = plain.draw(quarters(320, 200), pane, cell);
  EXPECT_EQ(d.at.cols, 53);
  EXPECT_EQ(d.at.rows, 20);
  EXPECT_EQ(d.at.col, 13);
  EXPECT_EQ(d.at.row, 2);
  EXPECT_EQ(colourSequences(d.bytes), 0) << d.bytes;
  EXPECT_EQ(d.bytes.find('\n'), std::string::npos);
  for (int r = 0; r < 20; ++r) {
    EXPECT_NE(d.bytes.find("\x1b[" + std::to_string(3 + r) + ";14H"), std::string::npos) << r;
  }
  term::PictureWriter colour({term::Protocol::Symbols, term::Depth::TrueColour}, {"TERM=xterm-256color"});
  const std::string bytes = colour.draw(quarters(320, 200), pane, cell).bytes;
  EXPECT_NE(bytes.find("255;0;0m"), std::string::npos);
  EXPECT_NE(bytes.find("0;0;255m"), std::string::npos);
  // Nothing to draw, or nowhere: nothing.
  EXPECT_EQ(plain.draw(Frame{}, pane, cell).bytes, "");
  EXPECT_EQ(plain.draw(quarters(320, 200), {0, 0, 0, 0}, cell).bytes, "");
}

TEST(TerminalPicture, PixelProtocolsSendThePictureAtItsSizeInWholeCells) {
  const term::CellRect pane{0, 0, 100, 39};
  const term::CellSize cell{8, 16};
  term::PictureWriter sixel({term::Protocol::Sixel, term::Depth::Palette256}, {"TERM=xterm-256color"});
  const term::DrawnPicture s = sixel.draw(quarters(320, 200), pane, cell);
  EXPECT_EQ(s.size.width, 640);
  EXPECT_EQ(s.size.height, 480);
  EXPECT_EQ(s.size.scale, 2);
  EXPECT_EQ(s.at.cols, 80);
  EXPECT_EQ(s.at.rows, 30);
  // Centred: columns 11.., lines 5..; the image is 640x480 pixels.
  EXPECT_EQ(s.bytes.rfind("\x1b[5;11H\x1bP", 0), 0u) << s.bytes.substr(0, 40);
  EXPECT_NE(s.bytes.find("\"1;1;640;480"), std::string::npos);
  EXPECT_EQ(sixel.erase(s.at), "");
  term::PictureWriter kitty({term::Protocol::Kitty, term::Depth::None}, {"TERM=xterm-256color"});
  const term::DrawnPicture k = kitty.draw(quarters(320, 200), pane, cell);
  EXPECT_NE(k.bytes.find("\x1b_Ga=T"), std::string::npos);
  EXPECT_NE(k.bytes.find("s=640,v=480,c=80,r=30"), std::string::npos);
  EXPECT_EQ(kitty.erase(k.at), "\x1b_Ga=d,d=P,x=11,y=5,q=2\x1b\\");
  term::PictureWriter iterm({term::Protocol::Iterm, term::Depth::None}, {"TERM=xterm-256color"});
  EXPECT_NE(iterm.draw(quarters(320, 200), pane, cell).bytes.find("\x1b]1337;File="), std::string::npos);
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
