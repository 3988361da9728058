// GIFs written by encoders we did not write, made while the test runs: netpbm's
// pamtogif (plain, interlaced, uncompressed-style codes, no clear codes, 2 to 256
// colours) and giflib's gifbuild (several images at their own places with local tables,
// no global table, extensions between images, interlace), plus byte-level edits of those
// files (zero bytes between blocks, a missing trailer). Every image must reach the
// writers as giflib decodes it, row for row, in the file's row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "decode_fixture.h"
#include "giflib_oracle.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::Rig;

// Runs a shell pipeline; fails the test with the Debian package to install when a tool
// is missing.
bool run(const std::string& command) {
  for (const auto& [tool, package] : {std::pair{"pamtogif", "netpbm"}, std::pair{"ppmpat", "netpbm"}, std::pair{"ppmforge", "netpbm"},
                                      std::pair{"pnmquant", "netpbm"}, std::pair{"gifbuild", "giflib-tools"}}) {
    if (command.find(tool) != std::string::npos &&
        std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) {
      ADD_FAILURE() << tool << " is missing: install the Debian package " << package;
      return false;
    }
  }
  const std::string quoted = "'{ " + command + "; } 2>/dev/null'";
  const int rc = std::system(("bash -o pipefail -c " + quoted).c_str());
  EXPECT_EQ(rc, 0) << command;
  return rc == 0;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Shows the file and compares what reached the writers with giflib's reading of
// `oracleFile` (the same file, or one giflib reads that holds the same images).
void expectSameAsGiflib(const Bytes& file, const std::string& what, uint16_t wantResult = 0,
                        const Bytes* oracleFile = nullptr) {
  const testing::OracleResult oracle = testing::giflibDecode(oracleFile ? *oracleFile : file);
  ASSERT_FALSE(oracle.images.empty()) << what;
  Rig rig;
  rig.take(file);
  rig.wideOpen();
  rig.showGif();
  EXPECT_EQ(rig.show->decode.decodeResult, wantResult) << what;
  size_t i = 0;
  for (size_t image = 0; image < oracle.images.size(); ++image) {
    const testing::OracleImage& img = oracle.images[image];
    const std::vector<int> ys = testing::fileRowOrder(img.top, img.height, img.interlaced);
    for (size_t r = 0; r < img.rows.size(); ++r, ++i) {
      ASSERT_LT(i, rig.show->shown.size()) << what << ": image " << image << " row " << r;
      const testing::ShownRow& got = rig.show->shown[i];
      EXPECT_EQ(got.y, ys[r]) << what << ": image " << image << " row " << r;
      EXPECT_EQ(got.column, img.left) << what << ": image " << image;
      ASSERT_EQ(got.pixels, img.rows[r]) << what << ": image " << image << " row " << r;
    }
  }
  EXPECT_EQ(rig.show->shown.size(), i) << what << ": rows beyond giflib's";
  EXPECT_EQ(rig.show->stored.size(), i) << what;
}

struct NetpbmCase {
  const char* what;      // the picture
  std::string pipeline;  // netpbm command writing a GIF to standard output
};

TEST(GiflibOracle, NetpbmPictures) {
  // A fractal planet: smooth shading in thousands of colours before quantising.
  const std::string planet = "ppmforge -width=173 -height=91 -seed=5";
  const std::string quant = " | pnmquant 256";
  const std::vector<NetpbmCase> cases = {
      {"256 colours", planet + quant + " | pamtogif"},
      {"256 colours interlaced", planet + quant + " | pamtogif -interlace"},
      {"256 colours dithered", planet + " | pnmquant -fs 256 | pamtogif"},
      {"dithered, interlaced", planet + " | pnmquant -fs 256 | pamtogif -interlace"},
      {"uncompressed codes", planet + quant + " | pamtogif -nolzw"},
      {"uncompressed codes, interlaced", planet + quant + " | pamtogif -nolzw -interlace"},
      {"no clear codes", planet + " | pnmquant -fs 256 | pamtogif -noclear"},
      {"16 colours dithered", planet + " | pnmquant -fs 16 | pamtogif"},
      {"two colours", "ppmpat -g2 -randomseed=2 67 45 | pamtogif"},
      {"greys", "pgmramp -diagonal 300 20 | pamtogif"},
      {"one row", "pgmramp -lr 255 1 | pamtogif -interlace"},
      {"one column", "pgmramp -tb 1 99 | pamtogif -interlace"},
      {"wide", "pgmramp -lr 1444 3 | pamtogif"},
  };
  Rig scratch;
  for (const NetpbmCase& c : cases) {
    const std::string path = scratch.dir + "/n.gif";
    if (!run(c.pipeline + " > " + path)) continue;
    expectSameAsGiflib(readFile(path), c.what);
  }
}

// Three images on a 12x9 screen with no global table: local tables of 2, 4 and 16
// colours, the middle one interlaced, comments and an unknown extension between them.
const char* kGifbuildText = R"(screen width 12
screen height 9
screen background 0

image
image left 1
image top 2
image map
	rgb 000 000 000 is a
	rgb 255 255 255 is b
end
image bits 5 by 3
ababa
babab
aabba
comment
first comment
end

image
image left 6
image top 0
image interlaced
image map
	rgb 255 000 000 is 0
	rgb 000 255 000 is 1
	rgb 000 000 255 is 2
	rgb 255 255 000 is 3
end
image bits 6 by 9
012301
123012
230123
301230
012301
123012
230123
301230
333333
extension 99
some unknown bytes\x00\x01
end

image
image left 0
image top 0
image map
	rgb 000 000 000 is 0
	rgb 017 017 017 is 1
	rgb 034 034 034 is 2
	rgb 051 051 051 is 3
	rgb 068 068 068 is 4
	rgb 085 085 085 is 5
	rgb 102 102 102 is 6
	rgb 119 119 119 is 7
	rgb 136 136 136 is 8
	rgb 153 153 153 is 9
	rgb 170 170 170 is A
	rgb 187 187 187 is B
	rgb 204 204 204 is C
	rgb 221 221 221 is D
	rgb 238 238 238 is E
	rgb 255 255 255 is F
end
image bits 16 by 2
0123456789ABCDEF
FEDCBA9876543210
)";

