// Video BIOS mode set for the CGA's relatives: the PCjr's own modes 9 and 10 through its
// video gate array, and the MCGA's text, CGA graphics, 640x480 two-colour and 256-colour
// modes.
#include "pc/video/bios_tables.h"
#include "pc/video/cga.h"
#include "pc/video/mcga.h"
#include "pc/video/text_render.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

// One port takes address and value in turn, and the read sets it to expect an address. The writes
// come in pairs, so it expects an address again on return, which programPcjr relies on for its
// palette writes.
void VideoBios::writePcjrGate(uint8_t modeControl1, uint8_t modeControl2, uint8_t paletteMask) {
  bus_.in8(0x3DA);  // gate array flip-flop to address
  const uint8_t regs[3][2] = {{gate::kModeControl1, modeControl1},
                              {gate::kModeControl2, modeControl2},
                              {gate::kPaletteMask, paletteMask}};
  for (const auto& r : regs) {
    bus_.out8(0x3DA, r[0]);
    bus_.out8(0x3DA, r[1]);
  }
}

std::optional<BiosModeState> VideoBios::programPcjr(uint8_t mode, bool clear) {
  const biostables::PcjrMode* t = biostables::pcjrMode(mode);
  if (!t) return std::nullopt;
  // Video off while the timing changes and memory is cleared.
  writePcjrGate(static_cast<uint8_t>(t->modeControl1 & ~gate::kVideoOn), t->modeControl2, t->paletteMask);
  for (uint8_t r = 0; r < t->crtc.crtc.size(); ++r) {
    bus_.out8(0x3D4, r);
    bus_.out8(0x3D5, t->crtc.crtc[r]);
  }
  for (uint8_t i = 0; i < 16; ++i) {
    bus_.out8(0x3DA, static_cast<uint8_t>(gate::kPalette + i));
    bus_.out8(0x3DA, t->palette[i]);
  }
  bus_.out8(0x3DA, gate::kBorder);
  bus_.out8(0x3DA, 0x00);
  bus_.out8(0x3DF, 0xC0);  // 32 KB addressing for CPU and CRT
  bus_.out8(0x3D8, t->crtc.modeControl);
  // 0x4000 words are 32 KB, all four 8 KB banks of modes 9 and 10.
  if (clear) fillWords(0xB8000, 0x4000, 0);
  // The same three registers again, now with the video bit as the table has it. This comes last so
  // that the picture appears only once timing, palette and memory are ready.
  writePcjrGate(t->modeControl1, t->modeControl2, t->paletteMask);
  BiosModeState st;
  st.columns = t->crtc.columns;
  st.pageSize = t->crtc.pageSize;
  st.modeControl = t->crtc.modeControl;
  st.palette = t->crtc.colourSelect;
  return st;
}

std::optional<BiosModeState> VideoBios::programMcga(Adapter&, uint8_t mode, bool clear) {
  // Only modes 4 to 6 borrow the CGA's figures. Modes 3, 0x11 and 0x13 have cases of their own,
  // and any other number ends in the default case before a port is touched.
  const biostables::CrtcMode* cga = (mode >= 4 && mode <= 6) ? biostables::cgaMode(mode) : nullptr;
  BiosModeState st;
  uint8_t extended = 0;
  switch (mode) {
    case 3:
      st.charHeight = 16;
      break;
    case 0x11:
      extended = mcgactl::kTwoColour480;
      st.modeControl = 0x1A;
      st.palette = 0x0F;
      // 480 lines of 80 bytes take 38400 bytes, which fit in this page of 40960. The 30 rows of 16
      // lines below give the same 480.
      st.pageSize = 0xA000;
      st.rows = 30;
      st.charHeight = 16;
      break;
    case 0x13:
      extended = mcgactl::kColour256;
      st.columns = 40;
      st.modeControl = 0x0A;
      st.palette = 0x00;
      st.pageSize = 0x2000;
      break;
    default:
      if (!cga) return std::nullopt;
      st.columns = cga->columns;
      st.pageSize = cga->pageSize;
      st.modeControl = cga->modeControl;
      st.palette = cga->colourSelect;
      break;
  }
  st.egaFamily = true;
  bus_.out8(0x3D8, static_cast<uint8_t>(st.modeControl & ~cgamode::kVideoOn));
  // Registers 0x0C to 0x0F hold the start address and the cursor address. Clearing them puts the
  // display at the start of memory and the cursor in the first cell, whatever the previous mode
  // left.
  for (uint8_t r = 0x0C; r <= 0x0F; ++r) {
    bus_.out8(0x3D4, r);
    bus_.out8(0x3D5, 0x00);
  }
  bus_.out8(0x3D4, mcgactl::kModeControl);
  // Written even when zero: that is what takes the card out of mode 0x11 or 0x13 when a text or
  // CGA mode follows.
  bus_.out8(0x3D5, extended);
  bus_.out8(0x3C6, 0xFF);
  bus_.out8(0x3C8, 0x00);
  if (mode == 0x13) {
    for (int v = 0; v < 256; ++v) {
      for (int c = 0; c < 3; ++c) bus_.out8(0x3C9, biostables::vga256DacComponent(static_cast<uint8_t>(v), c));
    }
  } else {
    for (uint32_t rgb : kRgbiColours) {
      // Red goes first, then green and blue. The DAC takes 6-bit levels, so each byte loses its
      // low two bits: 0xAA becomes 0x2A and 0xFF becomes 0x3F. Only the first 16 entries are
      // loaded.
      for (int shift = 16; shift >= 0; shift -= 8) bus_.out8(0x3C9, static_cast<uint8_t>((rgb >> shift & 0xFF) >> 2));
    }
  }
  if (clear) {
    if (mode == 3) {
      fillWords(0xB8000, 0x4000, kBlankCell);
    } else {
      fillWords(0xA0000, 0x8000, 0);
    }
  }
  // The mode control goes out again with the video bit as recorded, after the DAC and memory are
  // done.
  bus_.out8(0x3D8, st.modeControl);
  bus_.out8(0x3D9, st.palette);
  return st;
}

}  // namespace lumi::pc
