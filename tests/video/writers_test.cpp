// The scan-line writers: what each store half keeps in the picture store, where each
// show half puts a row in video memory and on the rendered screen, the cut at the
// store row's pitch, and the graphics controller left at its defaults.
#include <array>
#include <string>

#include "video/mode_set.h"
#include "video/picture_store.h"
#include "video/screen_rows.h"
#include "video/writers.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the writers by putting known pixels through them and reading back three places: the
// picture store, video memory and the rendered frame. Each test starts with enter, which builds
// the rig, sets the mode and lays out the store; pack, put and storeRow depend on the geometry and
// kind it leaves behind. pack drives the store half alone, put the show half alone, and row runs
// both on the same store row. Screen and picture row numbers differ for the doubled kinds, where
// one picture row covers two screen rows.
class WritersTest : public ::testing::Test {
 protected:
  // The rig in BIOS mode `mode`, the store set up for `width` pixels of `kind`.
  void enter(const char* profile, uint8_t mode, WriterKind kind, uint16_t width, uint16_t planeStride = 80) {
    // The previous rig is destroyed here, so a test that enters several modes must fetch store
    // addresses, pitches and frames again after each call.
    rig_ = std::make_unique<ShowRig>(profile);
    kind_ = kind;
    enterGraphics(rig_->s().output(), mode);
    storeGeometry(rig_->s().decode.mem, width, kWriterTable[static_cast<size_t>(kind)].storedBits, rig_->s().decode.store);
    // The rig's own row output is taken as the base and stored back with only the plane stride
    // replaced.
    decode::RowOutput o = rig_->rowOutput();
    o.planeStride = planeStride;
    decode::storeRowOutput(rig_->bus(), rig_->s().decode.mem, o);
  }
  pc::FarPtr storeRow(uint32_t r) { return rig_->s().decode.mem.pictureBuffer + r * rig_->s().decode.store.rowPitch; }
  void pack(uint32_t r, uint16_t column, const Bytes& px) {
    kWriterTable[static_cast<size_t>(kind_)].packRow(rig_->s().output(), px.data(), static_cast<uint16_t>(px.size()),
                                                     storeRow(r), column, rig_->s().decode.store.halfPitch);
  }
  void put(uint16_t y, uint16_t column, const Bytes& px) {
    kWriterTable[static_cast<size_t>(kind_)].putRow(rig_->s().output(), px.data(), static_cast<uint16_t>(px.size()), y,
                                                    column, storeRow(y), rig_->s().decode.store.halfPitch);
  }
  // Both halves, as the decoder calls them.
  void row(uint16_t y, uint16_t column, const Bytes& px) {
    // The store half goes first because show halves that copy from the store are handed this same
    // row and would otherwise show its old contents.
    pack(y, column, px);
    put(y, column, px);
  }
  Bytes storeBytes(uint32_t r, uint32_t n) {
    Bytes b;
    for (uint32_t i = 0; i < n; ++i) b.push_back(rig_->store(r, i));
    return b;
  }
  std::unique_ptr<ShowRig> rig_;
  WriterKind kind_ = WriterKind::BiosDots;
};

