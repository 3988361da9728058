// The LZW decoder on streams built code by code: what encoders do not write (code
// sizes at the limits, repeated clear codes, missing end codes, bad and circular codes,
// truncated files, too many pixels), the row hand-off (order, store rows, screen
// clipping, widths beyond the row buffer) and the stop by key. Valid streams are also
// decoded by giflib, which must agree.
#include "decode/lzw.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/gif_parser.h"
#include "decode_fixture.h"
#include "giflib_oracle.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::Rig;
using testing::encode;
using testing::Codes;

// Gives every code the width a GIF encoder writes it with: the width grows once the
// decoder's next entry would need another bit; the first code after a clear code makes
// no entry.
Codes withWidths(int minCodeSize, const std::vector<int>& codes) {
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1;
  int nextFree = clear + 2;
  bool afterClear = true;
  Codes out;
  for (int c : codes) {
    out.emplace_back(static_cast<uint16_t>(c), width);
    if (c == clear) {
      width = minCodeSize + 1;
      nextFree = clear + 2;
      afterClear = true;
    } else if (afterClear) {
      afterClear = false;
    } else if (nextFree < 4096) {
      ++nextFree;
      if (nextFree == (1 << width) && width < 12) ++width;
    }
  }
  return out;
}

std::vector<int> shownOrder(const testing::RecordingShow& s) {
  std::vector<int> ys;
  for (const auto& r : s.shown) ys.push_back(r.y);
  return ys;
}

// Shows a one-image GIF through the parser and returns the decoder's result.
uint16_t show(Rig& rig, const Bytes& file) {
  rig.take(file);
  rig.wideOpen();
  rig.showGif();
  return rig.show->decode.decodeResult;
}

TEST(Lzw, StreamStartsWithAClearCodeThatGivesNoPixel) {
  // 4x1, min size 2: clear, 0 (no entry), 1, 2 (width grows to 4), 3, end.
  for (bool clearFirst : {true, false}) {
    std::vector<int> codes = {0, 1, 2, 3, 5};
    if (clearFirst) codes.insert(codes.begin(), 4);
    Rig rig;
    const Bytes file = testing::oneImageGif(4, 1, 2, withWidths(2, codes));
    EXPECT_EQ(show(rig, file), 0) << clearFirst;
    ASSERT_EQ(rig.show->shown.size(), 1u);
    // Without the clear code the first code still makes no entry, as GIF readers take it.
    EXPECT_EQ(rig.show->shown[0].pixels, (Bytes{0, 1, 2, 3})) << clearFirst;
  }
}

TEST(Lzw, RecipesAgreeWithGiflib) {
  struct Recipe {
    const char* what;        // the stream
    int minCodeSize;         // byte before the raster data
    std::vector<int> codes;  // the codes, widths as an encoder gives them
    uint16_t width;          // image size
    uint16_t height;
    Bytes pixels;            // the decoded picture, rows one after another
    bool giflibToo;          // giflib reads it (it refuses code sizes above 8)
  };
  const std::vector<Recipe> recipes = {
      {"two clear codes in a row", 2, {4, 4, 1, 2, 5}, 2, 1, {1, 2}, true},
      {"clear codes between strings", 2, {4, 1, 6, 4, 3, 2, 5}, 5, 1, {1, 1, 1, 3, 2}, true},
      {"just-defined code", 2, {4, 1, 6, 7, 5}, 6, 1, {1, 1, 1, 1, 1, 1}, true},
      {"defined strings", 2, {4, 1, 2, 6, 7, 5}, 6, 1, {1, 2, 1, 2, 2, 1}, true},
      {"minimum code size 9", 9, {512, 300, 7, 514, 513}, 2, 2, {44, 7, 44, 7}, false},
      {"minimum code size 2, four colours", 2, {4, 0, 1, 2, 3, 5}, 2, 2, {0, 1, 2, 3}, true},
  };
  for (const Recipe& r : recipes) {
    Rig rig;
    const Bytes file = testing::oneImageGif(r.width, r.height, static_cast<uint8_t>(r.minCodeSize),
                                            withWidths(r.minCodeSize, r.codes));
    EXPECT_EQ(show(rig, file), 0) << r.what;
    Bytes got;
    for (const auto& row : rig.show->shown) got.insert(got.end(), row.pixels.begin(), row.pixels.end());
    EXPECT_EQ(got, r.pixels) << r.what;
    if (!r.giflibToo) continue;
    const testing::OracleResult oracle = testing::giflibDecode(file);
    ASSERT_TRUE(oracle.ok && oracle.images.size() == 1) << r.what;
    Bytes want;
    for (const auto& row : oracle.images[0].rows) want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(want, r.pixels) << r.what << " (giflib)";
  }
}

