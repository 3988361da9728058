// Display-mode selection tables: see mode_select.h.
#include "video/mode_select.h"

#include <string_view>

#include "video/display_setup.h"

namespace lumi::video {

namespace {

// The 640x480 16-colour mode, or the 640x350 mode when none is configured.
uint16_t m480(int16_t mode480) { return mode480 > 0 ? static_cast<uint16_t>(mode480) : 16; }

}  // namespace

// Source and target letters pair up by position: in scheme 1, "4" is found at 0 and becomes "R",
// "5" at 1 becomes "Q". The result is not looked up again, so that "5" from "6" stays "5".
char translateLetter(char letter, int16_t letterScheme) {
  static constexpr std::string_view kSources[3] = {"45678", "56789", "XY567"};
  static constexpr std::string_view kTargets = "RQ567";
  if (letterScheme < 1 || letterScheme > 3) return letter;
  const size_t k = kSources[letterScheme - 1].find(letter);
  return k == std::string_view::npos ? letter : kTargets[k];
}

// Adapter numbers follow AdapterClass. Size class 0 selects the doubled writers for the letters
// that have them.
std::optional<ModeChoice> chooseMode(char letter, uint8_t adapterClass, uint8_t sizeClass,
                                     uint16_t globalColours, int16_t mode480) {
  using enum WriterKind;
  const bool small = sizeClass == 0;
  // All four letters share one mode and writer; they differ in their palette.
  if (letter >= '1' && letter <= '4') return ModeChoice{4, Cga4};
  if (letter >= 'A' && letter <= 'O') {
    if (adapterClass == 1) return small ? ModeChoice{7, HercMonoDouble, true} : ModeChoice{7, HercMono};
    if (adapterClass == 4 || adapterClass == 5) {
      return small ? ModeChoice{17, VgaMonoDouble, true} : ModeChoice{17, VgaMono};
    }
    // Every class other than Hercules, MCGA and VGA lands here, EGA included.
    return small ? ModeChoice{6, CgaMonoDouble, true} : ModeChoice{6, CgaMono};
  }
  if (letter >= 'S' && letter <= 'Y') {
    // The letter's distance from "S" is the driver's mode number, so "U" gives 2. "Z" is outside
    // this range and is handled below.
    return ModeChoice{kDriverModeId, DriverRows, false, static_cast<uint8_t>(letter - 'S')};
  }
  switch (letter) {
    case '5': return ModeChoice{13, Planar16};
    case '6': return ModeChoice{14, Planar16};
    case '7': return ModeChoice{16, Planar16};
    case '8': return ModeChoice{19, Linear256};
    // Without a configured mode the 640x350 mode stands in, as for "P" and "Z".
    case '9': return ModeChoice{m480(mode480), Planar16};
    case 'P':
      if (sizeClass == 1) return ModeChoice{14, Planar16};
      if (sizeClass == 2) return ModeChoice{16, Planar16};
      if (sizeClass == 3) return ModeChoice{m480(mode480), Planar16};
      // Size class 0, or one above 3, gets the dithered 2x2 cells.
      return ModeChoice{m480(mode480), Planar16Dither, true};
    case 'Q': return ModeChoice{10, BiosDots};
    case 'R': return ModeChoice{9, BiosDots};
    case 'Z':
      // Doubled whatever the size class; 16 global colours still use the plain doubling writer, 17
      // need dithering.
      return ModeChoice{m480(mode480), globalColours <= 16 ? Planar16Double : Planar16Dither, true};
    default: return std::nullopt;
  }
}

uint16_t modeIdFor(uint16_t biosMode, int16_t mode480) {
  // The sign is tested first because -1 would otherwise be cast to 65535. With mode480 at 106,
  // mode 106 becomes 18 while 16 stays 16.
  return mode480 > 0 && biosMode == static_cast<uint16_t>(mode480) ? kMode480Id : biosMode;
}

ScreenSize screenSizeFor(uint16_t modeId) {
  // This expects an id from modeIdFor: a configured 640x480 mode's own BIOS number may have no
  // case here. Sizes are in screen pixels, before any doubling.
  switch (modeId) {
    case 4: case 9: case 13: case 19: return {320, 200};
    case 6: case 10: case 14: return {640, 200};
    case 7: return {720, 348};
    case 16: return {640, 350};
    case 17: case 18: return {640, 480};
    default: return {};
  }
}

}  // namespace lumi::video
