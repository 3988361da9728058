// The field editors driven by scripted keys: every key of the text editor, scrolling of
// long fields, insert and overwrite with Scroll Lock, the one-character field and the
// number field, with what the screen shows and where the cursor stands.
#include "setup/field_input.h"

#include <gtest/gtest.h>

#include "setup_fixture.h"

namespace lumi::setup {
namespace {

using testing::RunResult;
using testing::SetupTest;

// Where the text editor's fields stand unless a test gives its own place. A finished edit is
// expected to leave the cursor back on this cell.
constexpr int kRow = 5;
constexpr int kCol = 10;
// The character is in the low byte and the attribute in the high one, so a single 16-bit write
// sets a whole cell.
constexpr uint16_t kSentinel = 0x0758;  // "X" in grey on black

// What text() hands back: the edited variable, the screen and beeps of the run, and the ending
// key.
struct TextRun {
  std::string text;  // the variable after the edit
  RunResult run;     // exit code 3 when the keys ran out mid-edit
  uint8_t lastKey;   // the key that ended the edit
};

class FieldInputTest : public SetupTest {
 protected:
  // Runs editText on a variable that starts as initial. maxLen is how many characters the variable
  // may hold and width how many cells show them, so a width below maxLen makes a field that
  // scrolls.
  TextRun text(const std::string& initial, int maxLen, int width, char mode, const std::string& keys,
               int row = kRow, int col = kCol) {
    // The callback edits t.text in place and sets t.lastKey, so t has to exist before the run
    // whose result then goes into t.run.
    TextRun t{initial, {}, 0};
    t.run = runEditor(keys, [&](SetupEditor& e) {
      editText(e, row, col, maxLen, width, t.text, mode);
      t.lastKey = e.ts.keys.lastKey;
    });
    return t;
  }
  // Marks the cells either side of a field, to show that nothing is drawn beyond it.
  static void fence(SetupEditor& e, int row, int col, int width) {
    // The segment times 16 is the linear address of the screen, and a row is 80 cells of 2 bytes.
    // With segment 0xB800, row 5 starts at 0xB8000 + 800 = 0xB8320.
    const uint32_t base = (uint32_t{e.ts.screen.videoSegment} << 4) + static_cast<uint32_t>(row * 160);
    // Needs col of at least 1 and col + width of at most 79, or a mark would land on a
    // neighbouring row.
    e.pc.bus().write16(base + static_cast<uint32_t>((col - 1) * 2), kSentinel);
    e.pc.bus().write16(base + static_cast<uint32_t>((col + width) * 2), kSentinel);
  }
  // Takes the same row, col and width as the fence() call. That call must come before the drawing:
  // marks set afterwards would cover up whatever the field had spilled.
  static void expectFence(const RunResult& r, int row, int col, int width) {
    EXPECT_EQ(r.screen.cells[static_cast<size_t>(row * 80 + col - 1)], kSentinel);
    EXPECT_EQ(r.screen.cells[static_cast<size_t>(row * 80 + col + width)], kSentinel);
  }
};

// The cursor starts behind the text, so typed characters append until a key moves it. Trailing
// blanks don't count as text: "abc" with three blanks after it comes back as "xbc".
TEST_F(FieldInputTest, KeysOfTheTextEditor) {
  struct Case {
    const char* initial;  // the variable before
    int maxLen;           // field length (shown whole)
    char mode;            // "U" upper-cases
    const char* keys;     // typed
    const char* result;   // the variable after
    int beeps;            // refused keys
  };
  // Traced for "abc" in a field of 4: Left and Ctrl-S go from 3 to 1, "X" replaces "b", Ctrl-D
  // steps to 3 and "Y" fills the last place. The cursor is then at 4, so the second Ctrl-D and
  // Right are both refused: 2 beeps. With Insert on and the field full, Scroll Lock decides
  // whether "x" pushes "E" out or is refused.
  const Case cases[] = {
      {"ab", 10, 'l', "\"cd\" Enter", "abcd", 0},
      {"ab", 10, 'l', "Home End \"c\" Enter", "abc", 0},
      {"", 10, 'l', "Right Right End \"q\" Enter", "q", 0},  // End on blanks goes to 0
      {"ab cd", 10, 'l', "Home Ctrl-Right \"X\" Enter", "ab Xd", 0},
      {"ab cd", 10, 'l', "Home Ctrl-Right Ctrl-Right Ctrl-Right \"!\" Enter", "ab cd!", 0},
      {"ab cd", 10, 'l', "Ctrl-F Ctrl-F \"!\" Enter", "ab cd!", 0},
      {"ab cd", 10, 'l', "Ctrl-Left \"X\" Enter", "ab Xd", 0},
      {"ab cd", 10, 'l', "Ctrl-Left Ctrl-A \"X\" Enter", "Xb cd", 0},
      {"abc", 4, 'l', "Left Ctrl-S \"X\" Ctrl-D \"Y\" Ctrl-D Right Enter", "aXcY", 2},
      {"", 10, 'l', "Left Enter", "", 1},
      {"abc", 3, 'l', "Right \"d\" Del Enter", "abc", 3},
      {"abc", 10, 'l', "Backspace Enter", "ab", 0},
      {"abc", 10, 'l', "Home Backspace Del Enter", "bc", 1},
      {"abcdef", 10, 'l', "Home Right Right Ctrl-Y Enter", "ab", 0},
      {"abc", 10, 'l', "Home Ctrl-U Ctrl-U Enter", "ABc", 0},
      {"abc", 3, 'l', "Ctrl-U Enter", "abc", 1},
      {"ABC", 10, 'l', "Home Ctrl-L Enter", "aBC", 0},
      {"ABC", 10, 'U', "Home Ctrl-L Enter", "ABC", 1},
      {"", 10, 'U', "\"abc\" Enter", "ABC", 0},
      {"", 10, 'u', "\"x\" Enter", "X", 0},
      {"abc", 10, 'l', "Up Down PgUp PgDn F1 Alt-X Ctrl-B Enter", "abc", 7},
      {"abc   ", 10, 'l', "Home \"x\" Enter", "xbc", 0},      // overwrite
      {"abc", 10, 'l', "Insert wait:10 Home \"x\" Enter", "xabc", 0},
      {"ABCDE", 5, 'l', "Insert wait:10 Home \"x\" Enter", "xABCD", 0},
      {"ABCDE", 5, 'l', "Insert ScrollLock wait:10 Home \"x\" Enter", "ABCDE", 1},
      {"ABCD", 5, 'l', "Insert ScrollLock wait:10 Home \"x\" Enter", "xABCD", 0},
      {"ab", 10, 'l', "\"c\" Tab", "abc", 0},
      {"ab", 10, 'l', "\"c\" Esc", "abc", 0},
      {"a very long text", 5, 'l', "Enter", "a ver", 0},
  };
  for (const Case& c : cases) {
    // Length and width are the same here, so nothing scrolls and the result can be read straight
    // off the screen.
    const TextRun t = text(c.initial, c.maxLen, c.maxLen, c.mode, c.keys);
    SCOPED_TRACE(std::string(c.initial) + " / " + c.keys);
    EXPECT_EQ(t.run.code, 0);
    EXPECT_EQ(t.text, c.result);
    EXPECT_EQ(t.run.beeps(), c.beeps);
    EXPECT_EQ(t.run.screen.text(kRow, kCol, static_cast<int>(std::string(c.result).size())), c.result);
    EXPECT_EQ(t.run.screen.cursorRow, kRow);
    EXPECT_EQ(t.run.screen.cursorCol, kCol);
  }
  EXPECT_EQ(text("a", 5, 5, 'l', "Tab").lastKey, textscreen::key::kTab);
  EXPECT_EQ(text("a", 5, 5, 'l', "Esc").lastKey, textscreen::key::kEsc);
  // Plus ends the edit too, and is reported as Enter.
  EXPECT_EQ(text("a", 5, 5, 'l', "Plus").lastKey, textscreen::key::kEnter);
}

TEST_F(FieldInputTest, FieldIsDrawnInTheInputColoursStraightIntoVideoMemory) {
  TextRun t{"abc", {}, 0};
  // Calls runEditor directly rather than text(), because the colours and the fence must be in
  // place before editText draws.
  t.run = runEditor("Enter", [&](SetupEditor& e) {
    // Foreground 14 on background 1 gives the attribute 1 * 16 + 14 = 0x1E expected below.
    e.ts.screen.colours[textscreen::kInputField] = {14, 1};
    fence(e, kRow, kCol, 8);
    editText(e, kRow, kCol, 8, 8, t.text, 'l');
  });
  EXPECT_EQ(t.run.screen.text(kRow, kCol, 8), "abc     ");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.run.screen.attr(kRow, kCol + i), 0x1E);
  expectFence(t.run, kRow, kCol, 8);
}

// The directory mask's field: 63 characters in 12 cells.
constexpr int kMaskRow = 11;
// 67 + 12 = 79, so the cell right of the field is the last column of the screen.
constexpr int kMaskCol = 67;

// After 20 characters the cursor is at index 20 and the 12 cells show indexes 9 to 20: "J" to "T",
// then the blank under the cursor.
TEST_F(FieldInputTest, LongFieldScrollsToKeepTheCursorInView) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  // The keys run out while the editor waits, so the screen is seen mid-edit.
  TextRun t = text("", 63, 12, 'l', "\"" + twenty + "\"", kMaskRow, kMaskCol);
  EXPECT_EQ(t.run.code, 3);
  EXPECT_EQ(t.run.screen.text(kMaskRow, kMaskCol, 12), "JKLMNOPQRST ");
  EXPECT_EQ(t.run.screen.cursorCol, kMaskCol + 11);  // the field's last cell

