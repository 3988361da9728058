// The colour screen: a sample grid of every foreground on every background, and the
// nine colour choices of the scheme, each applied at once by drawing everything again.
// Foregrounds are typed as letters "A" (0) to "P" (15), backgrounds as digits "0" to "7".
#pragma once

namespace lumi::setup {

struct SetupEditor;

// Draws the screen, title lines and border included, in the current colours.
void drawColourScreen(SetupEditor& e);
// Edits one choice at (row, 54) with a hint of its current value; a blank keeps value.
// A change asks the form loop to draw the screen again.
void editColour(SetupEditor& e, int row, char& value);
// The step of the form loop for fieldNumber 1 or 3..10.
void colourStep(SetupEditor& e);

}  // namespace lumi::setup
