// Where screen row y of each store-copied display starts in video memory, and how long
// its rows are; the show halves and the pan redraw address rows alike.
#pragma once

#include <cstdint>

namespace lumi::video {

// The video memory layout of a display fed by whole store rows.
struct RowLayout {
  uint32_t (*rowAt)(uint16_t y);  // linear address of screen row y
  uint16_t rowBytes;              // bytes in one screen row
  uint16_t rows;                  // screen rows
};

// Hercules: four interleaved banks of 90-byte rows at 0xB0000.
inline constexpr uint32_t kHercBase = 0xB0000;
inline constexpr uint32_t kHercBank = 0x2000;
inline constexpr uint32_t kHercLine = 90;
constexpr uint32_t hercRowAt(uint16_t y) {
  return kHercBase + (uint32_t{y} & 3) * kHercBank + (uint32_t{y} >> 2) * kHercLine;
}
// CGA: even rows at 0xB8000, odd rows at 0xBA000, 80 bytes each.
inline constexpr uint32_t kCgaBase = 0xB8000;
inline constexpr uint32_t kCgaBank = 0x2000;
inline constexpr uint32_t kCgaLine = 80;
constexpr uint32_t cgaRowAt(uint16_t y) {
  return kCgaBase + (uint32_t{y} & 1) * kCgaBank + (uint32_t{y} >> 1) * kCgaLine;
}
// MCGA/VGA 640x480 two colours: 80 bytes per row at 0xA0000.
constexpr uint32_t vgaMonoRowAt(uint16_t y) { return 0xA0000u + uint32_t{y} * 80; }
// 320x200 with 256 colours: a byte per pixel at 0xA0000.
constexpr uint32_t linearRowAt(uint16_t y) { return 0xA0000u + uint32_t{y} * 320; }

inline constexpr RowLayout kHercLayout{hercRowAt, 90, 348};
inline constexpr RowLayout kCgaLayout{cgaRowAt, 80, 200};
inline constexpr RowLayout kVgaMonoLayout{vgaMonoRowAt, 80, 480};
inline constexpr RowLayout kLinearLayout{linearRowAt, 320, 200};

// Planar memory: one 64 KB window per plane at 0xA0000.
inline constexpr uint32_t kPlanarBase = 0xA0000;
inline constexpr uint32_t kPlaneBytes = 0x10000;

}  // namespace lumi::video
