// The field editors: a one-line text field with horizontal scrolling, a one-character
// field, a right-aligned number field and an empty field. Each shows its value in the
// input-field colours straight in video memory, edits the caller's variable in place and
// returns on Tab, Enter or Esc, leaving that key in the keyboard unit's lastKey.
// Rows and columns count from 0.
#pragma once

#include <cstdint>
#include <string>

namespace lumi::setup {

struct SetupEditor;

// The unit's start: the set of keys that end an edit.
void InitFieldInput(SetupEditor& e);

// Edits text (at most maxLen characters, width of them shown from row, col). Mode "U" or
// "u" upper-cases what is typed and refuses Ctrl-L; any other mode leaves case alone.
void editText(SetupEditor& e, int row, int col, int maxLen, int width, std::string& text,
              char mode);
// Edits one upper-case character; a field left empty gives a blank.
void editChar(SetupEditor& e, int row, int col, char& ch);
// Edits a whole number of at most `digits` characters, shown right-aligned.
void editNumber(SetupEditor& e, int row, int col, int digits, int16_t& value);
// Shows an empty field of width cells.
void paintField(SetupEditor& e, int row, int col, int width);

// Shows text in the input-field colours in a field of width cells.
void showField(SetupEditor& e, int row, int col, const std::string& text, int width);
// The characters of a number's text that a field of `digits` cells shows: the text
// right-aligned, and only its last `digits` characters when it is longer, so a number
// never spills out of its field.
std::string numberInField(const std::string& text, int digits);

}  // namespace lumi::setup
