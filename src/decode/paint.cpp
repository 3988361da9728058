// MacPaint decoding. The packed rows are read as one
// stream: a run may cross a row and, at the end, carry up to 128 bytes past the 720th
// row. Nothing is ever written past the end of the picture store.
#include "decode/paint.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/state.h"

namespace lumi::decode {

namespace {

constexpr uint32_t kLongestRun = 129;

// Stores `value` inverted at out[at], when the store reaches that far.
void put(uint8_t* out, uint32_t limit, uint32_t at, uint8_t value) {
  if (at < limit) out[at] = static_cast<uint8_t>(~value);
}

}  // namespace

void decodePaint(const DecodeContext& s) {
  ReadBufferView(s.pc.bus(), s.decode.mem).setPosition(s.decode.paintDataOffset);

  uint8_t* out = s.pc.bus().ram(s.decode.mem.pictureBuffer.linear());
  const uint32_t limit = std::min(s.decode.mem.storeBytes(), kPaintBytes + kLongestRun);
  uint32_t count = 0;
  while (count < kPaintBytes) {
    const std::optional<uint8_t> head = nextByte(s);
    if (!head) break;
    const auto n = static_cast<int8_t>(*head);
    const uint32_t at = count;
    if (n >= 0) {
      const uint32_t len = static_cast<uint32_t>(n) + 1;
      count += len;  // a run the file cuts short still counts; its bytes stay white
      for (uint32_t i = 0; i < len; ++i) {
        const std::optional<uint8_t> b = nextByte(s);
        if (!b) break;
        put(out, limit, at + i, *b);
      }
    } else {
      const auto len = static_cast<uint32_t>(1 - int32_t{n});  // 2..129
      count += len;
      const std::optional<uint8_t> b = nextByte(s);
      if (!b) break;
      for (uint32_t i = 0; i < len; ++i) put(out, limit, at + i, *b);
    }
  }
  s.decode.paint.paintRows = static_cast<uint16_t>(count / kPaintRowBytes);
}

void loadPaint(const DecodeContext& s) {
  uint8_t* store = s.pc.bus().ram(s.decode.mem.pictureBuffer.linear());
  std::memset(store, 0xFF, std::min(s.decode.mem.storeBytes(), kPaintBytes));
  decodePaint(s);
}

}  // namespace lumi::decode
