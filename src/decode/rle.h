// RLE pictures: two-colour run-length pictures decoded once into the picture store, two
// bits per pixel, and copied to the screen in CGA mode 6 or Hercules graphics.
#pragma once

#include <cstdint>

#include "decode/context.h"

namespace lumi::decode {

// Bytes of the store that an "I" inverts: a full 192-row high-resolution picture.
inline constexpr uint16_t kRleInvertBytes = 12288;
// Bytes of one decoded row.
inline constexpr uint16_t kRleRowBytes = 64;

// Decodes the open file from its first byte into the picture store; sets rleType and rleRows.
void decodeRle(const DecodeContext& s);
// The copy geometry for rleType "H" or "M"; any other type keeps the previous one.
void setRleGeometry(RleState& rle);

}  // namespace lumi::decode