TEST(Lzw, MinimumCodeSizeOutsideTwoToNineFailsBeforeAnyPixel) {
  for (int size : {0, 1, 10, 12}) {
    Rig rig;
    const Bytes file = testing::oneImageGif(2, 1, static_cast<uint8_t>(size), {{1, 2}, {0, 2}, {1, 2}});
    EXPECT_EQ(show(rig, file), static_cast<uint16_t>(LzwResult::BadCodeSize)) << size;
    EXPECT_TRUE(rig.show->shown.empty());
    EXPECT_TRUE(rig.show->stored.empty());
  }
}

TEST(Lzw, EndCodeRightAfterAClearCodeEndsTheImage) {
  Rig rig;
  EXPECT_EQ(show(rig, testing::oneImageGif(2, 2, 2, withWidths(2, {4, 5}))), 0);
  EXPECT_TRUE(rig.show->shown.empty());
}

TEST(Lzw, CodesGrowToTwelveBitsAndTheFullTableWaitsForAClearCode) {
  // Noise in 256 colours fills the 4096-entry table several times over.
  std::mt19937 random(7);
  Bytes pixels(200 * 150);
  for (auto& p : pixels) p = static_cast<uint8_t>(random() % 256);
  for (bool clearWhenFull : {true, false}) {
    const Codes codes = encode(pixels, 8, clearWhenFull);
    int widest = 0;
    for (const auto& c : codes) widest = std::max(widest, c.second);
    ASSERT_EQ(widest, 12);
    Rig rig;
    const Bytes file = testing::oneImageGif(200, 150, 8, codes);
    EXPECT_EQ(show(rig, file), 0) << clearWhenFull;
    Bytes got;
    for (const auto& row : rig.show->shown) got.insert(got.end(), row.pixels.begin(), row.pixels.end());
    EXPECT_EQ(got, pixels) << clearWhenFull;
    const testing::OracleResult oracle = testing::giflibDecode(file);
    ASSERT_EQ(oracle.images.size(), 1u);
    Bytes want;
    for (const auto& row : oracle.images[0].rows) want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(want, pixels) << clearWhenFull << " (giflib)";
  }
}

TEST(Lzw, LongStringsCrossRowEnds) {
  // One colour throughout: strings grow long and most of them straddle a row end.
  const Bytes pixels(37 * 41, 3);
  Rig rig;
  EXPECT_EQ(show(rig, testing::oneImageGif(37, 41, 2, encode(pixels, 2, true))), 0);
  ASSERT_EQ(rig.show->shown.size(), 41u);
  for (const auto& row : rig.show->shown) EXPECT_EQ(row.pixels, Bytes(37, 3));
}

TEST(Lzw, TooManyPixelsEndTheImageAtTheFirstRowBeyondIt) {
  struct Case {
    bool interlaced;          // four passes
    uint16_t height;          // rows in the image
    std::vector<int> order;   // rows handed over
    LzwResult result;         // at the row beyond the image
  };
  for (const Case& c : {Case{false, 2, {0, 1}, LzwResult::PastLastRow},
                        Case{true, 3, {0, 2, 1}, LzwResult::PastLastPass},
                        Case{true, 1, {0}, LzwResult::PastLastPass}}) {
    // Ten rows of two pixels each, 0 and 1 alternating.
    std::vector<int> codes = {4};
    for (int i = 0; i < 20; ++i) codes.push_back(i % 2);
    codes.push_back(5);
    Rig rig;
    EXPECT_EQ(show(rig, testing::oneImageGif(2, c.height, 2, withWidths(2, codes), c.interlaced)),
              static_cast<uint16_t>(c.result));
    EXPECT_EQ(shownOrder(*rig.show), c.order);
    EXPECT_EQ(rig.show->stored.size(), c.order.size()) << "the row beyond is not stored";
  }
}

