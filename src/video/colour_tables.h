// Fixed colour tables of the video output: the EGA palettes it programs, the colours of
// the 64 EGA values, the 16 standard colours, the four-colour CGA palettes and the grey
// patterns of the 2x2 cells.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::video {

using Palette17 = std::array<uint8_t, 17>;  // 16 EGA palette registers and the overscan
using Rgb = std::array<uint8_t, 3>;         // 8-bit red, green, blue

inline constexpr Palette17 kDefaultEgaPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                              0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
// The same 16 colours as a 200-line monitor reads palette values: bit 4 is intensity.
inline constexpr Palette17 kDefaultEgaPalette200{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                                 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};

// Entries 0-6 and 8: the colours of 2-bit levels 0 or 1; 7: grey 2; 9-15: levels 0 or 3.
inline constexpr Palette17 kDitherPalette{0, 8, 16, 24, 32, 40, 48, 7, 56, 9, 18, 27, 36, 45, 54, 63, 0};

// The colour an EGA palette value (rgbRGB) shows.
constexpr Rgb egaColour(uint8_t v) {
  auto part = [v](int primary, int secondary) {
    return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
  };
  return Rgb{part(2, 5), part(1, 4), part(0, 3)};
}

inline constexpr std::array<Rgb, 16> kIrgbColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Four-colour palettes of the mode letters "1" to "4".
inline constexpr std::array<std::array<Rgb, 4>, 4> kCgaPalettes{{
    {{{0, 0, 0}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xFF, 0xFF, 0x00}}},
    {{{0, 0, 0}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0xAA, 0x00}}},
    {{{0, 0, 0}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xFF, 0xFF, 0xFF}}},
    {{{0, 0, 0}, {0x00, 0x77, 0x77}, {0x77, 0x00, 0x77}, {0xFF, 0xFF, 0xFF}}},
}};

// The standard colour shown for each EGA palette value on a 200-line screen.
inline constexpr std::array<uint8_t, 64> kEgaToIrgb{
    0, 1, 2,  3,  4, 5,  7,  7,  0, 9, 2,  9,  4,  5,  7,  7,  8, 1, 10, 10, 6,  5,
    10, 10, 8, 9, 10, 11, 6, 5, 10, 11, 0, 1, 2,  3,  12, 13, 12, 12, 0, 1, 2,  9,
    12, 13, 12, 13, 8, 9, 10, 11, 12, 13, 14, 14, 8, 9, 10, 11, 12, 13, 14, 15};

// Cells of the grey levels 0 to 4 (top-left, bottom-right, top-right, bottom-left).
inline constexpr std::array<std::array<uint8_t, 4>, 5> kGreyPatterns{{
    {0, 0, 1, 4}, {0, 2, 5, 11}, {3, 6, 10, 14}, {7, 9, 13, 15}, {8, 12, 15, 15}}};

}  // namespace lumi::video
