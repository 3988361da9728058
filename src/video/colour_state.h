// Program-wide colour state of the video output: what the colour set-up did for the
// picture being shown, the colours the display shows, and the tables it hands to the
// palette hardware. The 2x2 cells of the doubled writers live in VideoState::ditherCells.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::video {

struct ColourState {
  bool globalMappingReady = false;              // colourMap already holds the global table's mapping
  uint8_t backgroundColour = 0;                 // colour index taken as the background
  uint16_t allocatedCount = 0;                  // entries of targetPalette in use
  uint16_t countBefore = 0;                     // allocatedCount when this image's set-up began
  bool sixteenColourPalette = false;            // the 16-colour allocation made the palette
  std::array<uint8_t, 768> targetPalette{};     // colours shown, 8-bit red, green, blue
  std::array<uint8_t, 768> dacTable{};          // values for the DAC or the driver's DAC call
  std::array<uint8_t, 17> egaPaletteRegs{};     // 16 palette registers and the overscan
};

}  // namespace lumi::video
