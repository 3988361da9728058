// Screen unit: see screen.h.
#include "textscreen/screen.h"

#include "pc/machine/machine.h"
#include "textscreen/services.h"

namespace lumi::textscreen {

namespace {

constexpr std::array<uint16_t, 3> kMonoCursors = {0x090C, 0x2000, 0x0B0C};
constexpr std::array<uint16_t, 3> kColourCursors = {0x0607, 0x2000, 0x0607};

// which must stay within 0..2, as it indexes cursorShapes directly.
void setCursorShape(TextServices& ts, int which) {
  const uint16_t shape = ts.screen.cursorShapes[static_cast<size_t>(which)];
  ts.pc.video().setCursorShape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape));
}

}  // namespace

ColourTable DefaultColours(bool mono) {
  if (mono) return {{{7, 0}, {7, 0}, {15, 0}, {7, 0}, {15, 0}, {9, 0}, {0, 0}}};
  return {{{7, 0}, {11, 1}, {15, 1}, {14, 4}, {15, 4}, {15, 0}, {7, 7}}};
}

void InitScreen(TextServices& ts) {
  // The exit procedure keeps a reference, so ts must live until it has run.
  ts.pc.addExitProc([&ts] {
    SetBorder(ts, 0);
    SetCursorNormal(ts);
  });
  DetectAdapters(ts);
  const bool mono = ts.pc.console().startMode() == 7;
  ts.screen.videoSegment = mono ? 0xB000 : 0xB800;
  ts.screen.colours = DefaultColours(mono);
  ts.screen.cursorShapes = mono ? kMonoCursors : kColourCursors;
  // Comes last, because cursorShapes holds zeros until the line above fills it.
  SetCursorWork(ts);
}

void GotoRC(TextServices& ts, int row, int col) { ts.pc.console().gotoXY(col + 1, row + 1); }

void SetColour(TextServices& ts, uint8_t entry) { ts.pc.console().setAttr(Attr(ts, entry)); }

// Entry numbers wrap at 7. In the colour scheme kCentreNormal is {14, 4}, giving 14 + 16 * 4 = 78
// = 0x4E.
uint8_t Attr(const TextServices& ts, uint8_t entry) {
  const ColourPair& c = ts.screen.colours[entry % 7];
  return static_cast<uint8_t>(c.foreground + 16 * c.background);
}

uint16_t Cell(const TextServices& ts, uint8_t entry) {
  return static_cast<uint16_t>(Attr(ts, entry) << 8 | ' ');
}

void SetBorder(TextServices& ts, uint8_t entry) {
  // The border takes the entry's background colour; subsystems without a case below keep the
  // border they have.
  const uint8_t colour = ts.screen.colours[entry % 7].background;
  switch (ts.screen.pair.primary.subsystem) {
    case subsystem::kCga:
      ts.pc.video().setCgaBackground(colour);
      break;
    case subsystem::kMcga:
    case subsystem::kVga:
      ts.pc.video().setOverscan(colour);
      break;
    default:
      break;
  }
}

void SetCursorWork(TextServices& ts) { setCursorShape(ts, 0); }
void SetCursorHidden(TextServices& ts) { setCursorShape(ts, 1); }
void SetCursorNormal(TextServices& ts) { setCursorShape(ts, 2); }

void CenterText(TextServices& ts, int row, const std::string& text) {
  // Ten characters start at column 34 and end at 43. The column stays at 0 or above for up to 79
  // characters.
  GotoRC(ts, row, 39 - static_cast<int>(text.size()) / 2);
  ts.pc.console().write(text);
}

}  // namespace lumi::textscreen
