// The picture store's row geometry for the chosen writer: one store row per picture
// row, each rounded up to whole 16-byte units.
#pragma once

#include <cstdint>

#include "decode/state.h"

namespace lumi::video {

// Longest store row: the pitch must fit a 16-bit count. Wider rows are cut at it.
inline constexpr uint16_t kMaxRowParas = 4095;
// Most rows the decoder may be told of: it takes the count as a signed number.
inline constexpr uint16_t kMaxStoreRows = 32767;

// The store geometry `g` for rows of `width` pixels at `bits` bits each, and how many
// such rows the store in `mem` holds. The width is multiplied out in 32 bits, a row
// takes at least one 16-byte unit (so a one-pixel picture still has a pitch), and the
// pitch is capped at kMaxRowParas units.
uint16_t storeGeometry(const decode::PictureMemory& mem, uint16_t width, uint8_t bits,
                       decode::StoreGeometry& g);

}  // namespace lumi::video
