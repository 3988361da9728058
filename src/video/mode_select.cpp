// Display-mode selection tables: see mode_select.h.
#include "video/mode_select.h"

#include <string_view>

#include "video/display_setup.h"

namespace lumi::video {

namespace {

// The 640x480 16-colour mode, or the 640x350 mode when none is configured.
uint16_t m480(int16_t mode480) { return mode480 > 0 ? static_cast<uint16_t>(mode480) : mode::kEga640x350; }

}  // namespace

char translateLetter(char letter, int16_t letterScheme) {
  static constexpr std::string_view kSources[3] = {"45678", "56789", "XY567"};
  static constexpr std::string_view kTargets = "RQ567";
  if (letterScheme < 1 || letterScheme > 3) return letter;
  const size_t k = kSources[letterScheme - 1].find(letter);
  return k == std::string_view::npos ? letter : kTargets[k];
}

std::optional<ModeChoice> chooseMode(char letter, AdapterClass adapterClass, uint8_t sizeClass,
                                     uint16_t globalColours, int16_t mode480) {
  using enum WriterKind;
  const bool small = sizeClass == 0;
  if (letter >= '1' && letter <= '4') return ModeChoice{mode::kCga4, Cga4};
  if (letter >= 'A' && letter <= 'O') {
    if (adapterClass == AdapterClass::Hercules) return small ? ModeChoice{mode::kHercules, HercMonoDouble, true} : ModeChoice{mode::kHercules, HercMono};
    if (adapterClass == AdapterClass::Mcga || adapterClass == AdapterClass::Vga) {
      return small ? ModeChoice{mode::kVgaMono, VgaMonoDouble, true} : ModeChoice{mode::kVgaMono, VgaMono};
    }
    return small ? ModeChoice{mode::kCgaMono, CgaMonoDouble, true} : ModeChoice{mode::kCgaMono, CgaMono};
  }
  if (letter >= 'S' && letter <= 'Y') {
    return ModeChoice{kDriverModeId, DriverRows, false, static_cast<uint8_t>(letter - 'S')};
  }
  switch (letter) {
    case '5': return ModeChoice{mode::kEga320, Planar16};
    case '6': return ModeChoice{mode::kEga640x200, Planar16};
    case '7': return ModeChoice{mode::kEga640x350, Planar16};
    case '8': return ModeChoice{mode::kVga256, Linear256};
    // Without a configured mode the 640x350 mode stands in, as for "P" and "Z".
    case '9': return ModeChoice{m480(mode480), Planar16};
    case 'P':
      if (sizeClass == 1) return ModeChoice{mode::kEga640x200, Planar16};
      if (sizeClass == 2) return ModeChoice{mode::kEga640x350, Planar16};
      if (sizeClass == 3) return ModeChoice{m480(mode480), Planar16};
      return ModeChoice{m480(mode480), Planar16Dither, true};
    case 'Q': return ModeChoice{mode::kPcjr4, BiosDots};
    case 'R': return ModeChoice{mode::kPcjr16, BiosDots};
    case 'Z':
      return ModeChoice{m480(mode480), globalColours <= 16 ? Planar16Double : Planar16Dither, true};
    default: return std::nullopt;
  }
}

uint16_t modeIdFor(uint16_t biosMode, int16_t mode480) {
  return mode480 > 0 && biosMode == static_cast<uint16_t>(mode480) ? kMode480Id : biosMode;
}

ScreenSize screenSizeFor(uint16_t modeId) {
  switch (modeId) {
    case mode::kCga4: case mode::kPcjr16: case mode::kEga320: case mode::kVga256: return {320, 200};
    case mode::kCgaMono: case mode::kPcjr4: case mode::kEga640x200: return {640, 200};
    case mode::kHercules: return {720, 348};
    case mode::kEga640x350: return {640, 350};
    case mode::kVgaMono: case mode::kVga480: return {640, 480};
    default: return {};
  }
}

}  // namespace lumi::video
