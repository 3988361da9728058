// The buffered file reader every picture decoder reads through. It never seeks: each
// refill asks for a whole data area's worth of bytes from the file's current offset,
// and bytes are handed out from the data area in order. End of file and a read error
// look the same (an empty refill); after it every request tries once more.
#pragma once

#include <cstdint>
#include <optional>

#include "decode/context.h"

namespace lumi::decode {

// The DOS end-of-file character that readBytes puts in place of missing bytes.
inline constexpr uint8_t kEofFill = 0x1A;

// Reads the next data area's worth from the file; false at the end or after a failed read.
bool refill(const DecodeContext& s);
// refill, counted as the file's first block whatever it gave.
void readFirstBlock(const DecodeContext& s);
// Copies n bytes from the reader; bytes past the end of the file read as 0x1A.
void readBytes(const DecodeContext& s, uint8_t* dst, uint16_t n);
// The next byte, or nothing at the end of the file.
std::optional<uint8_t> nextByte(const DecodeContext& s);

}  // namespace lumi::decode
