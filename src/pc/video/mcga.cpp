// MCGA: see mcga.h.
#include "pc/video/mcga.h"

#include <algorithm>

#include "pc/video/card_common.h"
#include "pc/video/cga.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

namespace {

// 31.5 kHz lines, 449 per frame, 400 shown, as in the VGA's 400-line modes.
constexpr BeamTiming kTiming = {31778, 25422, 449, 400, 412, 2};

}  // namespace

// Memory starts zeroed and the registers and mode byte are preset to 80x25 text with blinking
// attributes, so render() has a valid text screen before any port is written.
McgaCard::McgaCard(Bus& bus, const AdapterSpec& build) : Adapter(bus, build), mem_(0x10000, 0) {
  crtc_.allReadable = true;
  crtc_.regs[crtc::kHDisplayed] = 80;
  crtc_.regs[crtc::kVDisplayed] = 25;
  // The register holds the last scan line of a cell, so 0x0F means 16 lines.
  crtc_.regs[crtc::kMaxScanLine] = 0x0F;
  mode_ = cgamode::kHiResText | cgamode::kVideoOn | cgamode::kBlink;
}

// The range 0xB0000-0xB7FFF is left unclaimed between the two windows.
bool McgaCard::claims(uint32_t linear) const {
  return (linear >= 0xA0000 && linear < 0xB0000) || (linear >= 0xB8000 && linear < kVideoEnd);
}

// Both windows index the same array: 0xB8010 and 0xA0010 both give offset 0x10. The masks keep the
// result inside mem_.
uint32_t McgaCard::offsetOf(uint32_t linear) const {
  return linear >= 0xB8000 ? (linear - 0xB8000) & 0x7FFF : (linear - 0xA0000) & 0xFFFF;
}

uint8_t McgaCard::read8(uint32_t linear) { return mem_[offsetOf(linear)]; }

void McgaCard::write8(uint32_t linear, uint8_t value) {
  uint8_t& cell = mem_[offsetOf(linear)];
  // Rewriting the same value does not count as a change to the picture.
  if (cell != value) {
    cell = value;
    touched();
  }
}

// Both bits are worked out from the clock on demand, so no beam state is stored between reads.
uint8_t McgaCard::status() const {
  const BeamState b = beamAt(kTiming, bus_.clock().now());
  uint8_t v = 0;
  if (!b.displayActive) v |= cgastatus::kDisplayInactive;
  if (b.vsync) v |= cgastatus::kVerticalSync;
  return v;
}

bool McgaCard::in8(uint16_t port, uint8_t& value) {
  switch (port) {
    case 0x3D4: value = crtc_.index; return true;
    case 0x3D5: value = crtc_.read(); return true;
    case 0x3D8: value = mode_; return true;
    case 0x3D9: value = colour_; return true;
    case 0x3DA:
      // Charged before sampling, so the value returned belongs to the moment after the read's
      // cost.
      bus_.clock().charge(kStatusReadCostNs);
      value = status();
      return true;
    default: return dac_.read(port, value);
  }
}

bool McgaCard::out8(uint16_t port, uint8_t value) {
  uint8_t* reg = nullptr;
  switch (port) {
    case 0x3D4: crtc_.selectIndex(value); return true;
    case 0x3D5:
      if (crtc_.write(value)) touched();
      return true;
    case 0x3D8: reg = &mode_; break;
    case 0x3D9: reg = &colour_; break;
    default:
      // The DAC gets its own ports; of the rest, only 0x3DA is accepted, and its value is dropped.
      if (!Dac::ownsPort(port)) return port == 0x3DA;
      if (dac_.write(port, value)) touched();
      return true;
  }
  // Every other case has returned, so reg points at mode_ or colour_ here.
  if (*reg != value) touched();
  *reg = value;
  return true;
}

