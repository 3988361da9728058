// Sounds and status line: see status.h.
#include "textscreen/status.h"

#include <string>

#include "pc/machine/machine.h"
#include "textscreen/datetime.h"
#include "textscreen/detect.h"
#include "textscreen/keyboard.h"
#include "textscreen/screen.h"
#include "textscreen/services.h"
#include "textscreen/utilities.h"

namespace lumi::textscreen {

namespace {

// 11 blanks, left arrow, "^", "!", right arrow, " CAPS Ins Num Scr ".
const std::string kTemplate = std::string(11, ' ') + "\x1B^!\x1A CAPS Ins Num Scr ";

// Flag bits of the BIOS keyboard flags byte.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
// The four bits above are set only while their key is held; this one and the higher ones are
// toggles that stay on until the key is pressed again.
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;

void tone(TextServices& ts, uint32_t hz, uint32_t ms) {
  pc::Console& con = ts.pc.console();
  con.sound(hz);
  con.delay(ms);
  con.noSound();
}

// count may be at most 80, the size of the local buffer. Each cell goes out low byte first, which
// puts the character before its attribute.
void copyCells(TextServices& ts, const uint16_t* cells, size_t count, uint16_t offset) {
  uint8_t bytes[80 * 2];
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(cells[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(cells[i] >> 8);
  }
  SnowFreeCopy(ts, bytes, (uint32_t{ts.screen.videoSegment} << 4) + offset,
               static_cast<uint16_t>(count * 2));
}

}  // namespace

void Beep(TextServices& ts) { tone(ts, 1044, 150); }
void Buzz(TextServices& ts) { tone(ts, 50, 1200); }
void Chirp(TextServices& ts) {
  pc::Console& con = ts.pc.console();
  con.sound(3550);
  con.delay(40);
  con.sound(2850);
  con.delay(40);
  con.noSound();
}

// statusCells has three parts: 0..9 for the clock in a, 10 the erasing blank in b, 11..32 the key
// labels in c. Row 1, column 1 gives the offset (80 + 1) * 2 = 162.
void SetupStatus(TextServices& ts, int clockRow, int clockCol, int keysRow, int keysCol,
                 uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  StatusUnit& s = ts.status;
  s.clockOffset = static_cast<uint16_t>((clockRow * 80 + clockCol) * 2);
  s.keysOffset = static_cast<uint16_t>((keysRow * 80 + keysCol) * 2);
  FillWords(s.statusCells.data(), 10, a);
  FillWords(s.statusCells.data() + 10, 1, b);
  FillWords(s.statusCells.data() + 11, 22, c);
  // Attribute 0 keeps the colours just filled in, so the fills must come first.
  TextToCells(kTemplate, s.statusCells.data(), 0);
  FillWords(s.blankLine.data(), s.blankLine.size(), d);
}

void RefreshStatusColours(TextServices& ts) {
  SetupStatus(ts, 1, 1, 24, 50, Cell(ts, kTopHighlight), Cell(ts, kCentreHighlight),
              Cell(ts, kTopHighlight), Cell(ts, kInputField));
}

// Needs the colour scheme that InitScreen sets up, so it has to start after the screen unit.
void InitStatus(TextServices& ts) {
  RefreshStatusColours(ts);
  SetIdleHandler(ts, [&ts] { PaintStatus(ts); });
}

void PaintStatus(TextServices& ts) {
  StatusUnit& s = ts.status;
  const uint8_t k = ts.pc.bus().bda8(pc::bda::kKbdFlags);
  s.insertOn = (k & kInsert) != 0;
  s.scrollLockOn = (k & kScrollLock) != 0;
  // The indicators are redrawn only when the flags change; lastFlags starts at 255, so the first
  // pass draws for any other value.
  if (!s.keyStateSuppressed && k != s.lastFlags) {
    std::array<uint16_t, 30> line;
    // Starting from blanks erases the labels of keys that are no longer active.
    line.fill(s.statusCells[10]);
    auto place = [&](int to, int from, int n) {
      for (int i = 0; i < n; ++i) line[static_cast<size_t>(to + i)] = s.statusCells[static_cast<size_t>(from + i)];
    };
    if (k & kLeftShift) place(0, 11, 1);
    if (k & kCtrl) place(1, 12, 1);
    if (k & kAlt) place(2, 13, 1);
    if (k & kRightShift) place(3, 14, 1);
    // Template cells 15..20 hold " CAPS "; cell 20 also serves as the leading blank of " Ins ".
    if (k & kCapsLock) place(5, 15, 6);
    if (s.insertOn) place(12, 20, 5);
    if (k & kNumLock) place(18, 24, 5);
    if (s.scrollLockOn) place(24, 28, 5);
    copyCells(ts, line.data(), 29, s.keysOffset);
  }
  s.lastFlags = k;
  const std::string time = TimeText(ts);
  if (!s.clockSuppressed && ts.dates.secondChanged) {
    // Works on a copy so that the template stays blank. A time text shorter than ten characters is
    // followed by blanks; it must not be longer than the array.
    std::array<uint16_t, 10> cells;
    std::copy(s.statusCells.begin(), s.statusCells.begin() + 10, cells.begin());
    TextToCells(time, cells.data(), 0);
    copyCells(ts, cells.data(), 10, s.clockOffset);
  }
}

}  // namespace lumi::textscreen
