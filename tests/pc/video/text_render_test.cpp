// Text scan-out: picture size per cell geometry, colour and mono attribute rules, the
// ninth column, the cursor, and cells that do not fill the screen. A small made-up font
// keeps every expected pixel obvious.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

constexpr uint8_t kBlock = 0xDB;   // every pixel lit
constexpr uint8_t kRightBar = 0xC4; // a line-graphics code: only the rightmost column lit
constexpr uint8_t kRightBarPlain = 0xB3;  // same drawing outside 0xC0..0xDF
constexpr uint8_t kEdges = 'A';    // leftmost and rightmost columns lit

Font makeFont(int height) {
  Font f;
  f.height = height;
  f.rows.assign(256 * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    f.rows[kBlock * height + y] = 0xFF;
    f.rows[kRightBar * height + y] = 0x01;
    f.rows[kRightBarPlain * height + y] = 0x01;
    f.rows[kEdges * height + y] = 0x81;
  }
  return f;
}

host::TextCells makeCells(int cols, int rows, uint8_t attr = 0x07) {
  host::TextCells c;
  c.cols = cols;
  c.rows = rows;
  c.chars.assign(static_cast<size_t>(cols) * rows, ' ');
  c.attrs.assign(static_cast<size_t>(cols) * rows, attr);
  std::copy(std::begin(kRgbiColours), std::end(kRgbiColours), c.palette.begin());
  return c;
}

uint32_t px(const host::Frame& f, int x, int y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; }

struct Geometry {
  int cols, rows, cellWidth, cellHeight, width, height;
};

TEST(RenderText, PictureSizeFollowsCellGeometry) {
  Font font = makeFont(16);
  for (const Geometry& g : {Geometry{80, 25, 9, 16, 720, 400}, Geometry{80, 25, 8, 8, 640, 200},
                            Geometry{40, 25, 8, 8, 320, 200}, Geometry{80, 25, 9, 14, 720, 350},
                            Geometry{80, 25, 8, 14, 640, 350}, Geometry{80, 43, 8, 8, 640, 344}}) {
    host::TextCells cells = makeCells(g.cols, g.rows);
    cells.chars[5] = 'Q';
    host::Frame frame;
    renderText(cells, TextLook{&font, g.cellWidth, g.cellHeight}, frame);
    EXPECT_EQ(frame.width, g.width);
    EXPECT_EQ(frame.height, g.height);
    EXPECT_EQ(frame.pixels.size(), static_cast<size_t>(g.width) * g.height);
    ASSERT_TRUE(frame.text.has_value());
    EXPECT_EQ(frame.text->chars, cells.chars);
    EXPECT_EQ(frame.text->attrs, cells.attrs);
  }
}

TEST(RenderText, ColourAttributesAndBlink) {
  Font font = makeFont(16);
  host::TextCells cells = makeCells(2, 1);
  cells.chars = {kEdges, kEdges};
  cells.attrs = {0x1E, 0xCE};  // yellow on blue; yellow on red with the blink/bright bit
  host::Frame frame;

  renderText(cells, TextLook{&font, 8, 16}, frame);
  EXPECT_EQ(px(frame, 0, 3), 0xFFFF55u);   // glyph pixel
  EXPECT_EQ(px(frame, 1, 3), 0x0000AAu);   // background pixel
  EXPECT_EQ(px(frame, 8, 3), 0xFFFF55u);   // blinking text in its visible phase
  EXPECT_EQ(px(frame, 9, 3), 0xAA0000u);   // bit 7 is blink: background 4

  cells.blinkEnabled = false;
  renderText(cells, TextLook{&font, 8, 16}, frame);
  EXPECT_EQ(px(frame, 9, 3), 0xFF5555u);   // bit 7 is intensity: background 12
  EXPECT_EQ(px(frame, 8, 3), 0xFFFF55u);
}

TEST(RenderText, ScanLinesBelowTheGlyphAreBackground) {
  Font font = makeFont(8);
  host::TextCells cells = makeCells(1, 2, 0x4F);
  cells.chars = {kBlock, kBlock};
  host::Frame frame;
  renderText(cells, TextLook{&font, 8, 14}, frame);
  EXPECT_EQ(px(frame, 3, 7), 0xFFFFFFu);
  EXPECT_EQ(px(frame, 3, 8), 0xAA0000u);
  EXPECT_EQ(px(frame, 3, 13), 0xAA0000u);
  EXPECT_EQ(px(frame, 3, 14), 0xFFFFFFu);  // the second row starts with its glyph again
}

