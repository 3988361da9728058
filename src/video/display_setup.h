// The display set-up of the GIF being shown: what the M command's mode letter turned
// into (video mode, writer, visible size, the flags that steer colours and panning).
// It is replaced at every accepted M command and read by the colour set-up, the
// writers and panning until the next one.
#pragma once

#include <cstdint>

#include "video/writers.h"

namespace lumi::video {

// modeId of the configured 640x480 16-colour mode, whatever its BIOS number.
inline constexpr uint16_t kMode480Id = 18;
// modeId and biosMode of a driver mode.
inline constexpr uint16_t kDriverModeId = 99;

struct DisplaySetup {
  char modeLetter = 0;                          // the letter after translation
  uint16_t modeId = 0;                          // BIOS mode, 18 for the 640x480 mode, 99 driver
  uint16_t biosMode = 0;                        // the number handed to enterGraphics
  WriterKind writerKind = WriterKind::BiosDots; // scan-line writer of the mode
  bool doubleWidth = false;                     // a picture pixel is two screen pixels across
  bool doubleHeight = false;                    // and two screen rows down
  uint16_t visibleWidth = 0;                    // visible screen in picture pixels
  uint16_t visibleHeight = 0;                   // visible screen in picture rows
  uint8_t threshold = 0;                        // letter - 64: 1..15 for "A".."O"
  bool monoFamily = false;                      // letters "A".."P": two colours
  bool planarFamily = false;                    // the picture lives in planar video memory
  bool paletteFileAllowed = false;              // an EGA palette file may replace the palette
  bool dacDriver = false;                       // driver mode whose palette goes to the DAC
  bool canPan = false;                          // the store holds a screen's worth of rows
};

}  // namespace lumi::video
