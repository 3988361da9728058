// The public GIF conformance suite (../shared/testdata/gif-suite), decoded through the
// show's whole GIF path. Its expected frames follow browser rendering; our rules agree
// with it where a picture has no transparency and no disposal, and where the screen
// outside the images is left alone (the suite shows it transparent, the show leaves it
// in the background colour's slot). Every case where the rules agree must reproduce its
// frame pixel for pixel; the others are named below with the reason they are left out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "decode_fixture.h"
#include "shared_data.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::Rig;

const std::string kSuite = std::string(LUMI_SHARED_DIR) + "/testdata/gif-suite/";

// Cases left out, and why.
const std::map<std::string, std::string> kLeftOut = {
    {"zero-width", "no frame expected"},
    {"zero-height", "no frame expected"},
    {"zero-size", "no frame expected"},
    {"invalid-code", "no frame expected"},
    {"invalid-colors", "no frame expected"},
    {"max-size", "no frame expected"},
    {"overflow-codes", "no frame expected"},
    {"overflow-codes-max", "no frame expected"},
    {"plain-text", "no frame expected"},
    {"max-width", "65535 pixels a row: the show keeps the first 1444 of each row"},
    {"max-height", "bottom edge 65535 is negative in the show's signed row test: it stops after row 0"},
    {"max-codes", "minimum code size 11: the show takes 2 to 9 only"},
    {"transparent", "transparency: the show draws every pixel"},
    {"invalid-transparent", "transparency: the show draws every pixel"},
    {"unset-transparent", "transparency: the show draws every pixel"},
    {"missing-pixels", "the image ends early: the show stops with a failure where the suite shows the rest transparent"},
    {"no-eoi", "no end code: the show decodes on past the terminator and ends with a failure"},
    {"no-clear-and-eoi", "no end code: the show decodes on past the terminator and ends with a failure"},
    {"dispose-restore-background", "disposal: the show keeps every image on the screen"},
    {"dispose-restore-previous", "disposal: the show keeps every image on the screen"},
    {"animation", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"animation-speed", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"animation-no-delays", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"animation-zero-delays", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"dispose-none", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"dispose-keep", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"animation-multi-image", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"animation-multi-image-explicit-zero-delay", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
    {"gif87a-animation", "animation: the show draws every image onto one screen, frame 0 is the first alone"},
};

// Cases whose picture agrees although our rules end them with a failure result.
const std::map<std::string, uint16_t> kFailureResult = {
    {"image-zero-width", 2},   // no raster data: the trailer is taken as the code size
    {"image-zero-height", 3},  // a local table flag without a table: the file ends first
    {"image-zero-size", 3},    // likewise
    {"extra-pixels", 5},       // more pixels than the image holds
};

// A case's settings: key = value lines under [section] headers.
std::map<std::string, std::string> readConf(const std::string& path) {
  std::map<std::string, std::string> conf;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto trim = [](std::string s) {
      s.erase(0, s.find_first_not_of(" \t"));
      s.erase(s.find_last_not_of(" \t\r") + 1);
      return s;
    };
    conf[section + "." + trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return conf;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What the show drew, as RGB through the colour table each image was decoded with;
// pixels never drawn stay unset.
struct Canvas {
  int width = 0;                  // logical screen
  int height = 0;
  std::vector<uint32_t> rgb;      // 0xRRGGBB, or kUnset
  static constexpr uint32_t kUnset = 0xFF000000;
};

// A show whose row sink paints a canvas.
struct PaintingShow : slides::SlideShow, RowSink {
  using SlideShow::SlideShow;
  void packRow(const uint8_t*, uint16_t, pc::FarPtr, uint16_t, uint16_t) override {}
  void putRow(const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column, pc::FarPtr,
              uint16_t) override {
    const auto& table = decode.gif.currentTable;
    for (int i = 0; i < n; ++i) {
      const int x = column + i;
      if (x >= canvas.width || y >= canvas.height) continue;
      const uint8_t* e = &table[3u * pixels[i]];
      canvas.rgb[static_cast<size_t>(y) * canvas.width + x] = uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
    }
  }
  Canvas canvas;  // the picture so far
};

TEST(GifSuite, FramesWhereOurRulesAgree) {
  if (!lumi::testing::haveSharedData(kSuite + "TESTS")) return;
  std::ifstream list(kSuite + "TESTS");
  ASSERT_TRUE(list) << "cannot read " << kSuite << "TESTS";
  std::string name;
  int checked = 0;
  while (list >> name) {
    if (kLeftOut.count(name)) continue;
    SCOPED_TRACE(name);
    const auto conf = readConf(kSuite + name + ".conf");
    const std::string frame0 = conf.at("config.frames").substr(0, conf.at("config.frames").find(','));
    const Bytes expected = readFile(kSuite + conf.at(frame0 + ".pixels"));
    const int width = std::stoi(conf.at("config.width"));
    const int height = std::stoi(conf.at("config.height"));
    ASSERT_EQ(expected.size(), size_t(width) * size_t(height) * 4);

    // The store is small, the screen as large as the logical screen.
    auto machineRig = std::make_unique<Rig>(kMediumCapacity, 16);
    PaintingShow show(*machineRig->machine);
    show.show = machineRig->show->show;
    show.decode.mem = machineRig->show->decode.mem;
    show.canvas = {width, height, std::vector<uint32_t>(size_t(width) * size_t(height), Canvas::kUnset)};
    detectKind(show.decoder(), machineRig->open(readFile(kSuite + conf.at("config.input"))));
    RowOutput r = loadRowOutput(show.pc.bus(), show.decode.mem);
    r.screenWidth = 0xFFFF;
    r.screenHeight = 0xFFFF;
    r.bufferRows = 16;
    storeRowOutput(show.pc.bus(), show.decode.mem, r);
    rewindToHeader(show.decoder());
    readScreenHeader(show.decoder());
    readBlocks(show.decoder(), show);
    const auto failure = kFailureResult.find(name);
    EXPECT_EQ(show.decode.decodeResult, failure == kFailureResult.end() ? 0 : failure->second);

    int wrong = 0;
    for (size_t i = 0; i < show.canvas.rgb.size(); ++i) {
      const uint8_t* e = &expected[4 * i];
      const uint32_t want = e[3] == 0 ? Canvas::kUnset : (uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2]);
      if (show.canvas.rgb[i] != want && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": got " << std::hex
                      << show.canvas.rgb[i] << " want " << want;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace lumi::decode
