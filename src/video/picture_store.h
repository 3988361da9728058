// The picture store's row geometry for the chosen writer: one store row per picture
// row, each rounded up to whole 16-byte units.
#pragma once

#include <cstdint>

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Longest store row: the pitch must fit a 16-bit count. Wider rows are cut at it.
inline constexpr uint16_t kMaxRowParas = 4095;
// Most rows the decoder may be told of: it takes the count as a signed number.
inline constexpr uint16_t kMaxStoreRows = 32767;

// Sets the store geometry for rows of `width` pixels at `bits` bits each and returns
// how many such rows the store holds. The width is multiplied out in 32 bits, a row
// takes at least one 16-byte unit (so a one-pixel picture still has a pitch), and the
// pitch is capped at kMaxRowParas units.
uint16_t setupPictureBuffer(slides::SlideShow& s, uint16_t width, uint8_t bits);

}  // namespace lumi::video