TEST(Lzw, InterlacedRowsArriveInPassOrder) {
  const int height = 19;
  Bytes pixels(3 * height);
  for (int y = 0; y < height; ++y) std::fill_n(pixels.begin() + 3 * y, 3, static_cast<uint8_t>(y));
  Rig rig;
  // The encoder sees the rows in file order; each row's pixels name its place in that order.
  EXPECT_EQ(show(rig, testing::oneImageGif(3, height, 5, encode(pixels, 5, true), true)), 0);
  const std::vector<int> want = testing::fileRowOrder(0, height, true);
  EXPECT_EQ(shownOrder(*rig.show), want);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rig.show->shown[i].pixels, Bytes(3, static_cast<uint8_t>(i)));
}

TEST(Lzw, StreamWithoutAnEndCodeGoesOnPastItsTerminator) {
  // 2x2 picture, both rows in the data but no end code: decoding goes on with what the
  // window holds and ends at the first row beyond the image.
  Rig rig;
  EXPECT_EQ(show(rig, testing::oneImageGif(2, 2, 2, withWidths(2, {4, 1, 2, 3, 0}))),
            static_cast<uint16_t>(LzwResult::PastLastRow));
  EXPECT_EQ(shownOrder(*rig.show), (std::vector<int>{0, 1}));
  EXPECT_EQ(rig.show->shown[0].pixels, (Bytes{1, 2}));
  EXPECT_EQ(rig.show->shown[1].pixels, (Bytes{3, 0}));
}

TEST(Lzw, TruncatedFileKeepsTheRowsFinished) {
  std::mt19937 random(3);
  Bytes pixels(64 * 64);
  for (auto& p : pixels) p = static_cast<uint8_t>(random() % 16);
  Bytes file = testing::oneImageGif(64, 64, 4, encode(pixels, 4, true));
  file.resize(file.size() / 2);
  for (uint16_t capacity : {kSmallCapacity, kMediumCapacity}) {
    Rig rig(capacity);
    EXPECT_EQ(show(rig, file), static_cast<uint16_t>(LzwResult::DataEnded));
    ASSERT_GT(rig.show->shown.size(), 10u);
    ASSERT_LT(rig.show->shown.size(), 64u);
    for (size_t y = 0; y < rig.show->shown.size(); ++y) {
      EXPECT_EQ(rig.show->shown[y].pixels, Bytes(pixels.begin() + 64 * static_cast<long>(y),
                                                 pixels.begin() + 64 * static_cast<long>(y + 1)));
    }
  }
}

TEST(Lzw, FileEndingInTheBytesAfterTheEndCodeKeepsTheImage) {
  // The end of the file in the sub-blocks left behind the end code is no failure of the
  // image: all of it is shown, and the block loop meets the end as without a trailer.
  std::mt19937 random(5);
  Bytes pixels(40 * 4);
  for (auto& p : pixels) p = static_cast<uint8_t>(random() % 4);
  Bytes file = testing::gifHeader(40, 4);
  const Bytes desc = testing::imageDescriptor(0, 0, 40, 4);
  file.insert(file.end(), desc.begin(), desc.end());
  file.push_back(2);
  const Bytes raster = testing::subBlocks(testing::packCodes(encode(pixels, 2, true)), 255, false);
  file.insert(file.end(), raster.begin(), raster.end());
  const Bytes leftOver = testing::subBlocks(Bytes(300, 0x99));
  // Cut beyond what the decoder's window reads ahead: the 256 bytes it fills at once.
  file.insert(file.end(), leftOver.begin(), leftOver.begin() + 290);
  Rig rig;
  EXPECT_EQ(show(rig, file), kBadBlockType);
  ASSERT_EQ(rig.show->shown.size(), 4u);
  for (size_t y = 0; y < 4; ++y) {
    EXPECT_EQ(rig.show->shown[y].pixels, Bytes(pixels.begin() + 40 * static_cast<long>(y),
                                               pixels.begin() + 40 * static_cast<long>(y + 1)));
  }
}

