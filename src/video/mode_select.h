// The pure part of display-mode selection: older letter numberings, the video mode and
// writer a letter selects on an adapter, and the screen size of each mode.
#pragma once

#include <cstdint>
#include <optional>

#include "video/writers.h"

namespace lumi::video {

// What a mode letter selects.
struct ModeChoice {
  uint16_t biosMode = 0;                   // number for enterGraphics; 99 for the driver
  WriterKind writerKind = WriterKind::BiosDots;  // writer of the mode
  bool doubled = false;                    // each picture pixel shown as a 2x2 cell
  uint8_t driverMode = 0;                  // driver mode for "S".."Y"
};

// A screen in screen pixels.
struct ScreenSize {
  uint16_t width = 0;   // pixels across
  uint16_t height = 0;  // rows
};

// Translates a letter of an older numbering (schemes 1 to 3) into today's letters.
char translateLetter(char letter, int16_t letterScheme);

// The mode and writer of a letter; nothing for a letter that selects no mode (letters
// after "Y" that a large driver table adds select none, and are refused).
std::optional<ModeChoice> chooseMode(char letter, uint8_t adapterClass, uint8_t sizeClass,
                                     uint16_t globalColours, int16_t mode480);

// The modeId of a BIOS mode: the configured 640x480 mode is 18 whatever its number.
uint16_t modeIdFor(uint16_t biosMode, int16_t mode480);

// Screen size of a modeId other than the driver's; 0 x 0 for a number not in use.
ScreenSize screenSizeFor(uint16_t modeId);

}  // namespace lumi::video
