// Sounds and the status display: a clock and the shift/lock indicators on the text
// screen, repainted from the keyboard's idle handler while a key is awaited.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::textscreen {

struct TextServices;

struct StatusUnit {
  uint16_t clockOffset = 162;                // byte offset of the clock's first cell
  uint16_t keysOffset = 3940;                // byte offset of the indicators' first cell
  std::array<uint16_t, 33> statusCells{};    // template of both displays
  std::array<uint16_t, 80> blankLine{};      // blanks in the input-field colour
  bool clockSuppressed = false;              // leave the clock alone
  bool keyStateSuppressed = false;           // leave the indicators alone
  uint8_t lastFlags = 255;                   // keyboard flags at the last paint
  bool insertOn = false;                     // Insert state at the last PaintStatus
  bool scrollLockOn = false;                 // Scroll Lock state at the last PaintStatus
};

void Beep(TextServices& ts);
void Buzz(TextServices& ts);
void Chirp(TextServices& ts);

void InitStatus(TextServices& ts);
void SetupStatus(TextServices& ts, int clockRow, int clockCol, int keysRow, int keysCol,
                 uint16_t a, uint16_t b, uint16_t c, uint16_t d);
void RefreshStatusColours(TextServices& ts);
void PaintStatus(TextServices& ts);

}  // namespace lumi::textscreen
