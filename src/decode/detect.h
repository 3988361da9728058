// File kind detection: reads the first block of a freshly opened picture file into the
// reader and tells GIF, RLE and MacPaint pictures apart by their first bytes alone.
#pragma once

#include <cstdint>

#include "decode/context.h"

namespace lumi::decode {

// Where MacPaint data begins in the first block.
inline constexpr uint16_t kPaintBehindMacBinary = 640;
inline constexpr uint16_t kPaintPlain = 512;

// The kind told by a file's first bytes alone: `data` holds at least its first 641 bytes,
// zeros behind a short file's end. paintDataOffset is set for MacPaint.
ImageKind classifyFirstBytes(const uint8_t* data, uint16_t& paintDataOffset);

// Takes the open file `handle` as the picture: reads its first block and tells its kind
// (setting paintDataOffset for MacPaint).
ImageKind detectKind(const DecodeContext& s, uint16_t handle);

}  // namespace lumi::decode