TEST(RenderText, NinthColumnRepeatsOnlyLineGraphics) {
  Font font = makeFont(14);
  host::TextCells cells = makeCells(3, 1, 0x07);
  cells.chars = {kRightBar, kRightBarPlain, kEdges};
  host::Frame frame;

  renderText(cells, TextLook{&font, 9, 14, true}, frame);
  EXPECT_EQ(px(frame, 7, 5), 0xAAAAAAu);
  EXPECT_EQ(px(frame, 8, 5), 0xAAAAAAu);    // 0xC4 carries its line into column 9
  EXPECT_EQ(px(frame, 16, 5), 0xAAAAAAu);
  EXPECT_EQ(px(frame, 17, 5), 0x000000u);   // 0xB3 is outside 0xC0..0xDF
  EXPECT_EQ(px(frame, 18, 5), 0xAAAAAAu);   // 'A' starts right after
  EXPECT_EQ(px(frame, 26, 5), 0x000000u);

  renderText(cells, TextLook{&font, 9, 14, false}, frame);
  EXPECT_EQ(px(frame, 8, 5), 0x000000u);

  renderText(cells, TextLook{&font, 8, 14, true}, frame);
  EXPECT_EQ(px(frame, 7, 5), 0xAAAAAAu);
  EXPECT_EQ(px(frame, 8, 5), 0x000000u);    // 8-pixel cells: next cell's blank column 0
}

struct MonoCase {
  uint8_t attr;        // attribute byte
  bool blink;          // blink enabled (else bit 7 brightens the background)
  uint32_t glyph;      // colour of a lit pixel of the full block
  uint32_t back;       // colour of a space's pixel above the last glyph row
  uint32_t lastRow;    // colour of a space's last glyph row (the underline row)
};

TEST(RenderText, MonochromeAttributes) {
  constexpr uint32_t kBlack = 0x000000, kNormal = 0x00AA00, kBright = 0x55FF55;
  Font font = makeFont(14);
  const MonoCase cases[] = {
      {0x07, true, kNormal, kBlack, kBlack},
      {0x0F, true, kBright, kBlack, kBlack},
      {0x87, true, kNormal, kBlack, kBlack},    // blinking, drawn visible
      {0x01, true, kNormal, kBlack, kNormal},   // underline
      {0x09, true, kBright, kBlack, kBright},   // bright underline
      {0x70, true, kBlack, kNormal, kNormal},   // reverse
      {0xF0, false, kBlack, kBright, kBright},  // reverse on bright background
      {0x00, true, kBlack, kBlack, kBlack},     // non-display
      {0x08, true, kBlack, kBlack, kBlack},
      {0x88, true, kBlack, kBlack, kBlack},
      {0x80, false, kBlack, kBlack, kBlack},
  };
  for (const MonoCase& c : cases) {
    host::TextCells cells = makeCells(2, 1, c.attr);
    cells.mono = true;
    cells.blinkEnabled = c.blink;
    cells.palette = {};
    cells.palette[7] = kNormal;
    cells.palette[15] = kBright;
    cells.chars = {kBlock, ' '};
    host::Frame frame;
    renderText(cells, TextLook{&font, 9, 14}, frame);
    SCOPED_TRACE(testing::Message() << "attr 0x" << std::hex << int(c.attr));
    EXPECT_EQ(px(frame, 2, 4), c.glyph);
    EXPECT_EQ(px(frame, 11, 12), c.back);
    EXPECT_EQ(px(frame, 11, 13), c.lastRow);
    EXPECT_EQ(px(frame, 17, 13), c.lastRow);  // through the ninth column
  }
}

