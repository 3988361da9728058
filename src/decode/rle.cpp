// RLE pictures. The runs are printable characters with a bias of 32 and fill the
// picture without row marks, so only the count of pixels places them. Decoding stops
// at the end of the picture store.
#include "decode/rle.h"

#include <algorithm>
#include <optional>

#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/state.h"

namespace lumi::decode {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBias = 32;
constexpr uint8_t kDarkBits = 0x00;
constexpr uint8_t kLitBits = 0x03;

// Assembles pixels four to a byte into the picture store, never past its end.
struct PixelSink {
  uint8_t* store;      // first byte of the picture store
  uint32_t limit;      // bytes the store holds
  uint32_t stored = 0; // bytes stored so far
  uint8_t byte = 0;    // byte being assembled
  uint8_t shift = 6;   // bit position of the next pixel's pair

  bool full() const { return stored >= limit; }
  void emit(uint8_t bits, uint8_t n) {
    for (uint8_t i = 0; i < n && !full(); ++i) {
      byte = static_cast<uint8_t>(byte | bits << shift);
      if (shift == 0) {
        store[stored++] = byte;
        byte = 0;
        shift = 6;
      } else {
        shift = static_cast<uint8_t>(shift - 2);
      }
    }
  }
};

// The next byte with the bias taken off, or nothing at the end of the file or at a
// byte below the bias, which closes the runs.
std::optional<uint8_t> nextRun(const DecodeContext& s) {
  const std::optional<uint8_t> b = nextByte(s);
  if (!b || *b < kBias) return std::nullopt;
  return static_cast<uint8_t>(*b - kBias);
}

// Reads up to and including ESC "G"; false when the file ends first. The byte after an
// ESC that is not "G" is not looked at again, so ESC ESC "G" is passed over.
bool findEscape(const DecodeContext& s) {
  for (;;) {
    const std::optional<uint8_t> b = nextByte(s);
    if (!b) return false;
    if (*b != kEsc) continue;
    const std::optional<uint8_t> g = nextByte(s);
    if (!g) return false;
    if (*g == 'G') return true;
  }
}

}  // namespace

void decodeRle(const DecodeContext& s) {
  RleState& rle = s.decode.rle;
  rle.rleType = ' ';
  rle.rleRows = 0;
  // The picture starts at the file's first byte, which detection left at data[0].
  ReadBufferView(s.pc.bus(), s.decode.mem).setPosition(0);

  PixelSink out{s.pc.bus().ram(s.decode.mem.pictureBuffer.linear()), s.decode.mem.storeBytes()};
  if (findEscape(s)) {
    if (const std::optional<uint8_t> type = nextByte(s)) {
      rle.rleType = *type;
      while (!out.full()) {
        const std::optional<uint8_t> dark = nextRun(s);
        if (!dark) break;
        out.emit(kDarkBits, *dark);
        const std::optional<uint8_t> lit = nextRun(s);
        if (!lit) break;
        out.emit(kLitBits, *lit);
      }
    }
  }
  rle.rleRows = static_cast<uint16_t>(std::min<uint32_t>(out.stored / kRleRowBytes, 0xFFFF));
}

void setRleGeometry(RleState& rle) {
  if (rle.rleType == 'H') {
    rle.rleLeft = 8;
    rle.rleGap = 16;
    rle.rlePairs = static_cast<uint16_t>(rle.rleRows / 2u);
    rle.rleWords = 32;
  } else if (rle.rleType == 'M') {
    rle.rleLeft = 8;
    rle.rleGap = 48;
    rle.rlePairs = rle.rleRows;
    rle.rleWords = 16;
  }
}

}  // namespace lumi::decode
