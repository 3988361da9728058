// The program's side of the external video driver: the file named by the command line
// and settings (VIDEO.DRV and its suffix) is loaded whole into a memory block, called
// at the first byte of that block with a function code, and its mode table is read from
// the block. A driver adds the mode letters "S" onwards.
#pragma once

#include <bitset>
#include <cstdint>

#include "pc/bus.h"
#include "pc/video/driver_card.h"

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Pause after the text mode is back, with a driver loaded.
inline constexpr uint16_t kDriverRestoreDelay = 750;
inline constexpr uint16_t kDriverRestoreDelayDual = 1;

struct DriverState {
  bool driverLoaded = false;      // a driver image is in memory and initialised
  pc::FarPtr image;               // where it was loaded; calls enter here
  uint32_t imageSize = 0;         // bytes of the image
  uint8_t modeCount = 0;          // modes in its table
  std::bitset<256> letters;       // mode letters it adds, "S" + i
};

// Loads DriverFileName when it opens, is not empty and is a driver this PC knows;
// otherwise the show goes on without one.
void LoadDriver(slides::SlideShow& s);

// Entry i of the loaded driver's mode table.
pc::DriverModeInfo driverModeEntry(slides::SlideShow& s, uint8_t i);

// The driver calls. Nothing happens without a loaded driver.
void driverSetMode(slides::SlideShow& s, uint8_t mode);
void driverSetEgaPalette(slides::SlideShow& s, pc::FarPtr regs17);
void driverSetDacPalette(slides::SlideShow& s, pc::FarPtr rgb768);
void driverPutRow(slides::SlideShow& s, uint16_t row, uint16_t count, uint16_t column,
                  pc::FarPtr pixels);
void driverLeaveMode(slides::SlideShow& s);

}  // namespace lumi::video
