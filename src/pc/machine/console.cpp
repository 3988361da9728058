// Text console: see console.h.
#include "pc/machine/console.h"

#include <string>

namespace lumi::pc {

// Draws text straight into video memory inside a window, tracking its own cursor in 0-based screen
// coordinates. init sets the window from the current mode and takes over the BIOS cursor; after
// that the cursor here leads, and placeCursor passes it on to the BIOS. Text base and column count
// are read afresh from the BIOS data area for each cell, whereas the window bounds stay as last
// set.
Console::Console(Bus& bus, VideoBios& video, Speaker& speaker)
    : bus_(bus), video_(video), speaker_(speaker) {}

void Console::init() {
  startMode_ = static_cast<uint8_t>(bus_.bda8(bda::kVideoMode) & 0x7F);
  attr_ = 7;
  left_ = 0;
  top_ = 0;
  right_ = columns() - 1;
  bottom_ = screenRows() - 1;
  // Needs the window bounds set above, since a cursor outside them is moved to the top left.
  syncCursorFromBios();
}

uint32_t Console::textBase() {
  const uint8_t mode = static_cast<uint8_t>(bus_.bda8(bda::kVideoMode) & 0x7F);
  const uint32_t segment = mode == 7 ? 0xB000 : 0xB800;
  return (segment << 4) + bus_.bda16(bda::kPageStart);
}

uint16_t Console::columns() {
  const uint16_t cols = bus_.bda16(bda::kColumns);
  return cols >= 40 && cols <= 132 ? cols : 80;
}

int Console::screenRows() {
  // The BIOS keeps the number of the last row, so 24 means 25 rows; a 0 gives 1, which falls back
  // to 25.
  const int rows = bus_.bda8(bda::kRows) + 1;
  return rows >= 25 && rows <= 50 ? rows : 25;
}

void Console::syncCursorFromBios() {
  const uint16_t pos = bus_.bda16(bda::kCursorPos);
  row_ = pos >> 8;
  col_ = pos & 0xFF;
  if (row_ < top_ || row_ > bottom_ || col_ < left_ || col_ > right_) {
    row_ = top_;
    col_ = left_;
  }
}

void Console::placeCursor() {
  video_.setCursorPos(0, static_cast<uint8_t>(row_), static_cast<uint8_t>(col_));
}

void Console::window(int x1, int y1, int x2, int y2) {
  const int cols = columns();
  const int rows = screenRows();
  if (x1 < 1 || y1 < 1 || x2 > cols || y2 > rows || x1 > x2 || y1 > y2) return;
  left_ = x1 - 1;
  top_ = y1 - 1;
  right_ = x2 - 1;
  bottom_ = y2 - 1;
  col_ = left_;
  row_ = top_;
  placeCursor();
}

void Console::gotoXY(int x, int y) {
  const int col = left_ + x - 1;
  const int row = top_ + y - 1;
  if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
  col_ = col;
  row_ = row;
  placeCursor();
}

int Console::whereX() { return col_ - left_ + 1; }
int Console::whereY() { return row_ - top_ + 1; }

void Console::putCell(int col, int row, uint8_t ch, uint8_t attr) {
  // Two bytes per cell, character then attribute: row 2, column 5 of 80 columns lies (160 + 5) * 2
  // = 330 bytes in.
  const uint32_t at = textBase() + static_cast<uint32_t>((row * columns() + col) * 2);
  bus_.write8(at, ch);
  bus_.write8(at + 1, attr);
}

void Console::clrScr() {
  for (int r = top_; r <= bottom_; ++r) {
    for (int c = left_; c <= right_; ++c) putCell(c, r, ' ', attr_);
  }
  col_ = left_;
  row_ = top_;
  placeCursor();
}

void Console::clrEol() {
  for (int c = col_; c <= right_; ++c) putCell(c, row_, ' ', attr_);
}

void Console::scrollUp() {
  const uint32_t base = textBase();
  const uint32_t stride = columns() * 2u;
  const uint32_t width = static_cast<uint32_t>(right_ - left_ + 1) * 2;
  // Rows are copied from the top down, so each is read before it is overwritten. A one-row window
  // skips the loop and is only blanked.
  for (int r = top_; r < bottom_; ++r) {
    const uint32_t dst = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(left_) * 2;
    for (uint32_t i = 0; i < width; ++i) bus_.write8(dst + i, bus_.read8(dst + stride + i));
  }
  for (int c = left_; c <= right_; ++c) putCell(c, bottom_, ' ', attr_);
}

void Console::lineFeed() {
  if (row_ < bottom_) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Console::write(std::string_view text) {
  for (const char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 7:  // bell: the BIOS beeps
        speaker_.on(896);
        bus_.clock().wait(200 * kNsPerMs);
        speaker_.off();
        break;
      case 8:
        if (col_ > left_) --col_;
        break;
      case 10:
        lineFeed();
        break;
      case 13:
        col_ = left_;
        break;
      default:
        putCell(col_, row_, ch, attr_);
        // Wraps as soon as the last column is filled, so a character in the bottom right cell
        // scrolls the window at once.
        if (++col_ > right_) {
          col_ = left_;
          lineFeed();
        }
        break;
    }
  }
  placeCursor();
}

void Console::writeLn(std::string_view text) {
  write(text);
  write("\r\n");
}

void Console::writeNumber(int64_t value, int width) {
  std::string s = std::to_string(value);
  // Pads only: -5 in width 4 gets two leading spaces, and a longer number is written whole.
  if (width > 0 && static_cast<int>(s.size()) < width) {
    s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  }
  write(s);
}

// Widened before multiplying, because 32 bits of nanoseconds hold only about 4.29 seconds.
void Console::delay(uint32_t ms) { bus_.clock().wait(uint64_t{ms} * kNsPerMs); }
void Console::sound(uint32_t hz) { speaker_.on(hz); }
void Console::noSound() { speaker_.off(); }

}  // namespace lumi::pc
