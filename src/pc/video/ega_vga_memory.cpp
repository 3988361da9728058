// The CPU's path into EGA/VGA memory: plane selection (planar, odd/even, chain 4), the
// latches, the read modes (read map, colour compare) and the write modes with set/reset,
// rotation, the logical function and the bit mask.
#include <array>
#include <bit>
#include <cstring>

#include "pc/video/ega_vga.h"

namespace lumi::pc {

uint8_t EgaVgaCard::read8(uint32_t linear) {
  const uint32_t a = linear - windowBase();
  uint32_t offset = a;
  int plane = gc_[gc::kReadMap] & 3;
  if (vga() && (seq_[seq::kMemoryMode] & seq::kChain4)) {
    offset = a & ~3u;
    plane = static_cast<int>(a & 3);
  } else if (gc_[gc::kMode] & gc::kOddEven) {
    offset = a & ~1u;
    plane = (plane & 2) | static_cast<int>(a & 1);
  }
  offset &= planeMask_;
  for (int p = 0; p < 4; ++p) latch_[p] = planes_[p][offset];
  if (!(gc_[gc::kMode] & gc::kReadMode1)) return latch_[plane];
  // Colour compare: a bit is set where every plane that counts matches the colour.
  uint8_t match = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if (!((gc_[gc::kColourDontCare] >> p) & 1)) continue;
    const uint8_t want = ((gc_[gc::kColourCompare] >> p) & 1) ? 0xFF : 0x00;
    match &= static_cast<uint8_t>(~(latch_[p] ^ want));
  }
  return match;
}

// Write mode 0 with no rotation, logical function, set/reset (on the planes written) or
// bit mask: what the BIOS leaves set, under which a byte lands unchanged in each plane.
// Taken apart from the general path because whole screens are cleared and written so.
bool EgaVgaCard::plainWrite(uint8_t planes) const {
  return (gc_[gc::kMode] & 3) == 0 && (gc_[gc::kRotate] & 0x1F) == 0 &&
         (gc_[gc::kEnableSetReset] & planes) == 0 && gc_[gc::kBitMask] == 0xFF;
}

uint8_t EgaVgaCard::aluAndMask(int plane, uint8_t data, uint8_t mask) const {
  const uint8_t latch = latch_[plane];
  switch ((gc_[gc::kRotate] >> 3) & 3) {
    case 1: data &= latch; break;
    case 2: data |= latch; break;
    case 3: data ^= latch; break;
    default: break;
  }
  return static_cast<uint8_t>((data & mask) | (latch & ~mask));
}

EgaVgaCard::PlaneSlot EgaVgaCard::writeSlot(uint32_t a) const {
  PlaneSlot slot{static_cast<uint8_t>(seq_[seq::kMapMask] & 0x0F), a};
  if (vga() && (seq_[seq::kMemoryMode] & seq::kChain4)) {
    slot.planes &= static_cast<uint8_t>(1u << (a & 3));
    slot.offset = a & ~3u;
  } else if (!(seq_[seq::kMemoryMode] & seq::kNoOddEven)) {
    slot.planes &= (a & 1) ? 0x0A : 0x05;
    slot.offset = a & ~1u;
  }
  slot.offset &= planeMask_;
  return slot;
}

bool EgaVgaCard::storePlain(PlaneSlot slot, uint8_t value) {
  bool changed = false;
  for (int p = 0; p < 4; ++p) {
    if (!((slot.planes >> p) & 1)) continue;
    uint8_t& cell = planes_[p][slot.offset];
    changed |= cell != value;
    cell = value;
  }
  return changed;
}

// Write mode 2, the 16-colour writers' way for every pixel: each plane's byte is one bit
// of the value spread out, through the logical function and the bit mask. The four
// planes are worked out at once in the bytes of one word, byte p for plane p.
bool EgaVgaCard::storeMode2(PlaneSlot slot, uint8_t value) {
  const uint32_t latch = latch_[0] | latch_[1] << 8 | latch_[2] << 16 | uint32_t{latch_[3]} << 24;
  static constexpr auto kSpread = [] {
    std::array<uint32_t, 16> t{};
    for (uint32_t v = 0; v < 16; ++v) {
      for (uint32_t p = 0; p < 4; ++p) t[v] |= ((v >> p) & 1) * (0xFFu << (8 * p));
    }
    return t;
  }();
  uint32_t data = kSpread[value & 0x0F];
  switch ((gc_[gc::kRotate] >> 3) & 3) {
    case 1: data &= latch; break;
    case 2: data |= latch; break;
    case 3: data ^= latch; break;
    default: break;
  }
  const uint32_t mask = gc_[gc::kBitMask] * 0x01010101u;
  const uint32_t result = (data & mask) | (latch & ~mask);
  bool changed = false;
  for (int p = 0; p < 4; ++p) {
    if (!((slot.planes >> p) & 1)) continue;
    const auto v = static_cast<uint8_t>(result >> (8 * p));
    uint8_t& cell = planes_[p][slot.offset];
    changed |= cell != v;
    cell = v;
  }
  return changed;
}

