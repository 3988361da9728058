// Video BIOS write dot (AH=0x0C) in every graphics mode: the CGA layout at 0xB8000 (which
// the EGA, VGA and MCGA reproduce), the PCjr's four banks, EGA/VGA planes through the
// graphics controller, and the linear modes at 0xA0000. Bit 7 of the colour XORs the dot.
#include "pc/video/ega_vga.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

namespace {

constexpr uint8_t kXorDot = 0x80;

bool isPlanarMode(const Adapter& card, uint8_t mode) {
  if (card.kind() != CardKind::Ega && card.kind() != CardKind::Vga) return false;
  if (card.build().mode480 >= 8 && mode == card.build().mode480) return true;
  return mode == 0x0D || mode == 0x0E || mode == 0x10 || mode == 0x12 ||
         (mode == 0x11 && card.kind() == CardKind::Vga);
}

}  // namespace

void VideoBios::writePlanarDot(uint32_t at, uint8_t bit, uint8_t colour) {
  // Write mode 2 under a one-pixel bit mask, after a read that loads the latches.
  bus_.out8(0x3C4, seq::kMapMask);
  bus_.out8(0x3C5, 0x0F);
  bus_.out8(0x3CE, gc::kRotate);
  bus_.out8(0x3CF, (colour & kXorDot) ? 0x18 : 0x00);
  bus_.out8(0x3CE, gc::kMode);
  bus_.out8(0x3CF, 0x02);
  bus_.out8(0x3CE, gc::kBitMask);
  bus_.out8(0x3CF, static_cast<uint8_t>(0x80 >> bit));
  bus_.read8(at);
  bus_.write8(at, colour & 0x0F);
  bus_.out8(0x3CF, 0xFF);
  bus_.out8(0x3CE, gc::kMode);
  bus_.out8(0x3CF, 0x00);
  bus_.out8(0x3CE, gc::kRotate);
  bus_.out8(0x3CF, 0x00);
}

void VideoBios::writeDot(uint8_t page, uint16_t x, uint16_t y, uint8_t colour) {
  (void)page;
  Adapter* card = activeCard();
  if (!card || card->monochrome()) return;
  const uint8_t mode = bus_.bda8(bda::kVideoMode);
  const bool xorDot = (colour & kXorDot) != 0;
  auto store = [&](uint32_t at, uint8_t mask, uint8_t value) {
    const uint8_t old = bus_.read8(at);
    value &= mask;
    bus_.write8(at, xorDot ? static_cast<uint8_t>(old ^ value) : static_cast<uint8_t>((old & ~mask) | value));
  };
  if (mode >= 4 && mode <= 6 && card->kind() != CardKind::Plain) {
    // CGA graphics: even lines in the first bank, odd lines 8 KB further on.
    if (x >= (mode == 6 ? 640 : 320) || y >= 200) return;
    const int bits = mode == 6 ? 1 : 2;
    const uint32_t perByte = 8u / bits;
    const uint32_t at = 0xB8000 + (y & 1u) * 0x2000 + (y >> 1) * 80u + x / perByte;
    const int shift = static_cast<int>((perByte - 1 - x % perByte) * bits);
    store(at, static_cast<uint8_t>(((1 << bits) - 1) << shift), static_cast<uint8_t>(colour << shift));
    return;
  }
  if (card->kind() == CardKind::PcJr && (mode == 9 || mode == 10)) {
    // Four banks of 8 KB, scan line y in bank y mod 4, 160 bytes a line.
    if (x >= (mode == 9 ? 320 : 640) || y >= 200) return;
    const uint32_t line = 0xB8000 + (y & 3u) * 0x2000 + (y >> 2) * 160u;
    if (mode == 9) {
      const int shift = (x & 1) ? 0 : 4;
      store(line + x / 2u, static_cast<uint8_t>(0x0F << shift), static_cast<uint8_t>(colour << shift));
    } else {
      const uint32_t pair = line + (x / 8u) * 2;
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
      store(pair, mask, (colour & 1) ? mask : 0);
      store(pair + 1, mask, (colour & 2) ? mask : 0);
    }
    return;
  }
  if (isPlanarMode(*card, mode)) {
    const uint32_t columns = bus_.bda16(bda::kColumns);
    const uint32_t offset = y * columns + x / 8u;
    if (x >= columns * 8 || offset >= 0x10000) return;
    writePlanarDot(0xA0000 + offset, static_cast<uint8_t>(x % 8), colour);
    return;
  }
  const bool linear = card->kind() == CardKind::Vga || card->kind() == CardKind::Mcga;
  if (linear && mode == 0x13) {
    if (x >= 320 || y >= 200) return;
    bus_.write8(0xA0000 + y * 320u + x, colour);  // all eight bits are colour here
  } else if (card->kind() == CardKind::Mcga && mode == 0x11) {
    if (x >= 640 || y >= 480) return;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    store(0xA0000 + y * 80u + x / 8u, mask, (colour & 1) ? mask : 0);
  }
}

}  // namespace lumi::pc
