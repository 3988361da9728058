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
  std::memcpy(latch_.data(), &memory_[quad(offset)], 4);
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

namespace {

// Byte p all ones for each bit p of `planes`.
constexpr auto kPlaneBytes = [] {
  std::array<uint32_t, 16> t{};
  for (uint32_t v = 0; v < 16; ++v) {
    for (uint32_t p = 0; p < 4; ++p) t[v] |= ((v >> p) & 1) * (0xFFu << (8 * p));
  }
  return t;
}();

// Puts the bytes of `value` that `keep` selects into the 32-bit word at `at`; true
// when that changed it.
bool storeWord(uint8_t* at, uint32_t value, uint32_t keep) {
  uint32_t old;
  std::memcpy(&old, at, 4);
  const uint32_t now = (old & ~keep) | (value & keep);
  std::memcpy(at, &now, 4);
  return now != old;
}

}  // namespace

bool EgaVgaCard::storePlain(PlaneSlot slot, uint8_t value) {
  return storeWord(&memory_[quad(slot.offset)], value * 0x01010101u, kPlaneBytes[slot.planes & 15]);
}

// Write mode 2, the 16-colour writers' way for every pixel: each plane's byte is one bit
// of the value spread out, through the logical function and the bit mask. The four
// planes are worked out at once in the bytes of one word, byte p for plane p.
bool EgaVgaCard::storeMode2(PlaneSlot slot, uint8_t value) {
  uint32_t latch;
  std::memcpy(&latch, latch_.data(), 4);
  uint32_t data = kPlaneBytes[value & 0x0F];
  switch ((gc_[gc::kRotate] >> 3) & 3) {
    case 1: data &= latch; break;
    case 2: data |= latch; break;
    case 3: data ^= latch; break;
    default: break;
  }
  const uint32_t mask = gc_[gc::kBitMask] * 0x01010101u;
  const uint32_t result = (data & mask) | (latch & ~mask);
  return storeWord(&memory_[quad(slot.offset)], result, kPlaneBytes[slot.planes & 15]);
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
    uint8_t& at = cell(p, offset);
    changed |= at != result;
    at = result;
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
  const uint32_t at = a & planeMask_;
  const bool inPlane = at + n <= planeMask_ + 1;  // no wrap at the plane's end
  bool changed = false;
  if (chain4 && mapMask == 0x0F && inPlane) {
    // Byte a + i in plane (a + i) mod 4 at offset a + i rounded down: index a + i.
    uint8_t* cells = &memory_[at];
    changed = std::memcmp(cells, src, n) != 0;
    std::memcpy(cells, src, n);
  } else if (!chain4 && (seq_[seq::kMemoryMode] & seq::kNoOddEven) && inPlane) {
    changed = storePlanar(mapMask, at, src, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) changed |= storePlain(writeSlot(a + i), src[i]);
  }
  if (changed) touched();
}

// Planar: the run goes as it is into every plane the mask picks.
bool EgaVgaCard::storePlanar(uint8_t planes, uint32_t offset, const uint8_t* src, uint32_t n) {
  const uint32_t keep = kPlaneBytes[planes & 15];
  bool changed = false;
  for (uint32_t i = 0; i < n; ++i) {
    changed |= storeWord(&memory_[quad(offset + i)], src[i] * 0x01010101u, keep);
  }
  return changed;
}

}  // namespace lumi::pc