TEST(Lzw, CircularCodeChainEndsWithAFailure) {
  // After clear and 0, code 7 is beyond the table: it defines 6 and becomes the
  // previous code; the next 7 then defines entry 7 with itself as prefix, and using 7
  // once more would follow that loop for ever.
  Rig rig;
  const Bytes file = testing::oneImageGif(100, 100, 2, {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}});
  EXPECT_EQ(show(rig, file), static_cast<uint16_t>(LzwResult::BrokenChain));
}

TEST(Lzw, BadCodesNeverHangOrOverrun) {
  // Random raster data of every code size: whatever it decodes to, it ends.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const int minCodeSize = 2 + round % 8;
    Codes codes = {{static_cast<uint16_t>(1 << minCodeSize), minCodeSize + 1}};
    for (int i = 0; i < 400; ++i) codes.emplace_back(static_cast<uint16_t>(random() & 0xFFF), 12);
    Rig rig(kSmallCapacity, 8);
    show(rig, testing::oneImageGif(static_cast<uint16_t>(1 + random() % 40),
                                   static_cast<uint16_t>(1 + random() % 40),
                                   static_cast<uint8_t>(minCodeSize), codes, round % 3 == 0));
    for (const auto& row : rig.show->stored) EXPECT_LT(row.storeRow, 8u);
  }
}

// Decodes a 3-pixel-wide image of `height` rows, row y all (y mod 4), with a given
// RowOutput placement.
void decodePlaced(Rig& rig, uint16_t left, uint16_t top, uint16_t height, uint16_t bufferRows,
                  uint16_t screenWidth, uint16_t screenHeight) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), 3, static_cast<uint8_t>(y % 4));
  Bytes file = testing::gifHeader(400, 400);
  const Bytes desc = testing::imageDescriptor(left, top, 3, height);
  file.insert(file.end(), desc.begin(), desc.end());
  file.push_back(2);
  const Bytes raster = testing::subBlocks(testing::packCodes(encode(pixels, 2, true)));
  file.insert(file.end(), raster.begin(), raster.end());
  file.push_back(0x3B);
  rig.take(file);
  RowOutput r = rig.rowOutput();
  r.bufferRows = bufferRows;
  r.screenWidth = screenWidth;
  r.screenHeight = screenHeight;
  rig.setRowOutput(r);
  rig.showGif();
}

