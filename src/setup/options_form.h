// The options screen: the forced adapter, the 640x480 mode of a 480-line card, EGA
// panning, the PCjr/Tandy modes, the read-buffer size, and the picture viewer's
// directory, log and quiet settings.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::setup {

struct SetupEditor;

// The 480-line choices "0".."5" and the BIOS mode number each stands for.
inline constexpr std::array<int16_t, 6> kPreset480{-1, 38, 115, 37, 18, 80};

// Draws the screen below the title lines with the current values.
void drawOptionsScreen(SetupEditor& e);
// The step of the form loop for fieldNumber 12..23.
void optionStep(SetupEditor& e);

}  // namespace lumi::setup