void McgaCard::render(host::Frame& out) const {
  const int cols = (mode_ & cgamode::kHiResText) ? 80 : 40;
  // Video off wins over graphics and text alike.
  if (!(mode_ & cgamode::kVideoOn)) {
    blankFrame(out, cols * 8, 400, 0, "video off");
    return;
  }
  if (mode_ & cgamode::kGraphics) {
    renderGraphicsScreen(out);
    return;
  }
  host::TextCells cells;
  cells.cols = cols;
  cells.rows = 25;
  const size_t n = static_cast<size_t>(cells.cols) * cells.rows;
  cells.chars.resize(n);
  cells.attrs.resize(n);
  const uint32_t start = crtc_.startAddress();
  for (size_t i = 0; i < n; ++i) {
    // Start counts character cells of two bytes. The mask wraps at 32 KB: cell 0x4000 gives
    // 0x8000, which becomes 0.
    const uint32_t at = (static_cast<uint32_t>(start + i) * 2) & 0x7FFF;
    cells.chars[i] = mem_[at];
    cells.attrs[i] = mem_[at + 1];
  }
  for (int i = 0; i < 16; ++i) cells.palette[i] = dac_.colour(static_cast<uint8_t>(i));
  cells.blinkEnabled = (mode_ & cgamode::kBlink) != 0;
  placeCursor(cells, crtc_.cursorAddress(), static_cast<int>(start), !crtc_.cursorDisabled());
  // look.font is a raw pointer, so this handle must live until renderText returns.
  const auto font = fontForCell(16);
  TextLook look;
  look.font = font.get();
  look.cellWidth = 8;
  look.cellHeight = 16;
  look.cursorStart = crtc_.regs[crtc::kCursorStart] & 0x1F;
  look.cursorEnd = crtc_.regs[crtc::kCursorEnd] & 0x1F;
  renderText(cells, look, out);
  out.mode = std::to_string(cols) + "x25 text";
}

void McgaCard::renderGraphicsScreen(host::Frame& out) const {
  const uint8_t ctl = crtc_.regs[mcgactl::kModeControl];
  // The CRTC counts in words, so 0x0100 becomes byte 0x200.
  const uint32_t start = uint32_t{crtc_.startAddress()} * 2;
  // Tested first, so 256 colours win if both mode bits are set.
  if (ctl & mcgactl::kColour256) {
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = dac_.colour(static_cast<uint8_t>(i));
    out.width = 320;
    out.height = 200;
    out.pixels.resize(320 * 200);
    out.text.reset();
    out.mode = "320x200 graphics";
    for (uint32_t i = 0; i < 320 * 200; ++i) out.pixels[i] = colours[mem_[(start + i) & 0xFFFF]];
    return;
  }
  // The two-colour modes show colour select's foreground through the DAC.
  const uint32_t on = dac_.colour(colour_ & 15);
  const uint32_t off = dac_.colour(0);
  if (ctl & mcgactl::kTwoColour480) {
    out.width = 640;
    out.height = 480;
    out.pixels.resize(640 * 480);
    out.text.reset();
    out.mode = "640x480 graphics";
    for (uint32_t i = 0; i < 640 * 480; ++i) {
      const uint8_t byte = mem_[(start + i / 8) & 0xFFFF];
      // Bit 7 is the leftmost pixel: pixel 9 is bit 6 of byte 1.
      out.pixels[i] = (byte >> (7 - i % 8)) & 1 ? on : off;
    }
    return;
  }
  // The CGA registers choose four colour numbers, which the DAC then turns into colours.
  const std::array<uint8_t, 4> numbers = cgaGraphicsColours(mode_, colour_);
  std::array<uint32_t, 4> colours{};
  for (int i = 0; i < 4; ++i) colours[i] = dac_.colour(numbers[i]);
  renderCgaGraphics(mem_.data(), start & 0x3FFF, (mode_ & cgamode::kHiResGraphics) != 0, colours, out);
}

}  // namespace lumi::pc