TEST(Lzw, ImageTallerThanTheStoreKeepsItsLastRowsInTheLastStoreRow) {
  Rig rig;
  decodePlaced(rig, 0, 0, 10, 4, 320, 200);
  std::vector<uint32_t> storeRows;
  for (const auto& r : rig.show->stored) storeRows.push_back(r.storeRow);
  EXPECT_EQ(storeRows, (std::vector<uint32_t>{0, 1, 2, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(rig.header().highestRow, 2);
  EXPECT_EQ(rig.show->stored.back().pixels, Bytes(3, 9 % 4));
}

TEST(Lzw, RowsOffTheScreenAreStoredButNotShown) {
  struct Case {
    const char* what;
    uint16_t left, top, screenWidth, screenHeight;  // placement and screen
    size_t shownRows;                                // rows shown
    uint16_t visible;                                // pixels of each shown row
  };
  for (const Case& c : {Case{"all on screen", 0, 0, 320, 200, 6, 3},
                        Case{"below the screen", 0, 0, 320, 4, 4, 3},
                        Case{"right edge cut", 318, 0, 320, 200, 6, 2},
                        Case{"starts right of the screen", 320, 0, 320, 200, 0, 0},
                        Case{"top beyond the screen", 0, 200, 320, 200, 0, 0}}) {
    Rig rig;
    decodePlaced(rig, c.left, c.top, 6, 100, c.screenWidth, c.screenHeight);
    EXPECT_EQ(rig.show->stored.size(), 6u) << c.what;
    EXPECT_EQ(rig.show->shown.size(), c.shownRows) << c.what;
    for (const auto& r : rig.show->shown) {
      EXPECT_EQ(r.pixels.size(), c.visible) << c.what;
      EXPECT_EQ(r.column, c.left) << c.what;
    }
    for (const auto& r : rig.show->stored) EXPECT_EQ(r.column, c.left) << c.what;
    EXPECT_EQ(rig.header().widestRight, c.left + 3) << c.what;
  }
}

TEST(Lzw, RowsWiderThanTheRowBufferStayAligned) {
  // 1500 pixels a row, each row one colour: the writers get 1444 of them, and every row
  // starts where it should.
  const int width = 1500;
  Bytes pixels;
  for (int y = 0; y < 3; ++y) pixels.insert(pixels.end(), width, static_cast<uint8_t>(y + 1));
  Rig rig;
  EXPECT_EQ(show(rig, testing::oneImageGif(width, 3, 2, encode(pixels, 2, true))), 0);
  ASSERT_EQ(rig.show->stored.size(), 3u);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(rig.show->stored[static_cast<size_t>(y)].pixels, Bytes(1444, static_cast<uint8_t>(y + 1)));
}

TEST(Lzw, RowsOfAnyWidthComeOutWhole) {
  // Enough rows of each width for the decoder to reuse its room for rows many times, with
  // strings of every length crossing row ends; rows wider than the row buffer lose their
  // end. Each row must be the encoded one.
  for (const int width : {1, 3, 17, 130, 700, 1444, 1500}) {
    const int height = std::max(4, 24000 / width);
    Bytes pixels(static_cast<size_t>(width) * height);
    uint32_t seed = 7;
    for (size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1103515245 + 12345;
      pixels[i] = (seed >> 16) % 5 == 0 ? static_cast<uint8_t>(seed >> 24 & 3) : pixels[i ? i - 1 : 0];
    }
    Rig rig;
    ASSERT_EQ(show(rig, testing::oneImageGif(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 2,
                                             encode(pixels, 2, true))),
              0)
        << width;
    ASSERT_EQ(rig.show->shown.size(), static_cast<size_t>(height)) << width;
    const size_t kept = std::min(width, 1444);
    for (int y = 0; y < height; ++y) {
      const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
      ASSERT_EQ(rig.show->shown[static_cast<size_t>(y)].pixels, Bytes(row, row + static_cast<ptrdiff_t>(kept)))
          << width << " row " << y;
    }
  }
}

TEST(Lzw, ZeroWidthImageTakesNoPixel) {
  Rig rig;
  EXPECT_EQ(show(rig, testing::oneImageGif(0, 2, 2, withWidths(2, {4, 5}))), 0);
  EXPECT_EQ(show(rig, testing::oneImageGif(0, 2, 2, withWidths(2, {4, 1, 5}))),
            static_cast<uint16_t>(LzwResult::PastLastRow));
  EXPECT_TRUE(rig.show->shown.empty());
}

TEST(Lzw, EscOrCtrlCStopsAtTheEndOfTheRow) {
  for (uint8_t stopKey : {uint8_t{27}, uint8_t{3}}) {
    Rig rig;
    rig.machine->keyboard().press(0x1E, 'a');
    rig.machine->keyboard().press(stopKey == 27 ? 0x01 : 0x2E, stopKey);
    rig.machine->keyboard().press(0x30, 'b');
    std::vector<int> codes = {4};
    for (int i = 0; i < 6; ++i) codes.push_back(i % 4);
    codes.push_back(5);
    rig.show->show.output.soundsOn = true;
    EXPECT_EQ(show(rig, testing::oneImageGif(2, 3, 2, withWidths(2, codes))), 0);
    EXPECT_EQ(shownOrder(*rig.show), std::vector<int>{0});
    EXPECT_EQ(rig.header().stopRequested, 1);
    // The key typed before the stop key is gone; the one after it still waits.
    EXPECT_EQ(rig.machine->keyboard().buffered(), 1);
    EXPECT_EQ(rig.machine->keyboard().readKey() & 0xFF, 'b');
    // A stop is no failure: the block loop ends with the notice, not the warning.
    ASSERT_FALSE(rig.machine->speaker().log().empty());
    EXPECT_EQ(rig.machine->speaker().log().back().hz, 2850u);
  }
}

TEST(Lzw, ReaderResumesAtTheFirstByteNotTaken) {
  // A well-formed image leaves the reader at its data terminator or just behind it: a
  // short last sub-block leaves the window hungry, so the terminator is taken too.
  Rig rig;
  Bytes file = testing::gifHeader(2, 1);
  const size_t descAt = file.size();
  const Bytes desc = testing::imageDescriptor(0, 0, 2, 1);
  file.insert(file.end(), desc.begin(), desc.end());
  file.push_back(2);
  const Bytes raster = testing::subBlocks(testing::packCodes(withWidths(2, {4, 1, 2, 5})));
  file.insert(file.end(), raster.begin(), raster.end());
  file.push_back(0x3B);
  rig.take(file);
  rig.wideOpen();
  RowOutput r = rig.rowOutput();
  r.leftEdge = r.column = r.topEdge = r.row = 0;
  r.rightEdge = 2;
  r.bottomEdge = 1;
  std::fill_n(r.passStep, 4, 1);
  rig.setRowOutput(r);
  ReadHeader h = rig.header();
  h.position = static_cast<uint16_t>(descAt + 10);
  rig.setHeader(h);
  EXPECT_EQ(decodeImage(rig.show->decoder(), *rig.show), LzwResult::Done);
  EXPECT_EQ(rig.header().position, file.size() - 1);
  EXPECT_EQ(file[rig.header().position], 0x3B);
}

// Events that leave the colour map as the test set it.
struct KeptMap final : DecodeEvents {
  void imageBegins() override {}
  void failed() override {}
  void finished() override {}
};

TEST(Lzw, PixelsOfCorruptCodesGoThroughAMapThatKeepsTheRootsAsTheyAre) {
  // The map keeps the roots 0..3 (minimum code size 2) and turns every other index i
  // into 255 - i: the rows of valid codes need no mapping, but a pixel that only a
  // corrupt code can give must still be mapped. Each stream is 6 pixels in one row.
  struct Case {
    const char* what;
    std::vector<int> codes;
    Bytes shown;
  };
  const std::vector<Case> cases = {
      // The first code after a clear code beyond the roots gives its low byte: 6.
      {"code beyond the roots after a clear code", {4, 6, 0, 1, 2, 3, 0, 5}, {255 - 6, 0, 1, 2, 3, 0}},
      // The second 7 is the entry being defined from 7, whose chain is stale memory:
      // suffix 200 on prefix 0, so it goes through the tables and the pixel stack.
      {"stale chain through the pixel stack", {4, 0, 7, 7, 5}, {0, 0, 0, 0, 255 - 200, 0}},
      // Valid codes alone: the row as it was decoded.
      {"valid codes", {4, 0, 1, 6, 2, 3, 5}, {0, 1, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.take(testing::oneImageGif(6, 1, 2, withWidths(2, c.codes)));
    rig.wideOpen();
    RowOutput r = rig.rowOutput();
    for (int i = 0; i < 256; ++i) r.colourMap[i] = static_cast<uint8_t>(i < 4 ? i : 255 - i);
    rig.setRowOutput(r);
    uint8_t* suffix = rig.bus().ram(workAreaLinear(rig.show->decode.mem.readBlock, kMediumCapacity));
    suffix[7] = 200;
    const uint16_t prefix0 = 0;
    std::memcpy(suffix + kTableEntries + 2 * 7, &prefix0, 2);
    KeptMap kept;
    const DecodeContext dc{*rig.machine, rig.show->decode, kept};
    rewindToHeader(dc);
    readScreenHeader(dc);
    readBlocks(dc, *rig.show);
    EXPECT_EQ(rig.show->decode.decodeResult, 0);
    ASSERT_EQ(rig.show->shown.size(), 1u);
    EXPECT_EQ(rig.show->shown[0].pixels, c.shown);
    ASSERT_EQ(rig.show->stored.size(), 1u);
    EXPECT_EQ(rig.show->stored[0].pixels, c.shown);
  }
}

}  // namespace
}  // namespace lumi::decode
