// State of the video output that lives between commands: the display set-up of the
// picture on the screen, its colours, the pan position over it, and the pause after
// text returns.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "pc/bus.h"

#include "video/colour_state.h"
#include "video/display_setup.h"
#include "video/pan_state.h"

namespace lumi::video {

// BIOS data bytes kept while a picture mode is on in dual-screen operation.
inline constexpr uint16_t kSavedLowAt = 0x49;   // 30 bytes: mode .. palette register
inline constexpr uint16_t kSavedLowSize = 30;
inline constexpr uint16_t kSavedHighAt = 0x84;  // 7 bytes: rows .. display combination
inline constexpr uint16_t kSavedHighSize = 7;

// The mode switches: what was entered, and the text screen's BIOS state on two screens.
struct ModeSetState {
  bool graphicsActive = false;      // a picture mode is on the screen
  uint8_t lastGraphicsMode = 0;     // mode last handed to the graphics entry
  uint8_t driverMode = 0;           // driver mode of the current display set-up
  uint8_t driverModeFlags = 0;      // flags of the driver mode last entered, 0 once left
  std::array<uint8_t, kSavedLowSize + kSavedHighSize> savedVideoState{};  // BIOS bytes
  bool videoStateSaved = false;     // savedVideoState holds the text screen's bytes
};

// The loaded external video driver.
struct DriverState {
  bool driverLoaded = false;      // a driver image is in memory and initialised
  pc::FarPtr image;               // where it was loaded; calls enter here
  uint32_t imageSize = 0;         // bytes of the image
  uint8_t modeCount = 0;          // modes in its table
  std::bitset<256> letters;       // mode letters it adds, "S" + i
};

struct VideoState {
  uint16_t textRestoreDelay = 125;  // ms to wait after the text mode is back
  ModeSetState modeSet;             // the mode switches
  DriverState driver;               // the loaded video driver
  std::string paletteFileName;      // the open picture's name with ".VPX"
  DisplaySetup display;             // set-up of the GIF last shown
  PanState pan;                     // window position and planar virtual screen
  ColourState colour;               // palettes and colour mapping of the picture shown
  std::array<std::array<uint8_t, 4>, 256> ditherCells{};  // 2x2 cell per pixel value
};

}  // namespace lumi::video
