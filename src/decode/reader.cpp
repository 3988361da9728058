// The buffered file reader over the read block's header and data area.
#include "decode/reader.h"

#include <algorithm>
#include <cstring>

#include "decode/read_block.h"
#include "slides/show.h"

namespace lumi::decode {

namespace {

// The refill on a host copy of the header; the caller stores the header back.
bool refillHeader(slides::SlideShow& s, ReadHeader& h) {
  h.position = 0;
  const pc::FarPtr data = s.show.readBlock + kHeaderSize;
  const pc::DosResult<uint32_t> got = s.pc.dos().read(h.handle, data, h.capacity);
  h.validCount = got.ok() ? static_cast<uint16_t>(got.value) : 0;
  if (h.validCount == 0) return false;
  h.blockIndex = static_cast<uint16_t>(h.blockIndex + 1);
  return true;
}

}  // namespace

bool refill(slides::SlideShow& s) {
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  const bool ok = refillHeader(s, h);
  storeHeader(s.pc.bus(), s.show.readBlock, h);
  return ok;
}

void readFirstBlock(slides::SlideShow& s) {
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  refillHeader(s, h);
  h.blockIndex = 0;
  storeHeader(s.pc.bus(), s.show.readBlock, h);
}

void readBytes(slides::SlideShow& s, uint8_t* dst, uint16_t n) {
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  const uint8_t* data = s.pc.bus().ram(dataLinear(s.show.readBlock));
  uint16_t done = 0;
  while (done < n) {
    if (h.position >= h.validCount && !refillHeader(s, h)) {
      std::memset(dst + done, kEofFill, n - done);
      break;
    }
    const uint16_t take = static_cast<uint16_t>(
        std::min<uint32_t>(n - done, uint32_t{h.validCount} - h.position));
    std::memcpy(dst + done, data + h.position, take);
    done = static_cast<uint16_t>(done + take);
    h.position = static_cast<uint16_t>(h.position + take);
  }
  storeHeader(s.pc.bus(), s.show.readBlock, h);
}

std::optional<uint8_t> nextByte(slides::SlideShow& s) {
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  std::optional<uint8_t> out;
  if (h.position < h.validCount || refillHeader(s, h)) {
    out = *s.pc.bus().ram(dataLinear(s.show.readBlock) + h.position);
    h.position = static_cast<uint16_t>(h.position + 1);
  }
  storeHeader(s.pc.bus(), s.show.readBlock, h);
  return out;
}

}  // namespace lumi::decode
