// Video BIOS mode set, per card family: the ROM's parameter tables go out through the
// card's ports, then video memory is blanked (unless the caller asked to keep it).
#include <algorithm>
#include <array>

#include "pc/video/bios_tables.h"
#include "pc/video/ega_vga.h"
#include "pc/video/text_render.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

namespace {

constexpr uint8_t kVideoEnable = 0x08;  // 0x3x8 bit shared by the CGA-style cards

}  // namespace

// The address is linear and in bytes, while the count is in 16-bit words. A count of 0x4000
// therefore writes 32768 bytes, in eight runs of 4096, and a count of zero writes nothing.
void VideoBios::fillWords(uint32_t linear, uint32_t words, uint16_t value) {
  // As a string store would: word after word, here handed over in runs.
  std::array<uint8_t, 4096> run;
  // Low byte first, as the PC stores words. The run length is even, so each run starts on a low
  // byte and no word is split between two runs.
  for (size_t i = 0; i < run.size(); i += 2) {
    run[i] = static_cast<uint8_t>(value);
    run[i + 1] = static_cast<uint8_t>(value >> 8);
  }
  uint32_t bytes = words * 2;
  while (bytes > 0) {
    const uint32_t n = std::min<uint32_t>(bytes, run.size());
    bus_.writeBlock(linear, run.data(), n);
    linear += n;
    bytes -= n;
  }
}

// A nullopt means the card has no such mode. Each branch decides that before its first port write,
// so a refused mode leaves the registers and video memory as they were.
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
  // The PCjr's own modes are tried first because the CGA table below stops at mode 6. Its other
  // modes take the ordinary CGA path.
  if (card.kind() == CardKind::PcJr && biostables::pcjrMode(mode)) return programPcjr(mode, clear);
  const biostables::CrtcMode* t = mono ? (mode == 7 ? &biostables::monoMode7() : nullptr)
                                       : biostables::cgaMode(mode);
  if (!t) return std::nullopt;
  // A mode 9 or 10 set earlier leaves its own values in the gate array. The writes below go only
  // to the 6845 and the CGA ports, so the gate array has to be put back here.
  if (card.kind() == CardKind::PcJr) writePcjrGate(0x00, 0x00, 0x0F);  // the CGA's own modes
  const uint16_t index = mono ? 0x3B4 : 0x3D4;
  // The mode control port lies four above the CRTC index, at 0x3B8 or 0x3D8, and the colour select
  // one further on at 0x3D9.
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
      // Counts are in words: 0x0800 covers the 4 KB of a monochrome text screen, 0x2000 the CGA's
      // full 16 KB.
      fillWords(base, mono ? 0x0800 : 0x2000, kBlankCell);
    }
  }
  bus_.out8(control, t->modeControl);
  if (!mono) bus_.out8(static_cast<uint16_t>(index + 5), t->colourSelect);
  BiosModeState st;
  st.columns = t->columns;
  st.pageSize = t->pageSize;
  // The high byte is the cursor's first scan line and the low byte its last: 11 to 12 on a
  // monochrome card, 6 to 7 in the CGA's 8-line cell.
  st.cursorShape = mono ? 0x0B0C : 0x0607;
  st.crtcPort = index;
  st.modeControl = t->modeControl;
  // Monochrome cards get no colour select write, so the byte already in the BIOS data area is
  // carried over unchanged.
  st.palette = mono ? bus_.bda8(bda::kPalette) : t->colourSelect;
  return st;
}

namespace {

// The table a card's ROM has for a mode, given the monitor its switches name.
const biostables::EgaMode* egaVgaTable(const EgaVgaCard& card, uint8_t mode, uint8_t display) {
  const uint8_t mode480 = card.build().mode480;
  // Numbers below 8 cannot be claimed, so the standard modes 0 to 7 keep their own tables. A VGA
  // reuses its mode 0x12 table under the chosen number, while an EGA also needs the enhanced
  // display.
  if (mode480 >= 8 && mode == mode480) {
    if (card.vga()) return biostables::vgaGraphicsMode(0x12);
    return display == 3 ? &biostables::egaMode480() : nullptr;
  }
  if (card.vga()) {
    if (mode == 3) return &biostables::vgaMode3();
    if (mode == 7) return &biostables::vgaMode7();
    return biostables::vgaGraphicsMode(mode);
  }
  if (mode == 3 && display == 3) return &biostables::egaMode3Enhanced();
  if (mode == 3 && display == 2) return &biostables::egaMode3Cga();
  if (mode == 7 && display == 1) return &biostables::egaMode7();
  const biostables::EgaMode* g = biostables::egaGraphicsMode(mode);
  // A CGA-type monitor has only the 200-line modes; a mono one no colour graphics.
  if (!g || display == 1 || display == 0) return nullptr;
  // Characters of 8 lines mark the 200-line modes (25 rows of 8), the only ones a CGA-type monitor
  // can follow.
  if (display == 2 && g->charHeight != 8) return nullptr;
  return g;
}

// Which colours a VGA's DAC gets with a mode.
enum class DacLoad : uint8_t { Ega64, Cga, Mono, Colour256 };

DacLoad dacLoadFor(const biostables::EgaMode& t, uint8_t mode) {
  // Mode 7 goes by its number and so comes first. After it, bit 6 of the graphics controller's
  // mode register marks the 256-colour mode.
  if (mode == 7) return DacLoad::Mono;
  if (t.gc[gc::kMode] & 0x40) return DacLoad::Colour256;
  const bool graphics = (t.gc[gc::kMisc] & gc::kGraphics) != 0;
  // Graphics with 8-line characters get the CGA reading of palette values. Text and the taller
  // graphics modes get the 64 EGA colours.
  return graphics && t.charHeight == 8 ? DacLoad::Cga : DacLoad::Ega64;
}

uint8_t dacComponent(DacLoad load, uint8_t v, int c) {
  switch (load) {
    // The component number is ignored here: red, green and blue get the same level, which makes a
    // grey.
    case DacLoad::Mono: return biostables::monoDacLevel(v);
    case DacLoad::Cga: return biostables::cgaDacComponent(v, c);
    case DacLoad::Colour256: return biostables::vga256DacComponent(v, c);
    default: return biostables::egaDacComponent(v, c);
  }
}

}  // namespace