  t = text("", 63, 12, 'l', "\"" + twenty + "\" Home", kMaskRow, kMaskCol);
  EXPECT_EQ(t.run.screen.text(kMaskRow, kMaskCol, 12), "ABCDEFGHIJKL");
  EXPECT_EQ(t.run.screen.cursorCol, kMaskCol);

  // Moving left inside the view doesn't scroll it: the cursor goes to index 18, which is cell 18 -
  // 9 = 9.
  t = text("", 63, 12, 'l', "\"" + twenty + "\" End Left Left", kMaskRow, kMaskCol);
  EXPECT_EQ(t.run.screen.text(kMaskRow, kMaskCol, 12), "JKLMNOPQRST ");
  EXPECT_EQ(t.run.screen.cursorCol, kMaskCol + 9);

  // Ending the edit scrolls the field back to its start, while the variable keeps all 20
  // characters.
  t = text("", 63, 12, 'l', "\"" + twenty + "\" Enter", kMaskRow, kMaskCol);
  EXPECT_EQ(t.run.code, 0);
  EXPECT_EQ(t.text, twenty);
  EXPECT_EQ(t.run.screen.text(kMaskRow, kMaskCol, 12), "ABCDEFGHIJKL");
  EXPECT_EQ(t.run.screen.cursorCol, kMaskCol);
}

