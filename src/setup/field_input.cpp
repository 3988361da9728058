// Field editors: see field_input.h. A text is edited in its padded form, exactly maxLen
// characters long, so a deletion appends a blank and an insertion drops the last one.
#include "setup/field_input.h"

#include <algorithm>
#include <array>

#include "setup/editor.h"

namespace lumi::setup {

namespace {

using namespace textscreen;

// Ctrl-key codes the text editor reacts to beyond the named keys.
constexpr uint8_t kCtrlL = 12;
constexpr uint8_t kCtrlU = 21;
constexpr uint8_t kCtrlY = 25;

// Keeps a field on its row: the column within the screen, the width at least one cell
// and not beyond the right edge.
void fitField(int& row, int& col, int& width) {
  // The order matters: col is clamped first, so 80 - col is at least 1 and the last clamp has a
  // valid range. A field of 12 cells at column 79 comes out 1 cell wide.
  row = std::clamp(row, 0, 24);
  col = std::clamp(col, 0, 79);
  width = std::clamp(width, 1, 80 - col);
}

// Copies count cells into video memory from (row, col). Each cell is split into two bytes,
// character first and attribute second. The buffer holds one row of 80 cells, so callers pass a
// count that fitField has already bounded.
void putCells(SetupEditor& e, int row, int col, const uint16_t* cells, int count) {
  std::array<uint8_t, 160> bytes{};
  for (int i = 0; i < count; ++i) {
    bytes[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(cells[i]);
    bytes[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(cells[i] >> 8);
  }
  // The linear address is segment times 16 plus the cell's offset, two bytes a cell: row 3, column
  // 26 gives (3 * 80 + 26) * 2 = 532.
  const uint32_t at = (uint32_t{e.ts.screen.videoSegment} << 4) + static_cast<uint32_t>((row * 80 + col) * 2);
  SnowFreeCopy(e.ts, bytes.data(), at, static_cast<uint16_t>(count * 2));
}

// Run once before an edit: showText overwrites only the cells its text covers, so a text shorter
// than the field relies on this fill for the rest.
void clearLine(SetupEditor& e) {
  FillWords(e.input.line.data(), e.input.line.size(), Cell(e.ts, kInputField));
}

// Characters first .. first + width - 1 of text into the line, then onto the screen.
void showText(SetupEditor& e, int row, int col, int width, const std::string& text, int first) {
  // The minimum keeps substr from throwing when first lies beyond the text.
  const size_t from = std::min(static_cast<size_t>(first), text.size());
  TextToCells(text.substr(from, static_cast<size_t>(width)), e.input.line.data(), 0);
  putCells(e, row, col, e.input.line.data(), width);
}

// Refills the field on each call, since a shorter number must not leave old digits to its left.
void showNumber(SetupEditor& e, int row, int col, int digits, const std::string& text) {
  FillWords(e.input.line.data(), static_cast<size_t>(digits), Cell(e.ts, kInputField));
  // shown is never longer than digits, so the offset below cannot go negative: "120" in 4 cells
  // starts at cell 1.
  const std::string shown = numberInField(text, digits);
  TextToCells(shown, e.input.line.data() + (digits - static_cast<int>(shown.size())), 0);
  putCells(e, row, col, e.input.line.data(), digits);
}

// The number a text spells: an optional minus and decimal digits; nothing gives 0.
int16_t numberOf(const std::string& text) {
  // Reading stops at the first character that is no digit, so a lone "-" left by Backspace gives
  // 0.
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  int32_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The cap at 32768 keeps v from overflowing however long the text is, and is still large
    // enough for -32768. Thus "40000" ends as 32767 and "-40000" as -32768.
    v = std::min<int32_t>(v * 10 + (text[i] - '0'), 32768);
  }
  if (negative) v = -v;
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Puts the cursor just after the last character that is not a blank, or at 0 in a blank field; the
// padding does not count as text.
void endOfText(const std::string& text, int& cursor) {
  cursor = static_cast<int>(text.size());
  while (cursor > 0 && text[static_cast<size_t>(cursor - 1)] == ' ') --cursor;
}

// One key that is not an exit key, on the padded text. Returns whether the shown
// characters changed.
bool textKey(SetupEditor& e, uint8_t k, std::string& text, int& cursor, bool upper) {
  // Every branch keeps text at this length; the cursor runs from 0 to maxLen inclusive, where
  // maxLen stands behind the last character and has none under it.
  const int maxLen = static_cast<int>(text.size());
  const auto at = [&](int i) -> char& { return text[static_cast<size_t>(i)]; };
  switch (k) {
    case key::kHome:
      cursor = 0;
      return false;
    case key::kEnd:
      endOfText(text, cursor);
      return false;
    case key::kLeft:
      if (cursor == 0) Beep(e.ts);
      else --cursor;
      return false;
    case key::kRight:
      if (cursor == maxLen) Beep(e.ts);
      else ++cursor;
      return false;
    case key::kCtrlLeft:
      while (cursor > 0 && at(cursor - 1) == ' ') --cursor;
      while (cursor > 0 && at(cursor - 1) != ' ') --cursor;
      return false;
    case key::kCtrlRight:
      // Moves to the start of the next word. When only padding follows, the cursor falls back to
      // the end of the text: in "ab cd   " it goes from 3 to 5, not to 8.
      if (cursor >= maxLen) return false;
      while (cursor < maxLen && at(cursor) != ' ') ++cursor;
      while (cursor < maxLen && at(cursor) == ' ') ++cursor;
      if (cursor == maxLen) endOfText(text, cursor);
      return false;
    case key::kBackspace:
      if (cursor == 0) {
        Beep(e.ts);
        return false;
      }
      --cursor;
      text.erase(static_cast<size_t>(cursor), 1);
      text.push_back(' ');
      return true;
    case key::kDel:
      if (cursor == maxLen) {
        Beep(e.ts);
        return false;
      }
      text.erase(static_cast<size_t>(cursor), 1);
      text.push_back(' ');
      return true;
    case kCtrlY:
      // Blanks everything from the cursor on; the length stays, as the padding must.
      std::fill(text.begin() + cursor, text.end(), ' ');
      return true;
    case kCtrlU:
    case kCtrlL: {
      // Ctrl-L would bring lower case into a field that holds capitals, so it is refused there. At
      // maxLen there is no character to change.
      if (cursor == maxLen || (k == kCtrlL && upper)) {
        Beep(e.ts);
        return false;
      }
      const char old = at(cursor);
      at(cursor) = k == kCtrlU ? static_cast<char>(old >= 'a' && old <= 'z' ? old - 32 : old)
                               : LoCase(old);
      ++cursor;
      // The cursor has already moved on, so the changed character is the one before it; an
      // unchanged one needs no redraw.
      return at(cursor - 1) != old;
    }
    default:
      break;
  }
  if (k < 32 || k > 126 || cursor == maxLen) {
    Beep(e.ts);
    return false;
  }
  if (e.ts.status.insertOn) {
    // A full field pushes its last character out, unless Scroll Lock forbids it.
    if (text.back() != ' ' && e.ts.status.scrollLockOn) {
      Beep(e.ts);
      return false;
    }
    // Dropping the last character before inserting keeps the length: "abcd" with X typed at 1
    // becomes "aXbc". The cursor is below maxLen here, so it is still a valid place after the
    // drop.
    text.pop_back();
    text.insert(text.begin() + cursor, static_cast<char>(k));
  } else {
    at(cursor) = static_cast<char>(k);
  }
  ++cursor;
  return true;
}

}  // namespace

void InitFieldInput(SetupEditor& e) {
  // The edit loops leave only on a key in this set, so it must be filled before the first edit.
  e.input.exitKeys.reset();
  e.input.exitKeys.set(key::kTab);
  e.input.exitKeys.set(key::kEnter);
  e.input.exitKeys.set(key::kEsc);
}

void editText(SetupEditor& e, int row, int col, int maxLen, int width, std::string& text,
              char mode) {
  fitField(row, col, width);
  maxLen = std::clamp(maxLen, 0, static_cast<int>(kMaxCounted));
  const bool upper = mode == 'U' || mode == 'u';
  // Trimmed first so that the cursor starts behind the last real character, then padded to the
  // fixed length textKey expects.
  TrimRight(text);
  if (static_cast<int>(text.size()) > maxLen) text.resize(static_cast<size_t>(maxLen));
  int cursor = static_cast<int>(text.size());
  PadRight(text, static_cast<uint8_t>(maxLen));
  int first = 0;
  clearLine(e);
  bool redraw = true;
  for (;;) {
    // Scrolls just far enough to keep the cursor visible. With maxLen 63 and width 39, cursor 39
    // gives first = 1 and cursor 63 gives first = 24. A text that fits its field never scrolls.
    if (maxLen > width) {
      if (cursor < first) {
        first = cursor;
        redraw = true;
      } else if (cursor - first + 1 > width) {
        // At the very end the cursor stands one cell right of the field.
        first = cursor == maxLen ? cursor - width : cursor - width + 1;
        redraw = true;
      }
    }
    if (redraw) showText(e, row, col, width, text, first);
    redraw = false;
    GotoRC(e.ts, row, col + cursor - first);
    WaitKey(e.ts);
    uint8_t k = e.ts.keys.lastKey;
    if (upper && k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
    // Esc ends the edit like Tab and Enter: the typed text stays in the caller's variable, and
    // nothing restores the old one.
    if (e.input.exitKeys.test(k)) break;
    redraw = textKey(e, k, text, cursor, upper);
  }
  // A scrolled field is shown from its first character again once the edit is over.
  if (maxLen > width) showText(e, row, col, width, text, 0);
  TrimRight(text);
  GotoRC(e.ts, row, col);
}

void editChar(SetupEditor& e, int row, int col, char& ch) {
  std::string text(1, ch);
  editText(e, row, col, 1, 1, text, 'U');
  // The edit trims its result, so a blank comes back as an empty string.
  ch = text.empty() ? ' ' : text[0];
}

void editNumber(SetupEditor& e, int row, int col, int digits, int16_t& value) {
  fitField(row, col, digits);
  std::string text = std::to_string(value);
  clearLine(e);
  // The cursor rests one cell right of the field throughout; digits are added and removed only at
  // the right end.
  GotoRC(e.ts, row, col + digits);
  bool redraw = true;
  for (;;) {
    if (redraw) showNumber(e, row, col, digits, text);
    redraw = false;
    WaitKey(e.ts);
    const uint8_t k = e.ts.keys.lastKey;
    if (e.input.exitKeys.test(k)) break;
    switch (k) {
      case key::kHome:
      case key::kEnd:
      case key::kLeft:
      case key::kRight:
      case key::kCtrlLeft:
      case key::kCtrlRight:
        // Cursor keys have no use here and are swallowed without a beep.
        break;
      case key::kBackspace:
      case key::kDel:
      case kCtrlY:
        if (text.empty()) {
          Beep(e.ts);
        } else {
          if (k == kCtrlY) text.clear();
          else text.pop_back();
          redraw = true;
        }
        break;
      default:
        // A minus sign cannot be typed; it can only come from the starting value.
        if (k < '0' || k > '9') {
          Beep(e.ts);
          break;
        }
        // A lone 0 is replaced rather than extended, so 0 followed by 5 gives "5".
        if (text == "0") {
          text.clear();
          redraw = true;
        }
        // The field's width bounds the text, a minus sign included.
        if (static_cast<int>(text.size()) >= digits) {
          Beep(e.ts);
        } else {
          text.push_back(static_cast<char>(k));
          redraw = true;
        }
        break;
    }
  }
  value = numberOf(text);
  // Shows the value as stored, so an emptied field turns into 0 on screen.
  showNumber(e, row, col, digits, std::to_string(value));
  GotoRC(e.ts, row, col);
}

void paintField(SetupEditor& e, int row, int col, int width) {
  fitField(row, col, width);
  putCells(e, row, col, e.ts.status.blankLine.data(), width);
}

void showField(SetupEditor& e, int row, int col, const std::string& text, int width) {
  fitField(row, col, width);
  // A buffer of its own leaves the editors' shared line untouched.
  std::array<uint16_t, 80> cells{};
  FillWords(cells.data(), static_cast<size_t>(width), Cell(e.ts, kInputField));
  TextToCells(text.substr(0, static_cast<size_t>(width)), cells.data(), 0);
  putCells(e, row, col, cells.data(), width);
}

std::string numberInField(const std::string& text, int digits) {
  // A negative width counts as 0. "12345" in 4 cells gives "2345".
  const size_t n = static_cast<size_t>(std::max(digits, 0));
  return text.size() > n ? text.substr(text.size() - n) : text;
}

}  // namespace lumi::setup
