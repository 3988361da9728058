// Video BIOS mode set, per card family: the ROM's parameter tables go out through the
// card's ports, then video memory is blanked (unless the caller asked to keep it).
#include "pc/video/bios_tables.h"
#include "pc/video/ega_vga.h"
#include "pc/video/text_render.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

namespace {

constexpr uint16_t kBlankCell = 0x0720;
constexpr uint8_t kVideoEnable = 0x08;  // 0x3x8 bit shared by the CGA-style cards

}  // namespace

void VideoBios::fillWords(uint32_t linear, uint32_t words, uint16_t value) {
  for (uint32_t i = 0; i < words; ++i) bus_.write16(linear + 2 * i, value);
}

std::optional<BiosModeState> VideoBios::programMode(Adapter& card, uint8_t mode, bool clear) {
  switch (card.kind()) {
    case CardKind::Ega:
    case CardKind::Vga: return programEgaVga(card, mode, clear);
    case CardKind::Mcga: return programMcga(card, mode, clear);
    case CardKind::Plain: return programPlain(card, mode, clear);
    default: return programCrtcCard(card, mode, clear);
  }
}

std::optional<BiosModeState> VideoBios::programCrtcCard(Adapter& card, uint8_t mode, bool clear) {
  const bool mono = card.kind() == CardKind::Mda || card.kind() == CardKind::Hercules ||
                    card.kind() == CardKind::HerculesPlus || card.kind() == CardKind::InColor;
  const biostables::CrtcMode* t = mono ? (mode == 7 ? &biostables::monoMode7() : nullptr)
                                       : biostables::cgaMode(mode);
  if (!t) return std::nullopt;
  const uint16_t index = mono ? 0x3B4 : 0x3D4;
  const uint16_t control = static_cast<uint16_t>(index + 4);
  // Video off while the timing changes and memory is cleared.
  bus_.out8(control, t->modeControl & ~kVideoEnable);
  for (uint8_t r = 0; r < t->crtc.size(); ++r) {
    bus_.out8(index, r);
    bus_.out8(static_cast<uint16_t>(index + 1), t->crtc[r]);
  }
  if (clear) {
    const uint32_t base = mono ? 0xB0000 : 0xB8000;
    if (t->graphics) {
      fillWords(base, 0x2000, 0);
    } else {
      fillWords(base, mono ? 0x0800 : 0x2000, kBlankCell);
    }
  }
  bus_.out8(control, t->modeControl);
  if (!mono) bus_.out8(static_cast<uint16_t>(index + 5), t->colourSelect);
  BiosModeState st;
  st.columns = t->columns;
  st.pageSize = t->pageSize;
  st.cursorShape = mono ? 0x0B0C : 0x0607;
  st.crtcPort = index;
  st.modeControl = t->modeControl;
  st.palette = mono ? bus_.bda8(bda::kPalette) : t->colourSelect;
  return st;
}

