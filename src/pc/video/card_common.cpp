// Shared scan-out helpers: see card_common.h.
#include "pc/video/card_common.h"

namespace lumi::pc {

uint32_t phosphorColour(Phosphor p, int level) {
  static constexpr uint32_t kLevels[3][3] = {
      {0x000000, 0xAAAAAA, 0xFFFFFF},  // white
      {0x000000, 0x00AA00, 0x55FF55},  // green
      {0x000000, 0xAA7000, 0xFFB030},  // amber
  };
  const int row = p == Phosphor::Green ? 1 : p == Phosphor::Amber ? 2 : 0;
  const int col = level < 0 ? 0 : level > 2 ? 2 : level;
  return kLevels[row][col];
}

std::array<uint32_t, 16> monoPalette(Phosphor p) {
  std::array<uint32_t, 16> pal{};
  for (int i = 0; i < 16; ++i) pal[i] = phosphorColour(p, i == 0 ? 0 : i < 8 ? 1 : 2);
  return pal;
}

std::shared_ptr<const Font> fontForCell(int cellHeight) {
  return consoleFont(cellHeight >= 16 ? 16 : cellHeight >= 14 ? 14 : 8);
}

void placeCursor(host::TextCells& cells, int cursorAddr, int startAddr, bool enabled) {
  const int rel = cursorAddr - startAddr;
  const int cols = cells.cols > 0 ? cells.cols : 1;
  cells.cursorVisible = enabled && rel >= 0 && rel < cols * cells.rows;
  cells.cursorRow = cells.cursorVisible ? rel / cols : 0;
  cells.cursorCol = cells.cursorVisible ? rel % cols : 0;
}

void blankFrame(host::Frame& out, int width, int height, uint32_t colour, const char* mode) {
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, colour);
  out.text.reset();
  out.mode = mode;
}

}  // namespace lumi::pc
