// Screen unit and status line: colours, cursor shapes, border, centred text, the
// indicators and clock painted while keys are polled, and the three sounds.
#include "textscreen/screen.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "textscreen/status.h"

namespace lumi::textscreen {
namespace {

using testing::Started;

// Checks the screen unit, the status line and the sounds by their effects on the simulated
// hardware: video memory, BIOS data, VGA registers and the speaker log. Colours are stored as
// pairs that become attribute bytes, and the adapter found at start-up decides the scheme, the
// video segment and the cursor shape. The status line has no paint call of its own here; PollKeys
// repaints the indicators and the clock, so tests change the state, poll, and then read the cells.
TEST(ScreenUnit, MonoOrColourSchemeByStartMode) {
  Started mono(Started::config("mda+vga"));
  EXPECT_EQ(mono.ts.screen.videoSegment, 0xB000);
  EXPECT_EQ(Attr(mono.ts, kInputField), 0x09);
  EXPECT_EQ(mono.machine->bus().bda16(pc::bda::kCursorShape), 0x090C);
  Started colour(Started::config("vga"));
  EXPECT_EQ(colour.ts.screen.videoSegment, 0xB800);
  EXPECT_EQ(Attr(colour.ts, kCentreNormal), 0x4E);
  EXPECT_EQ(Cell(colour.ts, kTopNormal), 0x1B20);
  EXPECT_EQ(colour.machine->bus().bda16(pc::bda::kCursorShape), 0x0607);
}

TEST(ScreenUnit, AttributeArithmeticIsEightBit) {
  Started s(Started::config("vga"));
  // The second number goes in the high four bits: 9 * 16 + 14 = 158, or 0x9E. A background above 7
  // therefore sets the top bit.
  s.ts.screen.colours[0] = {14, 9};
  EXPECT_EQ(Attr(s.ts, 0), 0x9E);
}

TEST(ScreenUnit, CenterTextStartColumns) {
  Started s(Started::config("vga"));
  // An odd remainder rounds down: (80 - 23) / 2 gives column 28, and 17 characters start at column
  // 31.
  CenterText(s.ts, 5, std::string(23, 'x'));
  EXPECT_EQ(s.textAt(5, 27, 2), " x");
  CenterText(s.ts, 6, "Slide Show Versio");
  EXPECT_EQ(s.textAt(6, 31, 5), "Slide");
}

TEST(ScreenUnit, BorderPerAdapterAndExitProcedureResets) {
  Started cga(Started::config("cga"));
  cga.ts.screen.colours[6] = {0, 5};
  SetBorder(cga.ts, 6);
  EXPECT_EQ(cga.machine->bus().bda8(pc::bda::kPalette) & 0x0F, 5);

  Started ega(Started::config("ega"));
  const uint8_t before = ega.machine->bus().bda8(pc::bda::kPalette);
  ega.ts.screen.colours[6] = {0, 5};
  SetBorder(ega.ts, 6);
  // On an EGA the call must leave the BIOS palette byte as it was, whereas on the CGA its low four
  // bits take the colour.
  EXPECT_EQ(ega.machine->bus().bda8(pc::bda::kPalette), before);

  Started vga(Started::config("vga"));
  vga.ts.screen.colours[6] = {0, 3};
  SetBorder(vga.ts, 6);
  pc::Bus& bus = vga.machine->bus();
  auto overscan = [&] {
    // Reading 0x3DA resets the attribute controller's flip-flop, so that the next write to 0x3C0
    // is taken as a register index and not as data.
    bus.in8(0x3DA);
    bus.out8(0x3C0, 0x31);  // register 0x11, keep the screen on
    return bus.in8(0x3C1);
  };
  EXPECT_EQ(overscan(), 3);
  SetCursorHidden(vga.ts);
  EXPECT_EQ(bus.bda16(pc::bda::kCursorShape), 0x2000);
  // The program body is empty, so the border's return to 0 and the cursor's return to 0x0607 come
  // from the exit work alone.
  pc::runProgram(*vga.machine, [](pc::Machine&) {}, vga.out);
  EXPECT_EQ(overscan(), 0);
  EXPECT_EQ(bus.bda16(pc::bda::kCursorShape), 0x0607);
}

TEST(StatusLine, IndicatorsLaidOutFromTheFlags) {
  pc::MachineConfig c = Started::config("vga");
  c.keys = pc::parseKeyScript("CapsLock NumLock");
  Started s(c);
  PollKeys(s.ts);
  std::string cells;
  // Columns 50 to 78 of the bottom row, with only the low byte kept because the high byte is the
  // attribute.
  for (int i = 0; i < 29; ++i) cells.push_back(static_cast<char>(s.cellAt(24, 50 + i) & 0xFF));
  EXPECT_EQ(cells, "      CAPS         Num       ");
  EXPECT_EQ(s.cellAt(24, 50) >> 8, Attr(s.ts, kCentreHighlight));
  EXPECT_FALSE(s.ts.status.insertOn);

  // In the BIOS shift flags 0x02 is left Shift and 0x04 is Ctrl, which appear as character 27 and
  // a caret. Insert, 0x80, is a toggle and not a held key.
  s.machine->keyboard().hold(0x02 | 0x04);
  s.machine->keyboard().toggle(0x80);
  PollKeys(s.ts);
  EXPECT_EQ(s.cellAt(24, 50) & 0xFF, 27);
  EXPECT_EQ(s.cellAt(24, 51) & 0xFF, '^');
  EXPECT_EQ(s.textAt(24, 62, 5), " Ins ");
  EXPECT_TRUE(s.ts.status.insertOn);
}

TEST(StatusLine, SuppressionStillRecordsTheFlags) {
  Started s(Started::config("vga"));
  // This first poll paints the line and records the starting flags, so later polls have something
  // to compare with.
  PollKeys(s.ts);
  s.ts.status.keyStateSuppressed = true;
  s.ts.status.clockSuppressed = true;
  s.machine->keyboard().toggle(0x40 | 0x10);
  s.machine->bus().write16(0xB8000 + (24 * 80 + 55) * 2, 0x0758);  // an "X" where CAPS would go
  PollKeys(s.ts);
  EXPECT_TRUE(s.ts.status.scrollLockOn);
  s.ts.status.keyStateSuppressed = false;
  PollKeys(s.ts);
  EXPECT_EQ(s.cellAt(24, 55) & 0xFF, 'X');  // no change of flags, no repaint
}

TEST(StatusLine, ClockRepaintedOnlyWhenTheSecondChanged) {
  Started s(Started::config("vga"));
  PollKeys(s.ts);
  EXPECT_EQ(s.textAt(1, 1, 10), "01:30:00pm");
  // The planted character is lost as soon as the clock is painted, so it tells whether a poll
  // repainted.
  s.machine->bus().write8(0xB8000 + (1 * 80 + 1) * 2, '#');
  TimeText(s.ts);  // another caller reads the time in the same second
  PollKeys(s.ts);
  EXPECT_EQ(s.textAt(1, 1, 1), "#");
  s.machine->clock().wait(1000 * pc::kNsPerMs);
  PollKeys(s.ts);
  EXPECT_EQ(s.textAt(1, 1, 10), "01:30:01pm");
}

TEST(Sounds, BeepBuzzAndChirpInTheToneLog) {
  Started s(Started::config("vga"));
  Beep(s.ts);
  Buzz(s.ts);
  Chirp(s.ts);
  const auto& log = s.machine->speaker().log();
  // Three calls make four entries because Chirp plays two tones, the second starting exactly when
  // the first's 40 ms end.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].hz, 1044u);
  EXPECT_EQ(log[0].durationNs, 150 * pc::kNsPerMs);
  EXPECT_EQ(log[1].hz, 50u);
  EXPECT_EQ(log[1].durationNs, 1200 * pc::kNsPerMs);
  EXPECT_EQ(log[2].hz, 3550u);
  EXPECT_EQ(log[3].hz, 2850u);
  EXPECT_EQ(log[3].durationNs, 40 * pc::kNsPerMs);
  EXPECT_EQ(log[3].startNs, log[2].startNs + 40 * pc::kNsPerMs);
}

}  // namespace
}  // namespace lumi::textscreen
