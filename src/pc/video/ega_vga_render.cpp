// EGA/VGA scan-out: text through the attribute controller's palette (then the DAC on a
// VGA), and the planar and 256-colour graphics screens from the planes.
#include <algorithm>

#include "pc/video/card_common.h"
#include "pc/video/ega_vga.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

uint32_t EgaVgaCard::resolveColour(uint8_t index) const {
  const uint8_t value = ac_[index & 15] & 0x3F;
  if (vga()) {
    // Palette value -> DAC index, with the colour select register's high bits.
    const uint8_t mode = ac_[ac::kModeControl];
    const uint8_t select = ac_[ac::kColourSelect];
    const uint8_t dacIndex = (mode & ac::kP54Select) ? static_cast<uint8_t>((value & 0x0F) | (select & 3) << 4)
                                                : value;
    return dac_.colour(static_cast<uint8_t>(dacIndex | (select & 0x0C) << 4));
  }
  switch (build_.monitor) {
    case Monitor::Mono:
      // A mono monitor takes bit 3 as its video line and bit 4 as intensity.
      return phosphorColour(build_.phosphor, !(value & 0x08) ? 0 : (value & 0x10) ? 2 : 1);
    case Monitor::CgaColour:
      return kRgbiColours[(value & 7) | ((value & 0x10) ? 8 : 0)];
    case Monitor::EgaColour:
      // The enhanced display takes positive vertical sync as 200-line RGBI video.
      if (!(misc_ & misc::kNegativeVSync)) return kRgbiColours[(value & 7) | ((value & 0x10) ? 8 : 0)];
      return egaColour(value);
    default:
      return egaColour(value);
  }
}

void EgaVgaCard::render(host::Frame& out) const {
  if (gc_[gc::kMisc] & gc::kGraphics) {
    renderGraphicsScreen(out);
  } else {
    renderTextScreen(out);
  }
}

void EgaVgaCard::renderTextScreen(host::Frame& out) const {
  const int charHeight = (crtc_[vcrtc::kMaxScanLine] & 0x1F) + 1;
  uint32_t lines = displayLines();
  if (vga() && (crtc_[vcrtc::kMaxScanLine] & 0x80)) lines /= 2;
  const int cellWidth = (seq_[seq::kClocking] & seq::kEightDots) ? 8 : 9;
  host::TextCells cells;
  cells.cols = std::clamp<int>(crtc_[vcrtc::kHDisplayEnd] + 1, 1, 132);
  cells.rows = std::clamp<int>(static_cast<int>(lines) / charHeight, 1, 60);
  if (!(acIndex_ & ac::kPaletteSource) || (seq_[seq::kClocking] & seq::kScreenOff)) {
    blankFrame(out, cells.cols * cellWidth, cells.rows * charHeight, 0, "screen off");
    return;
  }
  const size_t n = static_cast<size_t>(cells.cols) * cells.rows;
  cells.chars.resize(n);
  cells.attrs.resize(n);
  // The CRTC fetches characters from plane 0 and attributes from plane 1 at the same
  // (word) address; the offset register gives the row pitch in words.
  const uint32_t start = uint32_t{crtc_[vcrtc::kStartHigh]} << 8 | crtc_[vcrtc::kStartLow];
  const uint32_t pitch = crtc_[vcrtc::kOffset] ? crtc_[vcrtc::kOffset] * 2u : uint32_t(cells.cols);
  for (int r = 0; r < cells.rows; ++r) {
    for (int c = 0; c < cells.cols; ++c) {
      const uint32_t at = ((start + r * pitch + c) * 2) & planeMask_;
      const size_t i = static_cast<size_t>(r) * cells.cols + c;
      cells.chars[i] = cell(0, at);
      cells.attrs[i] = cell(1, at);
    }
  }
  const uint8_t mode = ac_[ac::kModeControl];
  for (int i = 0; i < 16; ++i) cells.palette[i] = resolveColour(static_cast<uint8_t>(i & ac_[ac::kPlaneEnable]));
  cells.mono = (mode & ac::kMono) != 0;
  cells.blinkEnabled = (mode & ac::kBlink) != 0;
  const int cursor = crtc_[vcrtc::kCursorHigh] << 8 | crtc_[vcrtc::kCursorLow];
  placeCursor(cells, cursor, static_cast<int>(start), !(crtc_[vcrtc::kCursorStart] & 0x20));

  const auto font = fontForCell(charHeight);
  TextLook look;
  look.font = font.get();
  look.cellWidth = cellWidth;
  look.cellHeight = charHeight;
  look.lineGraphics = (mode & ac::kLineGraphics) != 0;
  look.cursorStart = crtc_[vcrtc::kCursorStart] & 0x1F;
  look.cursorEnd = crtc_[vcrtc::kCursorEnd] & 0x1F;
  renderText(cells, look, out);
  out.mode = std::to_string(cells.cols) + "x" + std::to_string(cells.rows) + " text";
}

