// The video ROM's parameter tables: per mode, the register values the BIOS loads into
// a card and the figures it records in the BIOS data area.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::pc::biostables {

// A mode of the 6845 cards (CGA, MDA, Hercules text).
struct CrtcMode {
  uint8_t columns;                  // text columns (or bytes per graphics row / 2)
  uint16_t pageSize;                // bytes per display page
  uint8_t modeControl;              // value for 0x3D8 / 0x3B8, video enabled
  uint8_t colourSelect;             // value for 0x3D9
  bool graphics;                    // memory cleared to zero instead of blank cells
  std::array<uint8_t, 16> crtc;     // 6845 registers 0..15
};

// A PCjr mode of its own: the 6845 as for a CGA mode, plus the video gate array.
struct PcjrMode {
  CrtcMode crtc;                    // 6845 values and BIOS figures
  uint8_t modeControl1;             // gate array register 0
  uint8_t modeControl2;             // gate array register 3
  uint8_t paletteMask;              // gate array register 1
  std::array<uint8_t, 16> palette;  // gate array registers 0x10..0x1F
};

// A mode of the EGA/VGA register set.
struct EgaMode {
  uint8_t columns;                  // text columns
  uint8_t rows;                     // text rows
  uint8_t charHeight;               // scan lines per character row
  uint16_t pageSize;                // bytes per display page
  uint8_t misc;                     // misc output 0x3C2
  std::array<uint8_t, 4> seq;       // sequencer registers 1..4
  std::array<uint8_t, 25> crtc;     // CRTC registers 0x00..0x18
  std::array<uint8_t, 20> attr;     // attribute registers 0x00..0x13
  std::array<uint8_t, 9> gc;        // graphics controller registers 0..8
};

// CGA modes 0..6 by number; mode 7 of the monochrome cards.
const CrtcMode* cgaMode(uint8_t mode);
const CrtcMode& monoMode7();
// PCjr modes 9 (320x200x16) and 10 (640x200x4); nullptr for any other number.
const PcjrMode* pcjrMode(uint8_t mode);

// EGA text: mode 3 on an enhanced colour display (350 lines) or a CGA-type one (200),
// and mode 7 on a monochrome display.
const EgaMode& egaMode3Enhanced();
const EgaMode& egaMode3Cga();
const EgaMode& egaMode7();
// VGA text, 400 lines.
const EgaMode& vgaMode3();
const EgaMode& vgaMode7();

// Graphics modes of the EGA (enhanced colour display unless said otherwise) and the VGA,
// by BIOS number; nullptr when that card has no such mode. The 640x480x16 mode of a
// 480-line EGA answers under whatever number the card was built with (egaMode480).
const EgaMode* egaGraphicsMode(uint8_t mode);
const EgaMode* vgaGraphicsMode(uint8_t mode);
const EgaMode& egaMode480();

// The monitor an EGA's switch setting names, indexed by setting div 2:
// 1 monochrome, 2 CGA-type colour, 3 enhanced colour, 0 none.
inline constexpr std::array<uint8_t, 8> kEgaSwitchDisplay = {2, 3, 1, 2, 3, 1, 0, 0};

// The DAC contents a VGA loads with a mode: the 64 EGA colours, or a grey ramp for mode 7.
uint8_t egaDacComponent(uint8_t value, int component);  // component 0 red, 1 green, 2 blue
uint8_t monoDacLevel(uint8_t value);
// The 200-line modes' DAC: palette bits 0-2 are red, green, blue and bit 4 intensity,
// as a CGA monitor reads them.
uint8_t cgaDacComponent(uint8_t value, int component);
// Mode 0x13's power-on DAC: the 16 CGA colours, 16 greys, then a 6x6x6 colour cube.
uint8_t vga256DacComponent(uint8_t index, int component);

}  // namespace lumi::pc::biostables