TEST_F(WritersTest, StoreHalvesPackInTheDisplaysFormat) {
  enter("cga", 6, WriterKind::CgaMono, 640);
  // Column 3 leaves the top three bits of byte 0 clear: 000 10111 is 0x17, and the other five
  // pixels give 11101 000, or 0xE8.
  pack(0, 3, {1, 0, 1, 1, 1, 1, 1, 1, 0, 1});
  EXPECT_EQ(storeBytes(0, 3), (Bytes{0x17, 0xE8, 0x00}));
  pack(0, 5, {0});  // one bit cleared, its neighbours kept
  EXPECT_EQ(storeBytes(0, 2), (Bytes{0x13, 0xE8}));

  enter("cga", 4, WriterKind::Cga4, 320);
  // Two bits a pixel, leftmost highest: 00 11 10 01 is 0x39, then 00 10 00 00 is 0x20.
  pack(1, 1, {3, 2, 1, 0, 2});  // starts at an odd column: pixel 0 of byte 0 is kept
  // 0xC0 is value 3 in pixel 0. Adding value 1 at pixel 1 must give 11 01 00 00, or 0xD0.
  rig_->bus().write8(storeRow(2).linear(), 0xC0);
  pack(2, 1, {1});
  EXPECT_EQ(storeBytes(1, 2), (Bytes{0x39, 0x20}));
  EXPECT_EQ(storeBytes(2, 1), (Bytes{0xD0}));
  rig_->bus().write8(storeRow(3).linear(), 0xFF);
  // The preset 0xFF keeps pixels 0 and 1 at 3; 7 is cut to 3 and 1 stays, giving 11 11 11 01, or
  // 0xFD. The next four, 2 3 4 5, become 2 3 0 1, or 0xB1, and 6 7 1 0xFF become 2 3 1 3, or 0xB7.
  pack(3, 2, {7, 1, 2, 3, 4, 5, 6, 7, 1, 0xFF});  // two pixels, then whole bytes; low bits only
  EXPECT_EQ(storeBytes(3, 3), (Bytes{0xFD, 0xB1, 0xB7}));

  enter("vga", 19, WriterKind::Linear256, 100);
  // Columns 95 to 111 take 17 of the 18 pixels. The last would fall on byte 112, which is column 0
  // of the next row.
  pack(0, 95, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  EXPECT_EQ(rig_->s().decode.store.rowPitch, 112);
  EXPECT_EQ(rig_->store(0, 95), 1);
  EXPECT_EQ(rig_->store(0, 111), 17);
  EXPECT_EQ(rig_->store(1, 0), 0) << "a row past the pitch runs into the next row";
}

TEST_F(WritersTest, DoubledMonoCellsFillBothHalvesOfAStoreRow) {
  enter("cga", 6, WriterKind::CgaMonoDouble, 320);
  // Value 1: top-left and bottom-right set; value 2: top-right and bottom-left.
  rig_->s().video.ditherCells[1] = {1, 1, 0, 0};
  rig_->s().video.ditherCells[2] = {0, 0, 1, 1};
  // The lower screen line starts this far into the same store row: 320 cells make 640 dots, or 80
  // bytes a line.
  const uint16_t half = rig_->s().decode.store.halfPitch;
  EXPECT_EQ(half, 80);
  row(3, 1, {1, 2, 1, 0});
  // Screen columns 2..9: upper 10 01 10 00, lower 01 10 01 00.
  EXPECT_EQ(storeBytes(3, 2), (Bytes{0x26, 0x00}));
  EXPECT_EQ(rig_->store(3, half), 0x19);
  // Picture row 3 is screen rows 6 and 7.
  EXPECT_EQ(rig_->bus().read8(cgaRowAt(6)), 0x26);
  EXPECT_EQ(rig_->bus().read8(cgaRowAt(7)), 0x19);
  const host::Frame f = rig_->frame();
  // 0x26 has dot 2 lit and dot 3 dark, while 0x19 on the line below has dot 3 lit, so the diagonal
  // of the cell shows in the frame.
  EXPECT_NE(f.pixels[6 * 640 + 2], f.pixels[6 * 640 + 3]);
  EXPECT_EQ(f.pixels[6 * 640 + 2], f.pixels[7 * 640 + 3]);
}

TEST_F(WritersTest, StoreCopiesLandOnTheirScreenRows) {
  struct Case {
    const char* profile;
    uint8_t mode;
    WriterKind kind;
    uint16_t width;
    RowLayout layout;
    uint16_t y;
  };
  // The rows include the last one of a screen and ones from different banks of the interleaved CGA
  // and Hercules memory, so a wrong bank or offset shows up.
  for (const Case& c : {Case{"cga", 6, WriterKind::CgaMono, 640, kCgaLayout, 199},
                        Case{"cga", 6, WriterKind::CgaMono, 640, kCgaLayout, 2},
                        Case{"cga", 4, WriterKind::Cga4, 320, kCgaLayout, 7},
                        Case{"herc", 7, WriterKind::HercMono, 720, kHercLayout, 347},
                        Case{"herc", 7, WriterKind::HercMono, 720, kHercLayout, 5},
                        Case{"vga", 17, WriterKind::VgaMono, 640, kVgaMonoLayout, 479}}) {
    enter(c.profile, c.mode, c.kind, c.width);
    Bytes px(c.width);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 3 == 0) ? 1 : 0;
    row(c.y, 0, px);
    // With every third pixel set, a mono byte is 10010010, or 0x92; at two bits a pixel the first
    // four are 01 00 00 01, or 0x41.
    EXPECT_EQ(rig_->bus().read8(c.layout.rowAt(c.y)), c.kind == WriterKind::Cga4 ? 0x41 : 0x92) << c.profile;
    // The whole store row is copied, as far as the screen row goes.
    const uint16_t last = static_cast<uint16_t>(c.layout.rowBytes - 1);
    EXPECT_EQ(rig_->bus().read8(c.layout.rowAt(c.y) + last), rig_->store(c.y, last)) << c.profile;
    const host::Frame f = rig_->frame();
    EXPECT_NE(f.pixels[c.y * f.width], f.pixels[c.y * f.width + 1]) << c.profile;
  }
}

