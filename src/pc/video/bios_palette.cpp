// Video BIOS colour calls: the CGA background and palette, EGA/VGA palette registers
// and overscan, the VGA/MCGA DAC.
#include "pc/video/ega_vga.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

namespace {

// An RGBI colour number as a 6-bit EGA palette value.
uint8_t rgbiToEga(uint8_t c) { return static_cast<uint8_t>((c & 7) | ((c & 8) ? 0x10 : 0)); }

}  // namespace

// The active card is used if it is an EGA or VGA, otherwise the first such card in the list. With
// neither present the call does nothing.
void VideoBios::writeAttribute(uint8_t index, uint8_t value) {
  // The EGA/VGA ROM talks to its own card even when another one shows the text.
  EgaVgaCard* card = nullptr;
  if (Adapter* a = activeCard(); a && (a->kind() == CardKind::Ega || a->kind() == CardKind::Vga)) {
    card = static_cast<EgaVgaCard*>(a);
  }
  for (Adapter* a : cards_) {
    if (!card && (a->kind() == CardKind::Ega || a->kind() == CardKind::Vga)) card = static_cast<EgaVgaCard*>(a);
  }
  if (!card) return;
  // Reading the status port beside that card's own CRTC makes 0x3C0 expect an index, whatever was
  // written to it before.
  bus_.in8(static_cast<uint16_t>(card->crtcBase() + 6));
  bus_.out8(0x3C0, index);
  bus_.out8(0x3C0, value);
  // The index written above has the palette source bit clear, which cuts the screen off from the
  // palette. Without this last write it would stay blank.
  bus_.out8(0x3C0, ac::kPaletteSource);
}

void VideoBios::setCgaBackground(uint8_t colour) {
  Adapter* card = activeCard();
  if (!card) return;
  switch (card->kind()) {
    case CardKind::Cga:
    case CardKind::PcJr:
    case CardKind::Mcga: {
      // The low five bits are replaced and the top three kept, among them the palette choice in
      // bit 5: 0x30 with colour 1 becomes 0x21. The old value comes from the BIOS data area
      // because port 0x3D9 cannot be read back.
      const uint8_t pal = static_cast<uint8_t>((bus_.bda8(bda::kPalette) & 0xE0) | (colour & 0x1F));
      bus_.setBda8(bda::kPalette, pal);
      bus_.out8(0x3D9, pal);
      break;
    }
    case CardKind::Ega:
    case CardKind::Vga: {
      const uint8_t pal = static_cast<uint8_t>((bus_.bda8(bda::kPalette) & 0xE0) | (colour & 0x1F));
      // The byte is recorded although no CGA port is written, since setCgaPaletteSet later takes
      // the brightness from its bit 4.
      bus_.setBda8(bda::kPalette, pal);
      const uint8_t value = rgbiToEga(colour);
      writeAttribute(ac::kOverscan, value);
      const uint8_t mode = bus_.bda8(bda::kVideoMode);
      // In text modes, 0 to 3 and 7, only the border changes, because attribute 0 is there the
      // black of the text.
      if (mode >= 4 && mode != 7) writeAttribute(0, value);  // graphics: the background too
      if (mode == 4 || mode == 5) {
        // Bit 4 brightens the three foreground colours, as on the CGA.
        const uint8_t bright = (colour & 0x10) ? 8 : 0;
        const uint8_t set = (pal & 0x20) ? 1 : 0;
        // With palette 1 and the bright bit, i = 1 gives 2 + 1 + 8 = 11, light cyan, which
        // rgbiToEga turns into 0x13.
        for (uint8_t i = 1; i < 4; ++i) writeAttribute(i, rgbiToEga(static_cast<uint8_t>(i * 2 + set + bright)));
      }
      break;
    }
    default:
      break;
  }
}

void VideoBios::setCgaPaletteSet(uint8_t set) {
  Adapter* card = activeCard();
  if (!card) return;
  // Only bit 0 of the set counts, and the background and brightness bits are kept: 0x30 with set 0
  // becomes 0x10.
  const uint8_t pal = static_cast<uint8_t>((bus_.bda8(bda::kPalette) & ~0x20) | ((set & 1) ? 0x20 : 0));
  switch (card->kind()) {
    case CardKind::Cga:
    case CardKind::PcJr:
    case CardKind::Mcga:
      bus_.setBda8(bda::kPalette, pal);
      bus_.out8(0x3D9, pal);
      break;
    case CardKind::Ega:
    case CardKind::Vga: {
      bus_.setBda8(bda::kPalette, pal);
      const uint8_t bright = (pal & 0x10) ? 8 : 0;
      for (uint8_t i = 1; i < 4; ++i) {
        // Set 0 gives colours 2, 4 and 6 (green, red, brown), set 1 gives 3, 5 and 7 (cyan,
        // magenta, white). The bright bit adds 8 to each.
        writeAttribute(i, rgbiToEga(static_cast<uint8_t>(i * 2 + (set & 1) + bright)));
      }
      break;
    }
    default:
      break;
  }
}

void VideoBios::setPaletteRegister(uint8_t reg, uint8_t value) {
  // Other indexes are dropped, so a caller cannot reach the attribute controller's mode or panning
  // registers through this call.
  if (reg < 16 || reg == ac::kOverscan) writeAttribute(reg, value);
}

void VideoBios::setOverscan(uint8_t colour) { writeAttribute(ac::kOverscan, colour); }

// Expects 17 bytes: the sixteen palette registers in order, then the overscan. A null pointer
// changes nothing.
void VideoBios::setAllPalette(const uint8_t* regs17) {
  if (!regs17) return;
  for (uint8_t i = 0; i < 16; ++i) writeAttribute(i, regs17[i]);
  writeAttribute(ac::kOverscan, regs17[16]);
}

void VideoBios::setDacRegister(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t rgb[3] = {r, g, b};
  // Sent as a block of one, so the card check and the 6-bit mask there apply here too.
  setDacBlock(index, 1, rgb);
}

void VideoBios::setDacBlock(uint8_t first, uint16_t count, const uint8_t* rgb) {
  bool dac = false;
  for (const Adapter* c : cards_) dac |= c->kind() == CardKind::Vga || c->kind() == CardKind::Mcga;
  if (!dac || !rgb) return;
  // The block is cut at the end of the DAC rather than wrapping to entry 0: first 250 with count
  // 10 writes 6 entries. The caller's buffer needs three bytes for each entry that remains.
  if (count > 256u - first) count = static_cast<uint16_t>(256u - first);
  bus_.out8(0x3C8, first);
  for (uint32_t i = 0; i < count * 3u; ++i) bus_.out8(0x3C9, rgb[i] & 0x3F);
}

}  // namespace lumi::pc
