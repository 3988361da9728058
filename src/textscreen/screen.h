// The screen unit: the detected adapters, the text video segment, the colour scheme and
// cursor shapes of a mono or colour text screen, positioning by row and column from 0,
// colours by scheme entry, the border colour and centred text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "textscreen/detect.h"

namespace lumi::textscreen {

struct TextServices;

// One colour-scheme entry.
struct ColourPair {
  uint8_t foreground = 7;  // 0..15
  uint8_t background = 0;  // 0..7 (8..15 set the attribute's bit 7)
};

// Scheme entries by name.
enum ColourEntry : uint8_t {
  kPlain = 0,
  kTopNormal = 1,
  kTopHighlight = 2,
  kCentreNormal = 3,
  kCentreHighlight = 4,
  kInputField = 5,
  kBorder = 6,
};

using ColourTable = std::array<ColourPair, 7>;

struct ScreenUnit {
  DisplayPair pair;                          // detection result
  uint16_t videoSegment = 0xB800;            // text video memory
  ColourTable colours{};                     // the scheme in use
  std::array<uint16_t, 3> cursorShapes{};    // working, hidden, normal: start << 8 | end
  uint16_t retraceBurst = 300;               // CGA bytes per vertical retrace from its start
  uint16_t retraceTail = 150;                // CGA bytes when a copy starts inside one
};

ColourTable DefaultColours(bool mono);

void InitScreen(TextServices& ts);
void GotoRC(TextServices& ts, int row, int col);
void SetColour(TextServices& ts, uint8_t entry);
uint8_t Attr(const TextServices& ts, uint8_t entry);
uint16_t Cell(const TextServices& ts, uint8_t entry);
void SetBorder(TextServices& ts, uint8_t entry);
void SetCursorWork(TextServices& ts);
void SetCursorHidden(TextServices& ts);
void SetCursorNormal(TextServices& ts);
void CenterText(TextServices& ts, int row, const std::string& text);

}  // namespace lumi::textscreen
