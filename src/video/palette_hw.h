// Programming the palette hardware as the show does: the EGA palette registers through
// the video BIOS, the VGA DAC through its ports in retrace-timed groups, and the CGA
// background and palette through the BIOS.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bus.h"
#include "video/colour_tables.h"

#include "video/context.h"

namespace lumi::video {

// DAC entries written after each wait for a vertical retrace.
inline constexpr int kDacGroup = 32;

// All 16 palette registers and the overscan (interrupt 0x10 function 0x10/02).
void setPaletteRegs(const VideoContext& s, const Palette17& regs);
// Loads all 256 DAC entries from `dac` (three 6-bit values each).
void loadDac(pc::Bus& bus, const std::array<uint8_t, 768>& dac);
// selector 0: background and intensity; 1: palette set (interrupt 0x10 function 0x0B).
void setCgaColours(const VideoContext& s, uint8_t selector, uint8_t value);

}  // namespace lumi::video