void EgaVgaCard::write8(uint32_t linear, uint8_t value) {
  const PlaneSlot slot = writeSlot(linear - windowBase());
  const uint8_t planes = slot.planes;
  const uint32_t offset = slot.offset;
  if (plainWrite(planes)) {
    if (storePlain(slot, value)) touched();
    return;
  }
  if ((gc_[gc::kMode] & 3) == 2 && bus_.fastWrites()) {
    if (storeMode2(slot, value)) touched();
    return;
  }
  const uint8_t rotated = std::rotr(value, gc_[gc::kRotate] & 7);
  const uint8_t setReset = gc_[gc::kSetReset];
  const uint8_t bitMask = gc_[gc::kBitMask];
  bool changed = false;
  for (int p = 0; p < 4; ++p) {
    if (!((planes >> p) & 1)) continue;
    const uint8_t srFill = ((setReset >> p) & 1) ? 0xFF : 0x00;
    uint8_t result = 0;
    switch (gc_[gc::kMode] & 3) {
      case 0: {
        const uint8_t data = ((gc_[gc::kEnableSetReset] >> p) & 1) ? srFill : rotated;
        result = aluAndMask(p, data, bitMask);
        break;
      }
      case 1:
        result = latch_[p];
        break;
      case 2:
        result = aluAndMask(p, ((value >> p) & 1) ? 0xFF : 0x00, bitMask);
        break;
      default:
        result = aluAndMask(p, srFill, rotated & bitMask);
        break;
    }
    uint8_t& cell = planes_[p][offset];
    changed |= cell != result;
    cell = result;
  }
  if (changed) touched();
}

// Plain writes of whole runs (rows of the 256-colour modes, the BIOS clearing memory):
// each byte lands unchanged in the planes its address and the map mask pick, with the
// write-mode test done once for the run. Anything else goes byte by byte.
void EgaVgaCard::writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) {
  // The map mask covers every plane an address can pick, so one test serves the run.
  const auto mapMask = static_cast<uint8_t>(seq_[seq::kMapMask] & 0x0F);
  if (!plainWrite(mapMask) || !bus_.fastWrites()) {
    MemoryDevice::writeBlock(linear, src, n);
    return;
  }
  const uint32_t a = linear - windowBase();
  const bool chain4 = vga() && (seq_[seq::kMemoryMode] & seq::kChain4);
  const bool inPlane = (a & planeMask_) + n <= planeMask_ + 1;  // no wrap at the plane's end
  bool changed = false;
  if (chain4 && mapMask == 0x0F && inPlane) {
    changed = storeChained(a, src, n);
  } else if (!chain4 && (seq_[seq::kMemoryMode] & seq::kNoOddEven) && inPlane) {
    // Planar: the run goes as it is into every plane the map mask picks.
    for (int p = 0; p < 4; ++p) {
      if (!((mapMask >> p) & 1)) continue;
      uint8_t* cells = &planes_[p][a & planeMask_];
      changed = changed || std::memcmp(cells, src, n) != 0;
      std::memcpy(cells, src, n);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) changed |= storePlain(writeSlot(a + i), src[i]);
  }
  if (changed) touched();
}

// Chain 4 with every plane enabled: byte a + i goes to plane (a + i) mod 4 at offset
// (a + i) rounded down to four, so four bytes in a row share one offset.
bool EgaVgaCard::storeChained(uint32_t a, const uint8_t* src, uint32_t n) {
  uint8_t diff = 0;
  uint32_t i = 0;
  auto one = [&](uint32_t at, uint8_t v) {
    uint8_t& cell = planes_[at & 3][(at & ~3u) & planeMask_];
    diff |= static_cast<uint8_t>(cell ^ v);
    cell = v;
  };
  for (; i < n && ((a + i) & 3) != 0; ++i) one(a + i, src[i]);
  uint8_t* const p0 = planes_[0].data();
  uint8_t* const p1 = planes_[1].data();
  uint8_t* const p2 = planes_[2].data();
  uint8_t* const p3 = planes_[3].data();
  if constexpr (std::endian::native == std::endian::little) {
    // Sixteen bytes a step in four lanes of four: lane k holds the bytes for offset
    // o + 4k, plane p's in its byte p; each plane takes the low byte of its lanes and
    // keeps its three bytes between them.
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes differs{};
    for (; i + 16 <= n; i += 16) {
      const uint32_t o = (a + i) & planeMask_;
      Lanes in;
      std::memcpy(&in, src + i, sizeof in);
      for (uint8_t* plane : {p0, p1, p2, p3}) {
        Lanes old;
        std::memcpy(&old, plane + o, sizeof old);
        const Lanes now = (old & ~0xFFu) | (in & 0xFFu);
        differs |= old ^ now;
        std::memcpy(plane + o, &now, sizeof now);
        in >>= 8;
      }
    }
    diff |= static_cast<uint8_t>((differs[0] | differs[1] | differs[2] | differs[3]) != 0);
  }
  for (; i + 4 <= n; i += 4) {
    const uint32_t o = (a + i) & planeMask_;
    const uint8_t* s = src + i;
    diff |= static_cast<uint8_t>((p0[o] ^ s[0]) | (p1[o] ^ s[1]) | (p2[o] ^ s[2]) | (p3[o] ^ s[3]));
    p0[o] = s[0];
    p1[o] = s[1];
    p2[o] = s[2];
    p3[o] = s[3];
  }
  for (; i < n; ++i) one(a + i, src[i]);
  return diff != 0;
}

}  // namespace lumi::pc