std::optional<BiosModeState> VideoBios::programEgaVga(Adapter& card, uint8_t mode, bool clear) {
  const auto& ega = static_cast<const EgaVgaCard&>(card);
  const biostables::EgaMode* t = nullptr;
  if (ega.vga()) {
    if (mode == 3) t = &biostables::vgaMode3();
    if (mode == 7) t = &biostables::vgaMode7();
  } else {
    // The EGA's switches say which monitor it drives, and so which modes it has.
    const uint8_t display = biostables::kEgaSwitchDisplay[(bus_.bda8(bda::kEgaSwitches) & 15) >> 1];
    if (mode == 3 && display == 3) t = &biostables::egaMode3Enhanced();
    if (mode == 3 && display == 2) t = &biostables::egaMode3Cga();
    if (mode == 7 && display == 1) t = &biostables::egaMode7();
  }
  if (!t) return std::nullopt;

  bus_.out8(0x3C4, 0x00);
  bus_.out8(0x3C5, 0x01);  // synchronous reset while the clocks change
  for (uint8_t i = 0; i < t->seq.size(); ++i) {
    bus_.out8(0x3C4, static_cast<uint8_t>(i + 1));
    bus_.out8(0x3C5, t->seq[i]);
  }
  bus_.out8(0x3C2, t->misc);
  bus_.out8(0x3C4, 0x00);
  bus_.out8(0x3C5, 0x03);

  const uint16_t crtc = (t->misc & misc::kColourPorts) ? 0x3D4 : 0x3B4;
  bus_.out8(crtc, vcrtc::kVRetraceEnd);
  bus_.out8(static_cast<uint16_t>(crtc + 1), 0x00);  // lift the VGA's write protection
  for (uint8_t r = 0; r < t->crtc.size(); ++r) {
    bus_.out8(crtc, r);
    bus_.out8(static_cast<uint16_t>(crtc + 1), t->crtc[r]);
  }
  bus_.in8(static_cast<uint16_t>(crtc + 6));  // attribute flip-flop to index
  for (uint8_t r = 0; r < t->attr.size(); ++r) {
    bus_.out8(0x3C0, r);
    bus_.out8(0x3C0, t->attr[r]);
  }
  if (ega.vga()) {
    bus_.out8(0x3C0, ac::kColourSelect);
    bus_.out8(0x3C0, 0x00);
  }
  for (uint8_t r = 0; r < t->gc.size(); ++r) {
    bus_.out8(0x3CE, r);
    bus_.out8(0x3CF, t->gc[r]);
  }
  if (ega.vga()) {
    bus_.out8(0x3C6, 0xFF);
    bus_.out8(0x3C8, 0x00);
    for (uint8_t v = 0; v < 64; ++v) {
      for (int c = 0; c < 3; ++c) {
        bus_.out8(0x3C9, mode == 7 ? biostables::monoDacLevel(v) : biostables::egaDacComponent(v, c));
      }
    }
  }
  if (clear) fillWords(mode == 7 ? 0xB0000 : 0xB8000, 0x4000, kBlankCell);
  bus_.out8(0x3C0, ac::kPaletteSource);  // the screen shows the palette again

  BiosModeState st;
  st.columns = t->columns;
  st.pageSize = t->pageSize;
  st.cursorShape = mode == 7 ? 0x0B0C : 0x0607;
  st.crtcPort = crtc;
  st.modeControl = 0x29;
  st.palette = 0x30;
  st.rows = t->rows;
  st.charHeight = t->charHeight;
  st.egaFamily = true;
  return st;
}

std::optional<BiosModeState> VideoBios::programMcga(Adapter&, uint8_t mode, bool clear) {
  if (mode != 3) return std::nullopt;
  bus_.out8(0x3D8, 0x21);
  for (uint8_t r = 0x0C; r <= 0x0F; ++r) {
    bus_.out8(0x3D4, r);
    bus_.out8(0x3D5, 0x00);
  }
  bus_.out8(0x3C6, 0xFF);
  bus_.out8(0x3C8, 0x00);
  for (uint32_t rgb : kRgbiColours) {
    for (int shift = 16; shift >= 0; shift -= 8) bus_.out8(0x3C9, static_cast<uint8_t>((rgb >> shift & 0xFF) >> 2));
  }
  if (clear) fillWords(0xB8000, 0x4000, kBlankCell);
  bus_.out8(0x3D8, 0x29);
  bus_.out8(0x3D9, 0x30);
  BiosModeState st;
  st.charHeight = 16;
  st.egaFamily = true;
  return st;
}

std::optional<BiosModeState> VideoBios::programPlain(Adapter&, uint8_t mode, bool clear) {
  if (mode != 3) return std::nullopt;
  if (clear) fillWords(0xB8000, 0x2000, kBlankCell);
  return BiosModeState{};
}

}  // namespace lumi::pc
