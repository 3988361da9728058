// The GIF stream parser: the header and logical screen descriptor, then the block loop
// that skips extensions and hands every image block to the colour set-up and the LZW
// decoder, placing each image in RowOutput; the program's image-begins event comes
// between the two.
#pragma once

#include <array>
#include <cstdint>

#include "decode/context.h"

namespace lumi::decode {

// Block introducers.
inline constexpr uint8_t kExtensionBlock = 0x21;  // "!"
inline constexpr uint8_t kImageBlock = 0x2C;      // ","
inline constexpr uint8_t kTrailer = 0x3B;         // ";"

// decodeResult of an unrecognised block type.
inline constexpr uint16_t kBadBlockType = 1;

// Pass start rows and steps of interlaced images, and of the others.
inline constexpr std::array<uint8_t, 4> kInterlacedStart{0, 4, 2, 1};
inline constexpr std::array<uint8_t, 4> kInterlacedStep{8, 8, 4, 2};
inline constexpr std::array<uint8_t, 4> kPlainStart{0, 0, 0, 0};
inline constexpr std::array<uint8_t, 4> kPlainStep{1, 1, 1, 1};

// Screen size class for mode selection: 0 up to 320 wide, then by height 200, 350, more.
uint8_t sizeClass(int16_t width, int16_t height);

// Makes sure the reader holds the file's first block; position is 6 or 0 afterwards.
void rewindToHeader(const DecodeContext& s);
// Reads the header, the logical screen descriptor and the global table from position 0.
void readScreenHeader(const DecodeContext& s);
// The block loop, from the reader's position to the trailer or the first failure; rows
// go to `rows`. The stop flag, the highest row and the widest edge start from 0.
void readBlocks(const DecodeContext& s, RowSink& rows);
// Reads and drops one extension block.
void skipExtension(const DecodeContext& s);
// Reads one image descriptor and its table, places the image and decodes it.
void readImage(const DecodeContext& s, RowSink& rows);

}  // namespace lumi::decode
