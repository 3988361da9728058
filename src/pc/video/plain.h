// A colour text adapter with nothing to probe: 16 KB at 0xB8000 (mirrored to 0xBFFFF),
// 80x25 text in 8x8 cells and no I/O ports at all. Only its own ROM can place its
// cursor, which the video BIOS does through setCursor().
#pragma once

#include <array>
#include <cstdint>

#include "pc/video/adapter.h"

namespace lumi::pc {

class PlainCard : public Adapter {
 public:
  PlainCard(Bus& bus, const AdapterSpec& build) : Adapter(bus, build) {}

  bool claims(uint32_t linear) const override { return linear >= 0xB8000 && linear < kVideoEnd; }
  uint8_t read8(uint32_t linear) override { return mem_[linear & 0x3FFF]; }
  void write8(uint32_t linear, uint8_t value) override;
  bool in8(uint16_t, uint8_t&) override { return false; }
  bool out8(uint16_t, uint8_t) override { return false; }
  void render(host::Frame& out) const override;

  // The cursor cell (offset in cells from the screen's start) and its scan lines.
  void setCursor(uint16_t cell, uint8_t start, uint8_t end);

 private:
  std::array<uint8_t, 0x4000> mem_{};  // video memory
  uint16_t cursorCell_ = 0;            // cursor position in cells
  uint8_t cursorStart_ = 6;            // first cursor line; bit 5 hides it
  uint8_t cursorEnd_ = 7;              // last cursor line
};

}  // namespace lumi::pc
