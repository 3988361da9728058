// Switching between the text screen and the picture modes: the raw mode switch (BIOS,
// Hercules ports or the driver), the equipment byte that tells a two-adapter BIOS
// which card to drive, and the way back to the text screen, which on two screens hands
// the text back to the monochrome card and leaves the picture where it is.
#pragma once

#include <cstdint>

#include "video/context.h"

namespace lumi::video {

// Mode numbers with a meaning of their own.
inline constexpr uint8_t kHerculesGraphics = 7;
inline constexpr uint8_t kDriverModeNumber = 99;

// Switches into a picture mode (numbers as for setModeRaw); on two screens first keeps
// the text screen's BIOS state and points the BIOS at the colour card.
void enterGraphics(const VideoContext& s, uint8_t mode);
// 7: Hercules graphics; 99: the current driver mode; else a BIOS mode.
void setModeRaw(const VideoContext& s, uint8_t mode);
// 7 selects the monochrome card in the equipment byte, anything else the colour card.
void setEquipmentVideo(const VideoContext& s, uint8_t mode);
// Back to the text screen (see the file comment).
void leaveGraphics(const VideoContext& s);
// Tells the driver its mode is left when the mode's flags ask for it.
void driverLeave(const VideoContext& s);

}  // namespace lumi::video
