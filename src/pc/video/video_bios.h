// The video BIOS (interrupt 0x10) of the virtual PC, written on top of the cards the way
// a ROM is: it keeps its state in the BIOS data area and programs the cards through
// their ports. On a machine with two cards it drives the one that the equipment word's
// video bits select (11 = the monochrome card, otherwise the colour card), as the real
// BIOSes of such machines do. Each call is typed; the register conventions of the real
// interface are kept in the names and results.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/bus.h"
#include "pc/video/adapter.h"

namespace lumi::pc {

// A blank text cell: a space in light grey on black.
inline constexpr uint16_t kBlankCell = 0x0720;

// AH=0x0F.
struct VideoModeInfo {
  uint8_t mode = 0;     // AL: current mode
  uint8_t columns = 0;  // AH: text columns
  uint8_t page = 0;     // BH: active page
};

// AH=0x1A AL=0x00. al is 0x1A only when the BIOS supports the call (PS/2 BIOS).
struct DisplayCombination {
  uint8_t al = 0;         // 0x1A when supported, else unchanged (0x00)
  uint8_t active = 0;     // BL: active display combination code
  uint8_t alternate = 0;  // BH: alternate display combination code
};

// AH=0x12 BL=0x10. Without an EGA or VGA the registers come back unchanged (bl = 0x10).
struct EgaInfo {
  uint8_t bh = 0;     // 0 colour mode in effect, 1 monochrome
  uint8_t bl = 0x10;  // memory: 0 64K, 1 128K, 2 192K, 3 256K
  uint8_t ch = 0;     // feature bits
  uint8_t cl = 0;     // switch setting
};

// AH=0x03.
struct CursorInfo {
  uint8_t row = 0;
  uint8_t col = 0;
  uint8_t start = 0;  // CH
  uint8_t end = 0;    // CL
};

// What a mode set leaves in the BIOS data area.
struct BiosModeState {
  uint8_t columns = 80;          // text columns
  uint16_t pageSize = 0x1000;    // bytes per display page
  uint16_t cursorShape = 0x0607; // start << 8 | end, as given to AH=01
  uint16_t crtcPort = 0x3D4;     // CRTC index port
  uint8_t modeControl = 0x29;    // last value for 0x3x8
  uint8_t palette = 0x30;        // last value for 0x3D9
  uint8_t rows = 25;             // text rows (EGA and later record rows - 1)
  uint8_t charHeight = 8;        // scan lines per character (EGA and later)
  bool egaFamily = false;        // the EGA-style fields at 0x84.. are kept
};

class VideoBios {
 public:
  // cards: in the machine's order; the first one shows the text screen at power-on.
  // ps2: the ROM has the PS/2 functions (0x1A): true with an MCGA or VGA.
  VideoBios(Bus& bus, std::vector<Adapter*> cards, bool ps2);

  // Power-on self test: equipment word, every card into its text mode (7 on mono cards,
  // 3 on colour ones), the first card's mode last so that it is the active one.
  void powerOn();

  void setMode(uint8_t mode);                          // AH=00 (bit 7 keeps memory)
  void setCursorShape(uint8_t start, uint8_t end);     // AH=01
  void setCursorPos(uint8_t page, uint8_t row, uint8_t col);  // AH=02
  CursorInfo getCursor(uint8_t page);                  // AH=03
  void setCgaBackground(uint8_t colour);               // AH=0B BH=0
  void setCgaPaletteSet(uint8_t set);                  // AH=0B BH=1
  void writeDot(uint8_t page, uint16_t x, uint16_t y, uint8_t colour);  // AH=0C
  VideoModeInfo getMode();                             // AH=0F
  void setPaletteRegister(uint8_t reg, uint8_t value); // AH=10 AL=00
  void setOverscan(uint8_t colour);                    // AH=10 AL=01
  void setAllPalette(const uint8_t* regs17);           // AH=10 AL=02 (16 + overscan)
  void setDacRegister(uint8_t index, uint8_t r, uint8_t g, uint8_t b);  // AH=10 AL=10
  void setDacBlock(uint8_t first, uint16_t count, const uint8_t* rgb);   // AH=10 AL=12
  EgaInfo egaInfo();                                   // AH=12 BL=10
  DisplayCombination readDisplayCombination();         // AH=1A AL=00

  // The card the BIOS currently drives (by the equipment word), never null.
  Adapter* activeCard();
  const std::vector<Adapter*>& cards() const { return cards_; }

 private:
  Bus& bus_;
  std::vector<Adapter*> cards_;  // not owned
  bool ps2_;                     // PS/2 BIOS functions present

  void readEgaSwitches(Adapter& card);
  std::optional<BiosModeState> programMode(Adapter& card, uint8_t mode, bool clear);
  std::optional<BiosModeState> programCrtcCard(Adapter& card, uint8_t mode, bool clear);
  std::optional<BiosModeState> programEgaVga(Adapter& card, uint8_t mode, bool clear);
  std::optional<BiosModeState> programMcga(Adapter& card, uint8_t mode, bool clear);
  std::optional<BiosModeState> programPcjr(uint8_t mode, bool clear);
  void writePcjrGate(uint8_t modeControl1, uint8_t modeControl2, uint8_t paletteMask);
  void writePlanarDot(uint32_t at, uint8_t bit, uint8_t colour);
  std::optional<BiosModeState> programPlain(Adapter& card, uint8_t mode, bool clear);
  void fillWords(uint32_t linear, uint32_t words, uint16_t value);
  void writeCrtcPair(uint8_t reg, uint16_t value);
  void programCursorShape(Adapter& card, uint8_t start, uint8_t end);
  void programCursorPos(Adapter& card, uint8_t row, uint8_t col);
  void writeAttribute(uint8_t index, uint8_t value);
  bool hasEgaVga() const;
  uint8_t combinationCode(const Adapter* card) const;
};

}  // namespace lumi::pc
