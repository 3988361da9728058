// Text modes 3 and 7 as the monitor shows them on every card: picture size per cell
// geometry, colours through each card's palette path, blink versus bright background,
// monochrome attributes, the cursor from the CRTC, the start address, and the BIOS
// data area the mode set leaves behind.
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "pc/video/cga.h"
#include "pc/video/ega_vga.h"

namespace lumi::pc {
namespace {

using testing::pixel;
using testing::VideoMachine;

// Each test powers up its own VideoMachine, so no screen state passes from one test to the next.
// Changes reach a card by three routes: poke writes cells over the bus, port writes set registers
// directly, and BIOS calls set the mode and cursor. The results are read back as pixels and text
// cells of a rendered frame, or from the BIOS data area and the ports. The TextScreen tests repeat
// over a table of machine profiles, while the others name the cards they need.
constexpr uint8_t kBlock = 0xDB;  // every glyph pixel lit
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kBlue = 0x0000AA;

struct ScreenCase {
  const char* profile;
  int width, height;    // rendered picture
  int cellW, cellH;     // character cell
  uint16_t segment;     // text memory
  bool colour;          // a colour text screen
};

// Every row describes an 80 by 25 screen, so width is 80 * cellW and height is 25 * cellH: 80 * 9
// = 720 and 25 * 16 = 400 for the first. The tests compute sample positions from the cell size, so
// the two pairs must agree.
const ScreenCase kScreens[] = {
    {"vga", 720, 400, 9, 16, 0xB800, true},
    {"mcga", 640, 400, 8, 16, 0xB800, true},
    {"ega", 640, 350, 8, 14, 0xB800, true},
    {"ega64", 640, 350, 8, 14, 0xB800, true},
    {"ega-on-cga-monitor", 640, 200, 8, 8, 0xB800, true},
    {"ega-mono", 720, 350, 9, 14, 0xB000, false},
    {"cga", 640, 200, 8, 8, 0xB800, true},
    {"pcjr", 640, 200, 8, 8, 0xB800, true},
    {"herc", 720, 350, 9, 14, 0xB000, false},
    {"incolor", 720, 350, 9, 14, 0xB000, false},
    {"mda", 720, 350, 9, 14, 0xB000, false},
    {"unknown", 640, 200, 8, 8, 0xB800, true},
};

class TextScreen : public ::testing::TestWithParam<ScreenCase> {};

// Samples are taken three pixels into a cell, halfway down row 2. With 9 by 16 cells that is y = 2
// * 16 + 8 = 40, x = 48 for the block and x = 57 for the space, so one shows the foreground and
// the other the background.
TEST_P(TextScreen, CellsRenderAtTheCardsGeometryAndColours) {
  const ScreenCase& c = GetParam();
  VideoMachine m(c.profile);
  // The low nibble is the foreground and the high one the background: 0x1E is 14 on 1.
  const uint8_t attr = c.colour ? 0x1E : 0x0F;  // yellow on blue / bright
  m.poke(c.segment, 2, 5, kBlock, attr);
  m.poke(c.segment, 2, 6, ' ', attr);
  const host::Frame f = m.render();
  ASSERT_EQ(f.width, c.width);
  ASSERT_EQ(f.height, c.height);
  // This has to be an ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(f.text.has_value());
  EXPECT_EQ(f.text->chars[2 * 80 + 5], kBlock);
  EXPECT_EQ(f.text->mono, !c.colour);
  const int y = 2 * c.cellH + c.cellH / 2;
  if (c.colour) {
    EXPECT_EQ(pixel(f, 5 * c.cellW + 3, y), kYellow);
    EXPECT_EQ(pixel(f, 6 * c.cellW + 3, y), kBlue);
  } else {
    EXPECT_EQ(pixel(f, 5 * c.cellW + 3, y), 0xFFFFFFu);
    EXPECT_EQ(pixel(f, 6 * c.cellW + 3, y), 0x000000u);
  }
  // The cleared screen around it is blank, attribute 7.
  EXPECT_EQ(pixel(f, 0, 0), 0x000000u);
  EXPECT_EQ(f.text->attrs[0], 0x07);
}

TEST_P(TextScreen, CursorFollowsTheBiosAndHides) {
  const ScreenCase& c = GetParam();
  VideoMachine m(c.profile);
  m.bios->setCursorPos(0, 3, 4);
  host::Frame f = m.render();
  ASSERT_TRUE(f.text.has_value());
  EXPECT_TRUE(f.text->cursorVisible);
  EXPECT_EQ(f.text->cursorRow, 3);
  EXPECT_EQ(f.text->cursorCol, 4);
  // The default cursor sits on the cell's last lines but one or two, never on top.
  EXPECT_EQ(pixel(f, 4 * c.cellW + 2, 3 * c.cellH + c.cellH - 2), 0xAAAAAAu);
  EXPECT_EQ(pixel(f, 4 * c.cellW + 2, 3 * c.cellH + 1), 0x000000u);
  // Bit 5 of the start line switches the cursor off. The position is unchanged, so the same pixel
  // must fall back to the blank cell's black.
  m.bios->setCursorShape(0x20, 0x00);
  f = m.render();
  EXPECT_FALSE(f.text->cursorVisible);
  EXPECT_EQ(pixel(f, 4 * c.cellW + 2, 3 * c.cellH + c.cellH - 2), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Cards, TextScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& pinfo) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "ega-on-cga-monitor" becomes "ega_on_cga_monitor". Profiles
                           // must still differ after the replacement, since duplicate names are
                           // rejected.
                           std::string n = pinfo.param.profile;
                           for (char& ch : n) {
                             if (ch == '-' || ch == '+') ch = '_';
                           }
                           return n;
                         });

TEST(TextModes, BlinkBitOffGivesBrightBackgrounds) {
  // CGA through its mode control register, VGA through the attribute controller.
  VideoMachine cga("cga");
  // A space shows only background. In 0xC0 the high nibble is 12: with blinking on, bit 7 is taken
  // away and leaves colour 4, red; with it off, all four bits count and give light red.
  cga.poke(0xB800, 0, 0, ' ', 0xC0);
  EXPECT_EQ(pixel(cga.render(), 2, 2), 0xAA0000u);
  // 0x09 keeps 80 columns (bit 0) and video output (bit 3) on and leaves the blink bit, 0x20,
  // clear.
  cga.bus.out8(0x3D8, 0x09);
  EXPECT_EQ(pixel(cga.render(), 2, 2), 0xFF5555u);

  VideoMachine vga("vga");
  vga.poke(0xB800, 0, 0, ' ', 0xC0);
  EXPECT_EQ(pixel(vga.render(), 2, 2), 0xAA0000u);
  // Reading the status port resets the attribute controller's flip-flop, so the next write to
  // 0x3C0 is taken as an index and the one after it as data.
  vga.bus.in8(0x3DA);
  // Index 0x10 plus bit 5; without that bit the screen would go blank.
  vga.bus.out8(0x3C0, 0x30);  // mode control, display kept on
  vga.bus.out8(0x3C0, 0x04);
  EXPECT_EQ(pixel(vga.render(), 2, 2), 0xFF5555u);
}

// Cells are 9 by 14, so row 1 begins at y = 14 and its first three cells at x = 0, 9 and 18.
TEST(TextModes, MonochromeAttributes) {
  for (const char* profile : {"mda", "ega-mono"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    m.poke(0xB000, 1, 0, ' ', 0x01);   // underline (row 1: the cursor stays on row 0)
    m.poke(0xB000, 1, 1, ' ', 0x70);   // reverse
    m.poke(0xB000, 1, 2, kBlock, 0x00);  // non-display
    const host::Frame f = m.render();
    EXPECT_EQ(pixel(f, 3, 14 + 12), 0x000000u);
    EXPECT_EQ(pixel(f, 3, 14 + 13), 0xAAAAAAu);     // underline on the last glyph line
    EXPECT_EQ(pixel(f, 9 + 3, 14 + 5), 0xAAAAAAu);  // reverse: lit background
    EXPECT_EQ(pixel(f, 18 + 3, 14 + 5), 0x000000u); // hidden glyph
  }
}

TEST(TextModes, PhosphorTintsTheMonoScreen) {
  // The spec is built by hand to choose the phosphor, using the constructor that takes specs
  // instead of a profile name.
  AdapterSpec mda;
  mda.kind = CardKind::Mda;
  mda.monitor = Monitor::Mono;
  mda.phosphor = Phosphor::Green;
  VideoMachine m(std::vector<AdapterSpec>{mda});
  m.poke(0xB000, 0, 0, kBlock, 0x07);
  m.poke(0xB000, 0, 1, kBlock, 0x0F);
  const host::Frame f = m.render();
  const uint32_t normal = pixel(f, 3, 5);
  const uint32_t bright = pixel(f, 9 + 3, 5);
  EXPECT_NE(normal, 0u);
  EXPECT_NE(normal, bright);
  EXPECT_EQ(normal >> 16, 0u);   // no red in green phosphor
  EXPECT_EQ(normal & 0xFF, 0u);  // nor blue
}

TEST(TextModes, StartAddressSelectsThePage) {
  for (const char* profile : {"cga", "vga", "ega"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    // The CRTC counts character cells of two bytes, so the start address 0x0800 written below
    // selects byte 0x1000, the second page.
    m.bus.write8(0xB8000 + 0x1000, 'P');
    m.bus.out8(0x3D4, 0x0C);
    m.bus.out8(0x3D5, 0x08);
    m.bus.out8(0x3D4, 0x0D);
    m.bus.out8(0x3D5, 0x00);
    EXPECT_EQ(m.render().text->chars[0], 'P');
  }
}

TEST(TextModes, ModeSetFillsTheBiosDataArea) {
  VideoMachine vga("vga");
  Bus& b = vga.bus;
  EXPECT_EQ(b.bda16(bda::kEquipment) & 0x30, 0x20);
  EXPECT_EQ(b.bda8(bda::kVideoMode), 3);
  EXPECT_EQ(b.bda16(bda::kColumns), 80);
  EXPECT_EQ(b.bda16(bda::kPageSize), 0x1000);
  EXPECT_EQ(b.bda16(bda::kCrtcPort), 0x3D4);
  // The start line is in the high byte and the end line in the low one. The VGA records 6 to 7
  // although its cell is 16 lines high, and getCursor must return these recorded numbers.
  EXPECT_EQ(b.bda16(bda::kCursorShape), 0x0607);
  // This holds the last row's index, so 25 rows are stored as 24.
  EXPECT_EQ(b.bda8(bda::kRows), 24);
  EXPECT_EQ(b.bda16(bda::kCharHeight), 16);
  vga.bios->setCursorPos(0, 7, 9);
  EXPECT_EQ(b.bda16(bda::kCursorPos), 0x0709);
  const CursorInfo ci = vga.bios->getCursor(0);
  EXPECT_EQ(ci.row, 7);
  EXPECT_EQ(ci.col, 9);
  EXPECT_EQ(ci.start, 6);
  EXPECT_EQ(ci.end, 7);

  VideoMachine mda("mda");
  EXPECT_EQ(mda.bus.bda16(bda::kEquipment) & 0x30, 0x30);
  EXPECT_EQ(mda.bus.bda8(bda::kVideoMode), 7);
  EXPECT_EQ(mda.bus.bda16(bda::kCrtcPort), 0x3B4);
  EXPECT_EQ(mda.bus.bda16(bda::kCursorShape), 0x0B0C);
  const VideoModeInfo mi = mda.bios->getMode();
  EXPECT_EQ(mi.mode, 7);
  EXPECT_EQ(mi.columns, 80);
}

TEST(TextModes, MissingModeChangesNothingAndBit7KeepsMemory) {
  VideoMachine mda("mda");
  mda.poke(0xB000, 0, 0, 'K', 0x07);
  // A mode set that went through would blank the memory, so the surviving K shows that the refused
  // call stopped before clearing.
  mda.bios->setMode(3);  // the MDA has no colour mode
  EXPECT_EQ(mda.bus.bda8(bda::kVideoMode), 7);
  EXPECT_EQ(mda.bus.read8(0xB0000), 'K');

  VideoMachine vga("vga");
  vga.poke(0xB800, 0, 0, 'K', 0x1E);
  // Bit 7 asks to keep memory and is not part of the mode number: 3 is recorded, and the request
  // shows up in bit 7 of kEgaMisc.
  vga.bios->setMode(0x83);
  EXPECT_EQ(vga.bus.read8(0xB8000), 'K');
  EXPECT_EQ(vga.bus.bda8(bda::kVideoMode), 3);
  EXPECT_EQ(vga.bus.bda8(bda::kEgaMisc) & 0x80, 0x80);
  vga.bios->setMode(3);
  EXPECT_EQ(vga.bus.read8(0xB8000), ' ');
  EXPECT_EQ(vga.bus.read8(0xB8001), 0x07);
}

TEST(TextModes, DualScreenDrivesTheCardTheEquipmentWordNames) {
  VideoMachine m("mda+vga");
  EXPECT_EQ(m.bios->activeCard()->kind(), CardKind::Mda);
  m.poke(0xB000, 0, 0, 'M', 0x07);
  // Only the equipment word changes here, yet the active card follows at once, before any mode
  // set. Cards are numbered in profile order: 0 is the MDA, 1 the VGA.
  m.useMono(false);
  EXPECT_EQ(m.bios->activeCard()->kind(), CardKind::Vga);
  m.bios->setMode(3);
  m.poke(0xB800, 0, 0, 'C', 0x1E);
  EXPECT_EQ(m.render(0).text->chars[0], 'M');  // the mono screen keeps its text
  EXPECT_EQ(m.render(1).text->chars[0], 'C');
  EXPECT_EQ(m.bus.bda16(bda::kCrtcPort), 0x3D4);
  EXPECT_EQ(m.bios->readDisplayCombination().active, 8);
}

TEST(TextModes, VgaTextInModeSeven) {
  // A lone VGA answers mode 7 too: CRTC moves to 0x3B4, memory to 0xB0000, grey tones.
  VideoMachine m("vga");
  // The equipment word must name the mono screen before mode 7 is set.
  m.useMono(true);
  m.bios->setMode(7);
  EXPECT_EQ(m.bus.bda16(bda::kCrtcPort), 0x3B4);
  // The status port has moved along with the CRTC, so nothing answers at the colour address.
  EXPECT_EQ(m.bus.in8(0x3DA), 0xFF);
  m.poke(0xB000, 0, 0, kBlock, 0x0F);
  const host::Frame f = m.render();
  EXPECT_EQ(f.width, 720);
  EXPECT_EQ(f.height, 400);
  EXPECT_TRUE(f.text->mono);
  EXPECT_EQ(pixel(f, 3, 5), 0xFFFFFFu);
  EXPECT_EQ(m.bios->egaInfo().bh, 1);
}

TEST(TextModes, GenerationMovesOnVisibleChangesOnly) {
  for (const char* profile : {"cga", "mda", "vga", "mcga", "unknown"}) {
    SCOPED_TRACE(profile);
    VideoMachine m(profile);
    const Adapter& card = *m.cards.front();
    const uint16_t seg = card.monochrome() ? 0xB000 : 0xB800;
    uint64_t g = card.generation();
    // Both status ports are read whichever card is present, because polling must not look like a
    // change of picture.
    m.bus.in8(0x3DA);
    m.bus.in8(0x3BA);
    m.bus.read8(FarPtr{seg, 0}.linear());
    EXPECT_EQ(card.generation(), g);
    m.poke(seg, 0, 0, 'G', 0x07);
    // Only a difference is required, not a step of one, as poke makes two separate writes.
    EXPECT_NE(card.generation(), g);
    g = card.generation();
    m.bios->setCursorPos(0, 1, 1);
    EXPECT_NE(card.generation(), g);
  }
}

TEST(TextModes, TwoMachinesInOneProcessStayApart) {
  VideoMachine a("cga");
  VideoMachine b("cga");
  a.poke(0xB800, 0, 0, 'A', 0x07);
  // The blank left by b's own mode set must survive; memory shared between machines would show the
  // A.
  EXPECT_EQ(b.bus.read8(0xB8000), ' ');
}

}  // namespace
}  // namespace lumi::pc
