// The probe-less colour text adapter: see plain.h.
#include "pc/video/plain.h"

#include <algorithm>

#include "pc/video/card_common.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

// Keeps the card's text cells in a 16 KB array and turns them into a picture in 8x8 cells. Memory
// writes and cursor changes call touched() when a value differs from the stored one, so rewriting
// the same screen signals nothing.
void PlainCard::write8(uint32_t linear, uint8_t value) {
  uint8_t& cell = mem_[linear & 0x3FFF];
  if (cell != value) {
    cell = value;
    touched();
  }
}

void PlainCard::setCursor(uint16_t cell, uint8_t start, uint8_t end) {
  if (cell != cursorCell_ || start != cursorStart_ || end != cursorEnd_) touched();
  cursorCell_ = cell;
  cursorStart_ = start;
  cursorEnd_ = end;
}

void PlainCard::render(host::Frame& out) const {
  host::TextCells cells;
  const size_t n = static_cast<size_t>(cells.cols) * cells.rows;
  cells.chars.resize(n);
  cells.attrs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Even bytes hold characters and odd bytes attributes, so cell 81 comes from bytes 162 and
    // 163.
    cells.chars[i] = mem_[i * 2];
    cells.attrs[i] = mem_[i * 2 + 1];
  }
  std::copy(kRgbiColours, kRgbiColours + 16, cells.palette.begin());
  placeCursor(cells, cursorCell_, 0, !(cursorStart_ & 0x20));
  const auto font = fontForCell(8);
  TextLook look;
  look.font = font.get();
  look.cellWidth = 8;
  look.cellHeight = 8;
  look.cursorStart = cursorStart_ & 0x1F;
  look.cursorEnd = cursorEnd_ & 0x1F;
  renderText(cells, look, out);
  out.mode = "80x25 text";
}

}  // namespace lumi::pc
