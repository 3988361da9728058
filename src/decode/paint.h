// MacPaint pictures: 576 x 720 one-bit pictures decoded once into the picture store
// (72 bytes a row, 1 white, 0 black); the views that show them are the video output's.
#pragma once

#include <array>
#include <cstdint>

#include "decode/context.h"

namespace lumi::decode {

inline constexpr uint16_t kPaintRowBytes = 72;
inline constexpr uint16_t kPaintMaxRows = 720;
inline constexpr uint32_t kPaintBytes = uint32_t{kPaintRowBytes} * kPaintMaxRows;  // 51840

// Values of paintView.
enum class PaintView : uint8_t { None = 0, Cga = 1, Planar = 2, Hercules = 3, Mcga = 4, Half = 5 };

// The ten palettes "A".."J" of the half-size view: EGA colours of levels 1 (all black)
// to 5 (all white).
inline constexpr std::array<std::array<uint8_t, 5>, 10> kPaintPalettes{{
    {0x00, 0x20, 0x1C, 0x27, 0x3F},
    {0x20, 0x1C, 0x27, 0x37, 0x3F},
    {0x00, 0x38, 0x07, 0x1F, 0x3F},
    {0x09, 0x19, 0x0B, 0x3B, 0x1F},
    {0x01, 0x0D, 0x35, 0x27, 0x37},
    {0x20, 0x04, 0x34, 0x2E, 0x37},
    {0x20, 0x04, 0x14, 0x2E, 0x37},
    {0x20, 0x0C, 0x24, 0x34, 0x35},
    {0x30, 0x18, 0x22, 0x12, 0x16},
    {0x19, 0x12, 0x36, 0x2C, 0x3F},
}};

// Decodes the open file from paintDataOffset of its first block into the white-filled
// store; sets paintRows.
void decodePaint(const DecodeContext& s);
// Whitens the store and decodes the open file into it.
void loadPaint(const DecodeContext& s);

}  // namespace lumi::decode