TEST(RenderText, CursorFillsItsScanLinesInTheForeground) {
  Font font = makeFont(14);
  host::TextCells cells = makeCells(4, 3, 0x07);
  cells.attrs[1 * 4 + 2] = 0x1C;  // light red on blue under the cursor
  cells.cursorRow = 1;
  cells.cursorCol = 2;
  cells.cursorVisible = true;
  host::Frame frame;
  const int x0 = 2 * 8, y0 = 1 * 14;

  renderText(cells, TextLook{&font, 8, 14, true, 11, 12}, frame);
  EXPECT_EQ(px(frame, x0 + 3, y0 + 10), 0x0000AAu);
  EXPECT_EQ(px(frame, x0, y0 + 11), 0xFF5555u);
  EXPECT_EQ(px(frame, x0 + 7, y0 + 12), 0xFF5555u);
  EXPECT_EQ(px(frame, x0 + 3, y0 + 13), 0x0000AAu);
  EXPECT_EQ(px(frame, x0 + 8, y0 + 11), 0x000000u);  // neighbour untouched

  // A shape running past the cell is clipped to it.
  renderText(cells, TextLook{&font, 8, 14, true, 0, 31}, frame);
  EXPECT_EQ(px(frame, x0, y0), 0xFF5555u);
  EXPECT_EQ(px(frame, x0, y0 + 13), 0xFF5555u);
  EXPECT_EQ(px(frame, x0, y0 + 14), 0x000000u);

  // Start after end, or the cursor switched off: no cursor.
  renderText(cells, TextLook{&font, 8, 14, true, 12, 11}, frame);
  EXPECT_EQ(px(frame, x0, y0 + 11), 0x0000AAu);
  cells.cursorVisible = false;
  renderText(cells, TextLook{&font, 8, 14, true, 11, 12}, frame);
  EXPECT_EQ(px(frame, x0, y0 + 11), 0x0000AAu);

  // A monochrome screen shows the cursor even over a non-display cell.
  cells.cursorVisible = true;
  cells.mono = true;
  cells.attrs[1 * 4 + 2] = 0x00;
  renderText(cells, TextLook{&font, 8, 14, true, 11, 12}, frame);
  EXPECT_EQ(px(frame, x0, y0 + 10), 0x000000u);
  EXPECT_EQ(px(frame, x0, y0 + 11), 0xAAAAAAu);
}

TEST(RenderText, MalformedCellsDoNotOverrun) {
  Font font = makeFont(16);
  host::TextCells cells = makeCells(80, 25, 0x1F);
  cells.chars.resize(10);   // fewer cells than the screen holds
  cells.attrs.clear();
  cells.cursorVisible = true;
  cells.cursorRow = 99;     // off-screen
  host::Frame frame;
  renderText(cells, TextLook{&font, 9, 16}, frame);
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.height, 400);

  cells.cols = -5;
  renderText(cells, TextLook{&font, 9, 16}, frame);
  EXPECT_EQ(frame.width, 0);
  EXPECT_TRUE(frame.pixels.empty());

  Font broken;  // no glyph data at all
  broken.height = 16;
  cells = makeCells(2, 2, 0x70);
  cells.chars = {kBlock, kBlock, kBlock, kBlock};
  renderText(cells, TextLook{&broken, 8, 16}, frame);
  EXPECT_EQ(px(frame, 0, 0), 0xAAAAAAu);  // background only
  renderText(cells, TextLook{nullptr, 8, 16}, frame);
  EXPECT_EQ(px(frame, 0, 0), 0xAAAAAAu);
}

TEST(Colours, EgaPaletteValues) {
  EXPECT_EQ(egaColour(0x00), 0x000000u);
  EXPECT_EQ(egaColour(0x01), 0x0000AAu);
  EXPECT_EQ(egaColour(0x14), 0xAA5500u);   // brown: red plus secondary green
  EXPECT_EQ(egaColour(0x38), 0x555555u);
  EXPECT_EQ(egaColour(0x3F), 0xFFFFFFu);
  EXPECT_EQ(egaColour(0x2A), 0x55AA55u);   // secondary red and blue, primary green
  EXPECT_EQ(egaColour(0x07), kRgbiColours[7]);
  EXPECT_EQ(egaColour(0x3E), kRgbiColours[14]);
  EXPECT_EQ(dac6to8(63), 255);
  EXPECT_EQ(dac6to8(21), 0x55);
}

}  // namespace
}  // namespace lumi::pc