// Offsets of the blocks of a GIF without a global table, the trailer included.
std::vector<size_t> blockStarts(const Bytes& f) {
  std::vector<size_t> starts;
  size_t at = 13;
  auto skipSubBlocks = [&] {
    while (at < f.size() && f[at] != 0) at += f[at] + 1u;
    ++at;
  };
  while (at < f.size()) {
    starts.push_back(at);
    if (f[at] == 0x2C) {
      const uint8_t packed = f[at + 9];
      at += 10 + ((packed & 0x80) ? 3u << ((packed & 7) + 1) : 0u) + 1;
      skipSubBlocks();
    } else if (f[at] == 0x21) {
      at += 2;
      skipSubBlocks();
    } else {
      break;
    }
  }
  return starts;
}

Bytes gifbuildFile(const std::string& dir) {
  const std::string text = dir + "/g.txt";
  std::ofstream(text) << kGifbuildText;
  if (!run("gifbuild " + text + " > " + dir + "/g.gif")) return {};
  Bytes file = readFile(dir + "/g.gif");
  // Without a screen map gifbuild still sets the global table flag (and a size) in the
  // packed byte but writes no table; clear the flag so that the file says what it holds.
  if (file.size() > 13) file[10] = 0;
  return file;
}

TEST(GiflibOracle, GifbuildBlockLayouts) {
  Rig scratch;
  const Bytes file = gifbuildFile(scratch.dir);
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(file[10] & 0x80, 0) << "the recipe has no global table";
  expectSameAsGiflib(file, "three images");

  // Zero bytes in front of every block behind the first one.
  const std::vector<size_t> starts = blockStarts(file);
  ASSERT_EQ(starts.size(), 6u) << "three images, two extensions, the trailer";
  Bytes padded;
  for (size_t i = 0; i < file.size(); ++i) {
    if (i != starts[0] && std::find(starts.begin(), starts.end(), i) != starts.end()) {
      padded.insert(padded.end(), 3, 0);
    }
    padded.push_back(file[i]);
  }
  ASSERT_GT(padded.size(), file.size());
  // giflib stops at a zero block type, so it judges from the file without them.
  expectSameAsGiflib(padded, "zero bytes between blocks", 0, &file);

  // Without its trailer the file ends in the 0x1A the reader gives past the end: every
  // image is still shown, then the loop ends with an unknown block type.
  Bytes cut = file;
  ASSERT_EQ(cut.back(), 0x3B);
  cut.pop_back();
  expectSameAsGiflib(cut, "missing trailer", 1);
}

TEST(GiflibOracle, ImagesLandWithTheirOwnTablesAndTheWidestRightEdge) {
  Rig rig;
  const Bytes file = gifbuildFile(rig.dir);
  ASSERT_FALSE(file.empty());
  rig.take(file);
  rig.wideOpen();
  rig.showGif();
  EXPECT_EQ(rig.header().widestRight, 16);
  // The last image's local table is the current one: 16 greys.
  EXPECT_EQ(rig.show->decode.gif.currentColours, 16);
  EXPECT_EQ(rig.show->decode.gif.currentTable[3 * 15], 255);
  EXPECT_EQ(rig.show->decode.gif.globalTableFlag, 0);
}

}  // namespace
}  // namespace lumi::decode
