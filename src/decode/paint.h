// MacPaint pictures: 576 x 720 one-bit pictures decoded once into the picture store
// (72 bytes a row, 1 white, 0 black), shown full size in a two-colour view of the
// adapter, through which P scrolls, or on EGA and VGA at half size in five levels.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::slides {
struct SlideShow;
}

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

// The M command for a MacPaint picture; letter "1" or "2" gives the full-size view,
// "A".."J" the half-size view with that palette (any other letter palette "G").
void showPaint(slides::SlideShow& s, char letter);
// True when M with `letter` shows a MacPaint picture on an adapter of that class: "1" and
// "2" at full size wherever there is a graphics mode, the other letters at half size on
// EGA and VGA.
bool paintLetterShown(uint8_t adapterClass, char letter);
// Decodes the open file from paintDataOffset of its first block into the white-filled
// store; sets paintRows.
void decodePaint(slides::SlideShow& s);
// Whitens the store, decodes the open file into it and closes the file.
void loadPaint(slides::SlideShow& s);
// Enters the view's mode and draws it from the top.
void showPaintView(slides::SlideShow& s, PaintView view);
// Draws the full-size view from paintTop again, without a mode set.
void redrawPaint(slides::SlideShow& s);
// The P command for a MacPaint picture: "D" scrolls to the bottom, "U" to the top.
void scrollPaint(slides::SlideShow& s, char letter);

}  // namespace lumi::decode