std::optional<BiosModeState> VideoBios::programEgaVga(Adapter& card, uint8_t mode, bool clear) {
  const auto& ega = static_cast<const EgaVgaCard&>(card);
  // The monitor comes from the switch byte in the BIOS data area, not from the card's build.
  // Setting 9 gives 9 >> 1 = 4, and entry 4 is 3, the enhanced display. The mask keeps the index
  // within the eight entries. A VGA's table choice does not use the result.
  const uint8_t display = biostables::kEgaSwitchDisplay[(bus_.bda8(bda::kEgaSwitches) & 15) >> 1];
  const biostables::EgaMode* t = egaVgaTable(ega, mode, display);
  if (!t) return std::nullopt;

  bus_.out8(0x3C4, 0x00);
  bus_.out8(0x3C5, 0x01);  // synchronous reset while the clocks change
  for (uint8_t i = 0; i < t->seq.size(); ++i) {
    // The table starts at sequencer register 1, hence i + 1. Register 0 is the reset, written
    // separately before and after.
    bus_.out8(0x3C4, static_cast<uint8_t>(i + 1));
    bus_.out8(0x3C5, t->seq[i]);
  }
  bus_.out8(0x3C2, t->misc);
  bus_.out8(0x3C4, 0x00);
  bus_.out8(0x3C5, 0x03);

  // The misc output just written decides where the CRTC answers, so its address must come from the
  // same table value.
  const uint16_t crtc = (t->misc & misc::kColourPorts) ? 0x3D4 : 0x3B4;
  // Bit 7 of this register locks CRTC registers 0 to 7 on a VGA. The loop below writes the table's
  // own value back only after those eight have gone through.
  bus_.out8(crtc, vcrtc::kVRetraceEnd);
  bus_.out8(static_cast<uint16_t>(crtc + 1), 0x00);  // lift the VGA's write protection
  for (uint8_t r = 0; r < t->crtc.size(); ++r) {
    bus_.out8(crtc, r);
    bus_.out8(static_cast<uint16_t>(crtc + 1), t->crtc[r]);
  }
  bus_.in8(static_cast<uint16_t>(crtc + 6));  // attribute flip-flop to index
  // Port 0x3C0 takes index and value in turn, so without the read above the first index could land
  // as data. These indexes have the palette source bit clear, which keeps the screen dark until
  // the end of the mode set.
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
    const DacLoad load = dacLoadFor(*t, mode);
    // The DAC index moves on after three components, so it is set once. That makes 768 writes for
    // 256 colours or 192 for 64, and in the second case entries 64 to 255 keep what they held.
    const int entries = load == DacLoad::Colour256 ? 256 : 64;
    bus_.out8(0x3C6, 0xFF);
    bus_.out8(0x3C8, 0x00);
    for (int v = 0; v < entries; ++v) {
      for (int c = 0; c < 3; ++c) bus_.out8(0x3C9, dacComponent(load, static_cast<uint8_t>(v), c));
    }
  }
  const bool graphics = (t->gc[gc::kMisc] & gc::kGraphics) != 0;
  if (clear) {
    if (!graphics) {
      fillWords(mode == 7 ? 0xB0000 : 0xB8000, 0x4000, kBlankCell);
    } else if (((t->gc[gc::kMisc] >> 2) & 3) == 3) {
      fillWords(0xB8000, 0x4000, 0);  // the CGA-compatible window
    } else {
      fillWords(0xA0000, 0x8000, 0);  // every plane, through the map mask
    }
  }
  // This counts on the flip-flop standing at index: the writes above came in pairs, and nothing
  // since has touched 0x3C0.
  bus_.out8(0x3C0, ac::kPaletteSource);  // the screen shows the palette again

  BiosModeState st;
  st.columns = t->columns;
  st.pageSize = t->pageSize;
  st.cursorShape = mode == 7 ? 0x0B0C : 0x0607;
  st.crtcPort = crtc;
  // Modes 0 to 6 record the CGA's register values for programs that look them up in the BIOS data
  // area. No CGA port is written here.
  const biostables::CrtcMode* cga = mode <= 6 ? biostables::cgaMode(mode) : nullptr;
  st.modeControl = cga ? cga->modeControl : 0x29;
  st.palette = cga ? cga->colourSelect : 0x30;
  st.rows = t->rows;
  st.charHeight = t->charHeight;
  st.egaFamily = true;
  return st;
}

// This card has no registers to load. Mode 3 at most blanks 16 KB, and the state returned is
// BiosModeState's defaults.
std::optional<BiosModeState> VideoBios::programPlain(Adapter&, uint8_t mode, bool clear) {
  if (mode != 3) return std::nullopt;
  if (clear) fillWords(0xB8000, 0x2000, kBlankCell);
  return BiosModeState{};
}

}  // namespace lumi::pc