namespace {

// Each bit of a plane byte spread into its own byte lane, leftmost pixel in lane 0, so
// that four planes combine into eight 4-bit colour indices with three shifts.
struct BitSpread {
  std::array<uint64_t, 256> lanes{};  // lane i holds bit 7 - i of the index
  constexpr BitSpread() {
    for (int v = 0; v < 256; ++v) {
      uint64_t l = 0;
      for (int i = 0; i < 8; ++i) l |= uint64_t((v >> (7 - i)) & 1) << (8 * i);
      lanes[static_cast<size_t>(v)] = l;
    }
  }
};
constexpr BitSpread kSpread;

// Two bytes of CGA 2-bit pixels (the even one first) as eight colour indices.
uint64_t cgaPairLanes(uint8_t even, uint8_t odd) {
  uint64_t l = 0;
  for (int i = 0; i < 4; ++i) {
    l |= uint64_t((even >> (6 - 2 * i)) & 3) << (8 * i);
    l |= uint64_t((odd >> (6 - 2 * i)) & 3) << (8 * (i + 4));
  }
  return l;
}

}  // namespace

uint32_t EgaVgaCard::memoryAddress(uint32_t ma, uint32_t rowScan) const {
  // The CRTC's counter as the memory sees it: the word-mode shift, then the
  // CGA-compatible bank bits taken from the row scan counter.
  const uint8_t modeCtl = crtc_[vcrtc::kModeControl];
  ma &= 0xFFFF;
  uint32_t a = ma;
  if (!(modeCtl & vcrtc::kByteMode)) {
    const uint32_t low = (modeCtl & vcrtc::kAddressWrap) ? (ma >> 15) & 1 : (ma >> 13) & 1;
    a = (ma << 1 | low) & 0xFFFF;
  }
  if (!(modeCtl & vcrtc::kBank13)) a = (a & ~0x2000u) | (rowScan & 1) << 13;
  if (!(modeCtl & vcrtc::kBank14)) a = (a & ~0x4000u) | (rowScan >> 1 & 1) << 14;
  return a;
}

void EgaVgaCard::renderGraphicsScreen(host::Frame& out) const {
  uint32_t lines = displayLines();
  if (vga() && (crtc_[vcrtc::kMaxScanLine] & 0x80)) lines /= 2;
  const uint32_t rowLines = (crtc_[vcrtc::kMaxScanLine] & 0x1Fu) + 1;
  // When the row scan counter picks the bank, every scan line is a row of its own.
  const bool banked = (crtc_[vcrtc::kModeControl] & (vcrtc::kBank13 | vcrtc::kBank14)) !=
                      (vcrtc::kBank13 | vcrtc::kBank14);
  const bool eightBit = vga() && (ac_[ac::kModeControl] & ac::kEightBit);
  const bool cgaPixels = (gc_[gc::kMode] & gc::kShiftInterleave) != 0;
  const int chars = crtc_[vcrtc::kHDisplayEnd] + 1;
  const int width = std::clamp(eightBit ? chars * 4 : chars * 8, 1, 1024);
  const int height = std::clamp<int>(static_cast<int>(banked ? lines : lines / rowLines), 1, 768);
  if (!(acIndex_ & ac::kPaletteSource) || (seq_[seq::kClocking] & seq::kScreenOff)) {
    blankFrame(out, width, height, 0, "screen off");
    return;
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  out.text.reset();
  out.mode = std::to_string(width) + "x" + std::to_string(height) + " graphics";
  const uint32_t start = uint32_t{crtc_[vcrtc::kStartHigh]} << 8 | crtc_[vcrtc::kStartLow];
  if (eightBit) {
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = dac_.colour(static_cast<uint8_t>(i));
    for (int y = 0; y < height; ++y) {
      uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
      // Chain 4: consecutive pixels in consecutive planes, four bytes per address.
      const uint32_t row = start * 4 + static_cast<uint32_t>(y) * crtc_[vcrtc::kOffset] * 8u;
      for (int x = 0; x < width; ++x) {
        const uint32_t a = row + static_cast<uint32_t>(x);
        px[x] = colours[cell(static_cast<int>(a & 3), (a & ~3u) & planeMask_)];
      }
    }
    return;
  }
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = resolveColour(static_cast<uint8_t>(i & ac_[ac::kPlaneEnable]));
  const int pan = ac_[ac::kPanning] & 7;
  const uint32_t preset = crtc_[vcrtc::kPresetRow] & 0x1Fu;
  for (int y = 0; y < height; ++y) {
    uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
    const uint32_t line = banked ? static_cast<uint32_t>(y) + preset % rowLines : static_cast<uint32_t>(y);
    const uint32_t rowLen = banked ? rowLines : 1;
    const uint32_t ma = start + line / rowLen * crtc_[vcrtc::kOffset] * 2u;
    const uint32_t rowScan = line % rowLen;
    const bool plain = (crtc_[vcrtc::kModeControl] & vcrtc::kByteMode) && !banked;
    // One character clock more than shown feeds the pixels that panning pulls in.
    for (int c = 0; c <= chars; ++c) {
      const uint32_t at = (plain ? ma + static_cast<uint32_t>(c) : memoryAddress(ma + static_cast<uint32_t>(c), rowScan)) &
                          planeMask_;
      uint64_t lanes;
      if (cgaPixels) {
        lanes = cgaPairLanes(cell(0, at), cell(1, at)) |
                cgaPairLanes(cell(2, at), cell(3, at)) << 2;
      } else {
        lanes = kSpread.lanes[cell(0, at)] | kSpread.lanes[cell(1, at)] << 1 |
                kSpread.lanes[cell(2, at)] << 2 | kSpread.lanes[cell(3, at)] << 3;
      }
      const int x0 = c * 8 - pan;
      for (int i = 0; i < 8; ++i) {
        const int x = x0 + i;
        if (x >= 0 && x < width) px[x] = colours[(lanes >> (8 * i)) & 15];
      }
    }
  }
}

}  // namespace lumi::pc
