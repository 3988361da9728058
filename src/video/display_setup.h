// The display set-up of the GIF being shown: what the M command's mode letter turned
// into (video mode, writer, visible size, the flags that steer colours and panning).
// It is replaced at every accepted M command and read by the colour set-up, the
// writers and panning until the next one.
#pragma once

#include <cstdint>

#include "video/writer_kind.h"

namespace lumi::video {

// BIOS video modes the show uses.
namespace mode {
inline constexpr uint16_t kCga4 = 0x04;        // 320x200, four colours
inline constexpr uint16_t kCgaMono = 0x06;     // 640x200, two colours
inline constexpr uint16_t kHercules = 0x07;    // Hercules 720x348 graphics (as the show numbers it)
inline constexpr uint16_t kPcjr16 = 0x09;      // PCjr 320x200, 16 colours
inline constexpr uint16_t kPcjr4 = 0x0A;       // PCjr 640x200, four colours
inline constexpr uint16_t kEga320 = 0x0D;      // 320x200, 16 colours
inline constexpr uint16_t kEga640x200 = 0x0E;  // 640x200, 16 colours
inline constexpr uint16_t kEga640x350 = 0x10;  // 640x350, 16 colours
inline constexpr uint16_t kVgaMono = 0x11;     // MCGA/VGA 640x480, two colours
inline constexpr uint16_t kVga480 = 0x12;      // VGA 640x480, 16 colours
inline constexpr uint16_t kVga256 = 0x13;      // MCGA/VGA 320x200, 256 colours
}  // namespace mode

// modeId of the configured 640x480 16-colour mode, whatever its BIOS number.
inline constexpr uint16_t kMode480Id = 18;
// modeId and biosMode of a driver mode.
inline constexpr uint16_t kDriverModeId = 99;

// How the colour set-up maps an image's colours on this display.
enum class ColourPath : uint8_t {
  Raw,          // every index stands for itself
  Mono,         // letters "A".."P": two colours, grey levels or cells
  CgaFour,      // letters "1".."4": a four-colour CGA palette
  EgaLowRes,    // 16 colours on a 200-line EGA screen: standard colours only
  Sixteen,      // 16 colours chosen from the picture
  Map256,       // 256 colours through the DAC
  Ega64,        // the 64 EGA colours
  PcjrFour,     // the PCjr four-colour mode
  Driver,       // by the driver mode's colour count
};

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
  ColourPath colourPath = ColourPath::Raw;      // how the colour set-up maps colours
};

}  // namespace lumi::video
