// The program's side of the external video driver: the file named by the command line
// and settings (VIDEO.DRV and its suffix) is loaded whole into a memory block, called
// at the first byte of that block with a function code, and its mode table is read from
// the block. A driver adds the mode letters "S" onwards.
#pragma once

#include <cstdint>
#include <string>

#include "pc/bus.h"
#include "pc/video/driver_card.h"

#include "video/context.h"

namespace lumi::video {

// Pause after the text mode is back, with a driver loaded.
inline constexpr uint16_t kDriverRestoreDelay = 750;
inline constexpr uint16_t kDriverRestoreDelayDual = 1;

// Loads the driver file `fileName` when it opens, is not empty and is a driver this PC
// knows; otherwise the show goes on without one.
void LoadDriver(const VideoContext& s, const std::string& fileName);

// Entry i of the loaded driver's mode table.
pc::DriverModeInfo driverModeEntry(const VideoContext& s, uint8_t i);

// The driver calls. Nothing happens without a loaded driver.
void driverSetMode(const VideoContext& s, uint8_t mode);
void driverSetEgaPalette(const VideoContext& s, pc::FarPtr regs17);
void driverSetDacPalette(const VideoContext& s, pc::FarPtr rgb768);
void driverPutRow(const VideoContext& s, uint16_t row, uint16_t count, uint16_t column,
                  pc::FarPtr pixels);
void driverLeaveMode(const VideoContext& s);

}  // namespace lumi::video