// A full field has no blank left for the cursor. The view stops at indexes 51 to 62, and the
// cursor at 63 falls on cell 63 - 51 = 12, just past the field.
TEST_F(FieldInputTest, FullScrolledFieldPutsTheCursorOneCellRightAndRefusesMore) {
  std::string full;
  while (full.size() < 63) full += "0123456789";
  // The loop adds ten at a time and ends at 70 characters, so the string is cut to the exact field
  // length.
  full.resize(63);
  TextRun t = text("", 63, 12, 'l', "\"" + full + "\"", kMaskRow, kMaskCol);
  EXPECT_EQ(t.run.screen.text(kMaskRow, kMaskCol, 12), full.substr(51));
  EXPECT_EQ(t.run.screen.cursorCol, kMaskCol + 12);
  EXPECT_EQ(t.run.beeps(), 0);

  t = text("", 63, 12, 'l', "\"" + full + "Z\" Enter", kMaskRow, kMaskCol);
  EXPECT_EQ(t.text, full);
  EXPECT_EQ(t.run.beeps(), 1);
}

// A letter already fills the field and the cursor starts behind it, so "v" is refused until Home
// or Left goes back. A blank counts as empty and takes the letter at once. Letters are
// upper-cased, and a cleared field yields a space.
TEST_F(FieldInputTest, OneCharacterField) {
  struct Case {
    char initial;     // the variable before
    const char* keys; // typed
    char result;      // after
    int beeps;        // refused keys
  };
  const Case cases[] = {
      {'E', "\"v\" Enter", 'E', 1},        {'E', "Home \"v\" Enter", 'V', 0},
      {'E', "Backspace Enter", ' ', 0},    {' ', "\"v\" Enter", 'V', 0},
      {'E', "Home Space Enter", ' ', 0},   {'E', "Home Del Enter", ' ', 0},
      {'E', "Home Ctrl-Y Enter", ' ', 0},  {'E', "Left \"m\" Enter", 'M', 0},
      {'E', "Insert wait:10 Home \"j\" Enter", 'J', 0},
      {'E', "Insert ScrollLock wait:10 Home \"j\" Enter", 'E', 1},
  };
  for (const Case& c : cases) {
    char ch = c.initial;
    const RunResult r = runEditor(c.keys, [&](SetupEditor& e) { editChar(e, 3, 78, ch); });
    SCOPED_TRACE(std::string(1, c.initial) + " / " + c.keys);
    EXPECT_EQ(ch, c.result);
    EXPECT_EQ(r.beeps(), c.beeps);
    EXPECT_EQ(r.screen.ch(3, 78), c.result);
  }
}

