// Finding the display adapters: up to two, the active one first, by asking the PS/2
// video BIOS, the EGA BIOS, and by testing for a 6845 at the colour and monochrome
// ports. With an active CGA, the bytes that fit into its vertical retrace are measured
// so that text can be copied into its memory without snow.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::textscreen {

struct TextServices;

// Subsystem codes.
namespace subsystem {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kMda = 1;
inline constexpr uint8_t kCga = 2;
inline constexpr uint8_t kEgaSmall = 3;   // less than 256 KB
inline constexpr uint8_t kEga = 4;
inline constexpr uint8_t kMcga = 5;
inline constexpr uint8_t kVga = 6;
inline constexpr uint8_t kHercules = 128;
inline constexpr uint8_t kHerculesPlus = 129;
inline constexpr uint8_t kInColor = 130;
}  // namespace subsystem

// One detected adapter.
struct DisplayEntry {
  uint8_t subsystem = 0;  // subsystem code
  uint8_t display = 0;    // 0 none, 1 mono, 2 CGA colour, 3 EGA colour, 4 PS/2 mono, 5 PS/2 colour
  bool operator==(const DisplayEntry&) const = default;
};

struct DisplayPair {
  DisplayEntry primary;    // the active adapter
  DisplayEntry secondary;  // the other one, or (0, 0)
};

void DetectAdapters(TextServices& ts);

// Copies count bytes of cells from src into text video memory at linear address dst; on
// an active CGA only while the adapter is not reading its memory.
void SnowFreeCopy(TextServices& ts, const uint8_t* src, uint32_t dst, uint16_t count);

}  // namespace lumi::textscreen