TEST_F(WritersTest, NarrowRowsCopyOnlyTheStoredBytes) {
  enter("cga", 6, WriterKind::CgaMono, 160);  // 20 bytes, one 32-byte pitch
  // A marker beyond the 32 bytes of the store row, which the copy must not reach.
  rig_->bus().write8(cgaRowAt(4) + 40, 0x5A);
  row(4, 0, Bytes(160, 1));
  EXPECT_EQ(rig_->bus().read8(cgaRowAt(4) + 19), 0xFF);
  EXPECT_EQ(rig_->bus().read8(cgaRowAt(4) + 20), 0x00);
  EXPECT_EQ(rig_->bus().read8(cgaRowAt(4) + 40), 0x5A) << "past the pitch the screen row is untouched";
}

TEST_F(WritersTest, DoubledHerculesRowsStopAt90Bytes) {
  // 360 doubled pixels are 720 dots, exactly 90 bytes. 400 would need 100 bytes, so the writer has
  // to cut the last 10 on both screen lines.
  for (const uint16_t width : {360, 400}) {
    enter("herc", 7, WriterKind::HercMonoDouble, width);
    rig_->s().video.ditherCells[1] = {1, 1, 1, 1};
    rig_->bus().write8(hercRowAt(1) + 90, 0x77);  // screen row 5, just after row 1
    row(0, 0, Bytes(width, 1));
    EXPECT_EQ(rig_->bus().read8(hercRowAt(0) + 89), 0xFF) << width;
    EXPECT_EQ(rig_->bus().read8(hercRowAt(1) + 89), 0xFF) << width;
    EXPECT_EQ(rig_->bus().read8(hercRowAt(1) + 90), 0x77) << width;
  }
}

TEST_F(WritersTest, PlanarWritersSetEachPixelAndRestoreTheController) {
  enter("vga", 0x12, WriterKind::Planar16, 640);
  // Nine pixels from column 5 cross a byte boundary after the third, and the 0 among them must be
  // drawn like the other values.
  put(10, 5, {1, 2, 3, 15, 0, 9, 10, 11, 12});
  for (uint16_t i = 0; i < 9; ++i) {
    const uint8_t want = std::array<uint8_t, 9>{1, 2, 3, 15, 0, 9, 10, 11, 12}[i];
    EXPECT_EQ(rig_->planarPixel(5u + i, 10, 80), want) << i;
  }
  EXPECT_EQ(rig_->planarPixel(4, 10, 80), 0);
  // Reads a graphics controller register by selecting its index at port 0x3CE and reading the data
  // port 0x3CF.
  auto gc = [&](uint8_t index) {
    rig_->bus().out8(0x3CE, index);
    return rig_->bus().in8(0x3CF);
  };
  // The defaults are no rotation and plain replacement in register 3, write mode 0 in register 5
  // and a full bit mask in register 8. Later drawing that counts on them would go wrong if a
  // writer left others.
  EXPECT_EQ(gc(3), 0);
  EXPECT_EQ(gc(5) & 3, 0);
  EXPECT_EQ(gc(8), 0xFF);
  // The rendered screen shows the default palette's colours of those values.
  const host::Frame f = rig_->frame();
  EXPECT_EQ(f.pixels[10 * 640 + 8], 0xFFFFFFu);  // 15: white
  EXPECT_EQ(f.pixels[10 * 640 + 9], 0x000000u);

  // putPlanarRun writes a 640-wide screen row the same way.
  putPlanarRun(rig_->s().output(), 479, 630, 10, std::array<uint8_t, 10>{7, 7, 7, 7, 7, 7, 7, 7, 7, 14}.data());
  // Ten pixels from column 630 end exactly at the right edge, so the last value, 14, lands in
  // column 639.
  EXPECT_EQ(rig_->planarPixel(639, 479, 80), 14);
  EXPECT_EQ(rig_->planarPixel(630, 479, 80), 7);
  EXPECT_EQ(gc(8), 0xFF);
}

TEST_F(WritersTest, DoubledPlanarWritersDrawCells) {
  enter("vga", 0x12, WriterKind::Planar16Double, 320, 80);
  // Picture pixel 2 of row 1 covers screen columns 4 and 5 of rows 2 and 3. The points (3,2) and
  // (4,4) lie just outside and stay 0.
  put(1, 2, {6, 9});
  for (const auto& [x, y, v] : std::vector<std::array<int, 3>>{
           {4, 2, 6}, {5, 2, 6}, {4, 3, 6}, {5, 3, 6}, {6, 2, 9}, {7, 3, 9}, {3, 2, 0}, {4, 4, 0}}) {
    EXPECT_EQ(rig_->planarPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 80), v) << x << "," << y;
  }
  kind_ = WriterKind::Planar16Dither;
  rig_->s().video.ditherCells[5] = {1, 2, 3, 4};  // top-left, bottom-right, top-right, bottom-left
  put(10, 0, {5});
  EXPECT_EQ(rig_->planarPixel(0, 20, 80), 1);
  EXPECT_EQ(rig_->planarPixel(1, 21, 80), 2);
  EXPECT_EQ(rig_->planarPixel(1, 20, 80), 3);
  EXPECT_EQ(rig_->planarPixel(0, 21, 80), 4);
}