// Digits are added and removed at the right end only: Del works like Backspace, and the keys that
// move the cursor in a text field do nothing, without a beep.
TEST_F(FieldInputTest, NumberField) {
  struct Case {
    int16_t initial;    // the variable before
    int digits;         // field width
    const char* keys;   // typed
    int16_t result;     // after
    int beeps;          // refused keys
    const char* shown;  // the field afterwards
  };
  // A value too wide for its field shows its last digits but stays whole until it is edited: 12345
  // in 4 cells shows "2345", refuses "6", and Backspace makes it 1234. The minus sign takes up a
  // place, so -5 and "12" fill 4 cells as -512, and a minus left alone counts as 0.
  const Case cases[] = {
      {120, 4, "Backspace Backspace Backspace Enter", 0, 0, "   0"},
      {120, 4, "Del Del Del Del Enter", 0, 1, "   0"},
      {0, 4, "\"12345\" Enter", 1234, 1, "1234"},
      {0, 4, "\"7\" Enter", 7, 0, "   7"},
      {5, 3, "\"-.\" \"a\" Enter", 5, 3, "  5"},
      {5, 3, "Home End Left Right Ctrl-Left Ctrl-Right Enter", 5, 0, "  5"},
      {5, 3, "Up Ctrl-U Ctrl-L F2 Enter", 5, 4, "  5"},
      {123, 3, "Ctrl-Y \"9\" Enter", 9, 0, "  9"},
      {123, 3, "Ctrl-Y Ctrl-Y Enter", 0, 1, "  0"},
      {200, 3, "\"1\" Tab", 200, 1, "200"},
      {12345, 4, "Enter", 12345, 0, "2345"},
      {12345, 4, "\"6\" Backspace Enter", 1234, 1, "1234"},
      {-32768, 4, "Enter", -32768, 0, "2768"},
      {-5, 4, "Backspace Enter", 0, 0, "   0"},
      {-5, 4, "\"12\" Enter", -512, 0, "-512"},
  };
  for (const Case& c : cases) {
    int16_t value = c.initial;
    const RunResult r = runEditor(c.keys, [&](SetupEditor& e) {
      // Digits cut off on the left, as with 12345 in 4 cells, would overwrite the left mark if
      // they were drawn.
      fence(e, 8, 40, c.digits);
      editNumber(e, 8, 40, c.digits, value);
    });
    SCOPED_TRACE(std::to_string(c.initial) + " / " + c.keys);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(r.beeps(), c.beeps);
    EXPECT_EQ(r.screen.text(8, 40, c.digits), c.shown);
    expectFence(r, 8, 40, c.digits);
    EXPECT_EQ(r.screen.cursorCol, 40);
  }
}

TEST_F(FieldInputTest, NumberFieldKeepsTheCursorRightOfTheField) {
  int16_t value = 120;
  // No key ends the edit, so the screen is seen while the editor waits: 120 loses its "0", gains
  // "5" and stays right-aligned, with the cursor at 75 + 4 = 79.
  const RunResult r = runEditor("Backspace \"5\"", [&](SetupEditor& e) { editNumber(e, 8, 75, 4, value); });
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.screen.text(8, 75, 4), " 125");
  EXPECT_EQ(r.screen.cursorRow, 8);
  EXPECT_EQ(r.screen.cursorCol, 79);
}

TEST_F(FieldInputTest, EmptyFieldAndShownValuesStayInsideTheirCells) {
  const RunResult r = runEditor("", [&](SetupEditor& e) {
    fence(e, 18, 40, 39);
    paintField(e, 18, 40, 39);
    fence(e, 11, 67, 12);
    // Longer than the 12 cells: the start of the text is shown, not its end, and the rest is cut
    // off before the right mark.
    showField(e, 11, 67, "C:\\PICTURES\\HOLIDAY\\*.GIF", 12);
  });
  EXPECT_EQ(r.screen.text(18, 40, 39), std::string(39, ' '));
  EXPECT_EQ(r.screen.attr(18, 40), 0x0F);
  expectFence(r, 18, 40, 39);
  EXPECT_EQ(r.screen.text(11, 67, 12), "C:\\PICTURES\\");
  expectFence(r, 11, 67, 12);
}

}  // namespace
}  // namespace lumi::setup
