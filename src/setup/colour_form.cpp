// The colour screen: see colour_form.h.
#include "setup/colour_form.h"

#include <array>
#include <string>

#include "setup/editor.h"
#include "setup/field_input.h"
#include "setup/form.h"

namespace lumi::setup {

namespace {

using namespace textscreen;

// Draws a screen with nine colour settings and a sample grid, and edits one setting at a time.
// colourStep() finds the setting for the current form step, lets editColour() take one character,
// then checks it, stores it in the shared colour table and moves the step on. A changed value
// clears screenShown, which drawColourScreen() sets once everything is drawn. Rows and columns
// count from 0, except in con.window().
constexpr int kValueCol = 54;
constexpr int kHintCol = 56;
constexpr int kHintLength = 9;  // "(blank=X)"

// What one choice edits: a background shared by two entries, or one foreground.
struct ColourChoice {
  int step;             // its step of the form loop
  const char* caption;  // 37 characters
  bool background;      // a digit 0..7, else a letter A..P
  uint8_t entry;        // the entry whose value is shown
  uint8_t partner;      // a second entry that takes the same background, or the same entry
};

// In screen order, rows 4..12.
constexpr std::array<ColourChoice, 9> kChoices{{
    {1, "SCREEN TOP:    Background Color      ", true, kTopHighlight, kTopNormal},
    {3, "SCREEN TOP:      Text Color - Normal ", false, kTopNormal, kTopNormal},
    {4, "SCREEN TOP:      Text Color - HiLight", false, kTopHighlight, kTopHighlight},
    {5, "SCREEN CENTER: Background Color      ", true, kCentreHighlight, kCentreNormal},
    {6, "SCREEN CENTER:   Text Color - Normal ", false, kCentreNormal, kCentreNormal},
    {7, "SCREEN CENTER:   Text Color - HiLight", false, kCentreHighlight, kCentreHighlight},
    {8, "INPUT FIELDS:  Background Color      ", true, kInputField, kInputField},
    {9, "INPUT FIELDS:    Text Color          ", false, kInputField, kInputField},
    {10, "BORDER COLOR:                        ", true, kBorder, kBorder},
}};

constexpr int kFirstChoiceRow = 4;

char shownValue(const SetupEditor& e, const ColourChoice& c) {
  const ColourPair& p = e.ts.screen.colours[c.entry];
  return c.background ? static_cast<char>('0' + p.background) : static_cast<char>('A' + p.foreground);
}

// The bracket left of the grid, one piece a row.
std::string labelPiece(int b) {
  const std::string bar = "    \xB3";
  switch (b) {
    case 0: return "    \xDA" + CharString(6, '\xC4');
    case 2: return "Background";
    case 3: return "  Colors";
    case 4: return "   0-7";
    case 7: return "    \xC0" + CharString(6, '\xC4');
    default: return bar;
  }
}

// Reads count cells at (row, col) from video memory.
void readCells(SetupEditor& e, int row, int col, uint16_t* cells, int count) {
  // A row is 80 cells of two bytes, so row 4, column 56 lies 752 bytes past the segment's start.
  const uint32_t at = (uint32_t{e.ts.screen.videoSegment} << 4) + static_cast<uint32_t>((row * 80 + col) * 2);
  for (int i = 0; i < count; ++i) cells[i] = e.pc.bus().read16(at + static_cast<uint32_t>(2 * i));
}

void writeCells(SetupEditor& e, int row, int col, const uint16_t* cells, int count) {
  // The buffer is fixed at 18 bytes, so count must not exceed kHintLength. Each word is split with
  // the character byte first and the attribute second, as it lies in video memory.
  std::array<uint8_t, 2 * kHintLength> bytes{};
  for (int i = 0; i < count; ++i) {
    bytes[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(cells[i]);
    bytes[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(cells[i] >> 8);
  }
  const uint32_t at = (uint32_t{e.ts.screen.videoSegment} << 4) + static_cast<uint32_t>((row * 80 + col) * 2);
  SnowFreeCopy(e.ts, bytes.data(), at, static_cast<uint16_t>(count * 2));
}

}  // namespace

void drawColourScreen(SetupEditor& e) {
  TextServices& ts = e.ts;
  pc::Console& con = e.pc.console();
  con.window(1, 4, 80, 25);
  SetColour(ts, kCentreHighlight);
  con.clrScr();
  con.window(1, 1, 80, 25);
  drawTitle(e);

  SetColour(ts, kCentreNormal);
  GotoRC(ts, 13, 0);
  con.write(CharString(80, '\xCD'));
  SetColour(ts, kCentreHighlight);
  GotoRC(ts, 14, 16);
  con.write("\xDA" + CharString(19, '\xC4') + "[ Text Colors A - P ]" + CharString(19, '\xC4') + "\xBF");
  for (int b = 0; b < 8; ++b) {
    SetColour(ts, kCentreHighlight);
    GotoRC(ts, 15 + b, 1);
    con.write(labelPiece(b));
    GotoRC(ts, 15 + b, 13);
    con.write(std::string(1, static_cast<char>('0' + b)) + " ");
    for (int f = 0; f < 16; ++f) {
      // Each sample is drawn in its own attribute: letter C on grid row 1 gives 0x12. Backgrounds
      // stop at 7, which leaves bit 7 clear, so no sample blinks.
      con.setAttr(static_cast<uint8_t>(f + 16 * b));
      con.write(" " + std::string(1, static_cast<char>('A' + f)) + "  ");
    }
  }

  SetColour(ts, kCentreNormal);
  for (size_t i = 0; i < kChoices.size(); ++i) {
    const ColourChoice& c = kChoices[i];
    GotoRC(ts, kFirstChoiceRow + static_cast<int>(i), 5);
    con.write(std::string(c.caption) + Spaces(47 - 5 - 37) + (c.background ? "(0-7)" : "(A-P)"));
  }
  for (size_t i = 0; i < kChoices.size(); ++i) {
    showField(e, kFirstChoiceRow + static_cast<int>(i), kValueCol,
              std::string(1, shownValue(e, kChoices[i])), 1);
  }

  SetColour(ts, kCentreHighlight);
  RefreshStatusColours(ts);
  ts.status.lastFlags = 255;
  e.form.screenShown = 1;
}

void editColour(SetupEditor& e, int row, char& value) {
  std::array<uint16_t, kHintLength> saved{};
  readCells(e, row, kHintCol, saved.data(), kHintLength);
  std::array<uint16_t, kHintLength> hint = saved;
  TextToCells(std::string("(blank=") + value + ")", hint.data(), 0);
  writeCells(e, row, kHintCol, hint.data(), kHintLength);

  char typed = ' ';
  editChar(e, row, kValueCol, typed);
  // A space means the field was left blank and keeps the old value. Typing the same value again is
  // no change either, so neither clears screenShown.
  const bool changed = typed != ' ' && typed != value;
  if (typed != ' ') value = typed;

  showField(e, row, kValueCol, std::string(1, value), 1);
  SetColour(e.ts, kCentreHighlight);
  GotoRC(e.ts, row, kValueCol);
  TextToCells(Spaces(kHintLength), saved.data(), 0);
  writeCells(e, row, kHintCol, saved.data(), kHintLength);
  if (changed) e.form.screenShown = 0;
}

void colourStep(SetupEditor& e) {
  FormState& f = e.form;
  // The search stops at the last entry, so a step without a match falls to the border colour.
  size_t i = 0;
  while (i + 1 < kChoices.size() && kChoices[i].step != f.fieldNumber) ++i;
  const ColourChoice& c = kChoices[i];
  ColourTable& table = e.ts.screen.colours;
  ColourPair& input = table[kInputField];
  // The input-field text must stay readable on its background.
  if (c.step == 9 && input.foreground == input.background) input.foreground = 15;

  char value = shownValue(e, c);
  editColour(e, kFirstChoiceRow + static_cast<int>(i), value);
  // When this returns early, the typed character never reaches the table.
  if (!afterField(e)) return;

  if (c.background && value >= '0' && value <= '7') {
    // Both entries take the digit, so normal and highlighted text of an area keep one background;
    // a choice with a single entry names it as its own partner.
    table[c.entry].background = static_cast<uint8_t>(value - '0');
    table[c.partner].background = static_cast<uint8_t>(value - '0');
  } else if (!c.background && value >= 'A' && value <= 'P') {
    table[c.entry].foreground = static_cast<uint8_t>(value - 'A');
    // The letter is already stored when this test fails: E on background 4 beeps, the step stays,
    // and the next pass changes the text to 15 before asking again.
    if (c.step == 9 && input.foreground == input.background) {
      Beep(e.ts);
      return;
    }
  } else {
    Beep(e.ts);
    return;
  }
  // No choice has step 2, so the first one goes on to 3.
  f.fieldNumber = static_cast<int16_t>(c.step == step::kFirstColour ? 3 : c.step + 1);
}

}  // namespace lumi::setup
