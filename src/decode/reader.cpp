// The buffered file reader over the read block's header and data area.
#include "decode/reader.h"

#include <algorithm>
#include <cstring>

#include "decode/read_block.h"

namespace lumi::decode {

// Position and count are written even when the read fails, so both are then 0, the buffer counts
// as used up and the next request comes back here. The block index moves on only after a read that
// gave bytes.
bool refill(const DecodeContext& s) {
  const ReadBufferView h(s.pc.bus(), s.decode.mem);
  h.setPosition(0);
  const pc::FarPtr data = s.decode.mem.readBlock + kHeaderSize;
  const pc::DosResult<uint32_t> got = s.pc.dos().read(h.handle(), data, h.capacity());
  h.setValidCount(got.ok() ? static_cast<uint16_t>(got.value) : 0);
  if (h.validCount() == 0) return false;
  h.setBlockIndex(static_cast<uint16_t>(h.blockIndex() + 1));
  return true;
}

// refill has already counted a successful read, so the index is put back to 0 and the second block
// becomes 1.
void readFirstBlock(const DecodeContext& s) {
  refill(s);
  ReadBufferView(s.pc.bus(), s.decode.mem).setBlockIndex(0);
}

void readBytes(const DecodeContext& s, uint8_t* dst, uint16_t n) {
  const ReadBufferView h(s.pc.bus(), s.decode.mem);
  const uint8_t* data = s.pc.bus().ram(dataLinear(s.decode.mem.readBlock));
  uint16_t done = 0;
  while (done < n) {
    if (h.position() >= h.validCount() && !refill(s)) {
      std::memset(dst + done, kEofFill, n - done);
      break;
    }
    const uint16_t position = h.position();
    // The check above leaves at least one unread byte, so take is never 0 and the loop moves on.
    // With 10 bytes left and n = 30 it copies 10, refills, then copies up to 20.
    const uint16_t take = static_cast<uint16_t>(
        std::min<uint32_t>(n - done, uint32_t{h.validCount()} - position));
    std::memcpy(dst + done, data + position, take);
    done = static_cast<uint16_t>(done + take);
    h.setPosition(static_cast<uint16_t>(position + take));
  }
}

std::optional<uint8_t> nextByte(const DecodeContext& s) {
  const ReadBufferView h(s.pc.bus(), s.decode.mem);
  if (h.position() >= h.validCount() && !refill(s)) return std::nullopt;
  const uint16_t position = h.position();
  h.setPosition(static_cast<uint16_t>(position + 1));
  return *s.pc.bus().ram(dataLinear(s.decode.mem.readBlock) + position);
}

}  // namespace lumi::decode