TEST_F(WritersTest, PlanarRowsStopAtTheEndOfAPlane) {
  enter("vga", 0x12, WriterKind::Planar16, 640, 65500);
  put(1, 0, Bytes(640, 15));  // bytes 65500 .. 65579: the last 44 lie past the plane
  EXPECT_EQ(rig_->planarPixel(0, 1, 65500), 15);
  // 65536 - 65500 leaves 36 bytes, so byte 35 is the last that fits and its last pixel is column
  // 287.
  EXPECT_EQ(rig_->planarPixel(8 * 35 + 7, 1, 65500), 15);
}

TEST_F(WritersTest, BiosDotsAndDriverRows) {
  enter("pcjr", 9, WriterKind::BiosDots, 320);
  rig_->s().show.pcjrModes = true;
  row(3, 10, {5, 6});
  // This kind keeps one whole byte a pixel in the store, so column 10 is byte 10.
  EXPECT_EQ(rig_->store(3, 10), 5);
  const host::Frame f = rig_->frame();
  EXPECT_EQ(f.width, 320);
  EXPECT_NE(f.pixels[3 * 320 + 10], f.pixels[3 * 320 + 11]);
  EXPECT_NE(f.pixels[3 * 320 + 10], f.pixels[3 * 320 + 9]);
}

TEST_F(WritersTest, StoreHalvesReadNoPixelBeyondWhatTheSinkSays) {
  // The decoder maps only the pixels a store half reads (storedPixels): pixels after
  // them, changed at will, must leave the store row as it was, whatever the column.
  struct Case {
    const char* profile;
    uint8_t mode;
    WriterKind kind;
    uint16_t width;
  };
  const Case cases[] = {
      {"pcjr", 9, WriterKind::BiosDots, 320},          {"cga", 6, WriterKind::CgaMono, 640},
      {"cga", 4, WriterKind::Cga4, 320},               {"cga", 6, WriterKind::CgaMonoDouble, 320},
      {"herc", 7, WriterKind::HercMonoDouble, 360},   {"vga", 19, WriterKind::Linear256, 100},
  };
  for (const Case& c : cases) {
    // The columns cover an aligned start, an unaligned one, one with five pixels left before the
    // width and one already past it.
    const std::array<uint16_t, 4> columns{0, 3, static_cast<uint16_t>(c.width - 5), static_cast<uint16_t>(c.width + 4)};
    for (const uint16_t column : columns) {
      SCOPED_TRACE(std::string(c.profile) + " column " + std::to_string(column));
      enter(c.profile, c.mode, c.kind, c.width);
      for (size_t v = 0; v < rig_->s().video.ditherCells.size(); ++v) {
        // Each cell takes its four dots from the low four bits of its value, so values differing
        // there draw different cells and a stray read changes the store.
        rig_->s().video.ditherCells[v] = {static_cast<uint8_t>(v & 1), static_cast<uint8_t>(v >> 1 & 1),
                                          static_cast<uint8_t>(v >> 2 & 1), static_cast<uint8_t>(v >> 3 & 1)};
      }
      WriterSink sink(rig_->s().output(), c.kind);
      // The 40 extra pixels make the row longer than the picture is wide, so there is a tail to
      // cut even from column 0.
      Bytes px(c.width + 40u);
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 7 + 1);
      const uint16_t n = static_cast<uint16_t>(px.size());
      const uint16_t read = sink.storedPixels(column, n);
      // At column 0 something must be read, or the comparison below would hold without testing
      // anything. Further right no such demand is made.
      if (column == 0) {
        EXPECT_GT(read, 0);
      }
      Bytes changed = px;
      // Inverting every bit changes the low bits too, which are all that the mono and four-colour
      // kinds keep.
      for (size_t i = read; i < changed.size(); ++i) changed[i] = static_cast<uint8_t>(~changed[i]);
      const uint16_t half = rig_->s().decode.store.halfPitch;
      sink.packRow(px.data(), n, storeRow(0), column, half);
      sink.packRow(changed.data(), n, storeRow(1), column, half);
      const uint16_t pitch = rig_->s().decode.store.rowPitch;
      // The whole pitch is compared, so a difference in the padding after the picture's width
      // counts as well.
      EXPECT_EQ(storeBytes(0, pitch), storeBytes(1, pitch));
    }
  }
}

}  // namespace
}  // namespace lumi::video::testing
