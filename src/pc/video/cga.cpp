// Colour graphics adapter: see cga.h.
#include "pc/video/cga.h"

#include <algorithm>
#include <cstring>

#include "pc/video/card_common.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

namespace {

constexpr uint64_t kCgaDotClock = 14318180;

// The 6845 values of 80x25 text, so that an unprogrammed card already keeps time.
constexpr std::array<uint8_t, 16> kPowerOnCrtc = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};

}  // namespace

CgaCard::CgaCard(Bus& bus, const AdapterSpec& build)
    : Adapter(bus, build), mem_(build.kind == CardKind::PcJr ? kPcjrSize : kSize, 0) {
  memMask_ = static_cast<uint32_t>(mem_.size() - 1);
  std::copy(kPowerOnCrtc.begin(), kPowerOnCrtc.end(), crtc_.regs.begin());
  mode_ = cgamode::kHiResText | cgamode::kVideoOn | cgamode::kBlink;
  gate_[gate::kPaletteMask] = 0x0F;
  for (uint8_t i = 0; i < 16; ++i) gate_[gate::kPalette + i] = i;
}

bool CgaCard::pcjrGraphics() const {
  return pcjr() && ((gate_[gate::kModeControl1] & gate::kSixteenColour) ||
                    (gate_[gate::kModeControl2] & gate::kFourColourHiRes));
}

bool CgaCard::claims(uint32_t linear) const { return linear >= kBase && linear < kVideoEnd; }

uint8_t CgaCard::read8(uint32_t linear) {
  bus_.clock().charge(kCgaMemoryCostNs);
  return mem_[(linear - kBase) & memMask_];
}

// 80-column text on screen: the card reads its memory all the time, and a CPU access
// in the displayed part of a line shows as snow.
bool CgaCard::textShown() const {
  return (mode_ & cgamode::kHiResText) && (mode_ & cgamode::kVideoOn) && !(mode_ & cgamode::kGraphics) &&
         !pcjrGraphics();
}

void CgaCard::write8(uint32_t linear, uint8_t value) {
  if (textShown() && !(status() & cgastatus::kDisplayInactive)) ++snow_;
  bus_.clock().charge(kCgaMemoryCostNs);
  uint8_t& cell = mem_[(linear - kBase) & memMask_];
  if (cell != value) {
    cell = value;
    touched();
  }
}

// A run of bytes (a screen row of one bank, as the writers copy it) costs what its bytes
// cost one by one; when no one watches the clock meanwhile and no snow can fall, that
// is one charge and one copy.
void CgaCard::writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) {
  const uint32_t at = (linear - kBase) & memMask_;
  if (!bus_.fastWrites() || textShown() || at + n > mem_.size() ||
      !bus_.clock().chargeQuietly(kCgaMemoryCostNs * n)) {
    MemoryDevice::writeBlock(linear, src, n);
    return;
  }
  uint8_t* cells = &mem_[at];
  const bool changed = std::memcmp(cells, src, n) != 0;
  std::memcpy(cells, src, n);
  if (changed) touched();
}

BeamTiming CgaCard::timing() const {
  // Low-resolution modes run the character clock at half speed.
  const uint32_t dots = (mode_ & cgamode::kHiResText) ? 8 : 16;
  return crtc_.timing(dots, kCgaDotClock);
}

uint8_t CgaCard::status() const {
  const BeamState b = beamAt(timing(), bus_.clock().now());
  uint8_t v = 0xF0;
  if (!b.displayActive) v |= cgastatus::kDisplayInactive;
  if (b.vsync) v |= cgastatus::kVerticalSync;
  return v;
}

bool CgaCard::in8(uint16_t port, uint8_t& value) {
  if (port >= 0x3D0 && port <= 0x3D7) {
    value = (port & 1) ? crtc_.read() : 0xFF;
    return true;
  }
  if (port == 0x3DA) {
    bus_.clock().charge(kStatusReadCostNs);
    gateData_ = false;
    value = status();
    return true;
  }
  if (port == 0x3D8 || port == 0x3D9) {
    value = 0xFF;  // write-only
    return true;
  }
  return false;
}

bool CgaCard::out8(uint16_t port, uint8_t value) {
  if (port >= 0x3D0 && port <= 0x3D7) {
    if (crtc_.writePort(port, value)) touched();
    return true;
  }
  // Bits 6 and 7 of both registers are not there: a write that differs only in them
  // changes nothing on the screen.
  if (port == 0x3D8) {
    const auto v = static_cast<uint8_t>(value & 0x3F);
    if (mode_ != v) touched();
    mode_ = v;
    return true;
  }
  if (port == 0x3D9) {
    const auto v = static_cast<uint8_t>(value & 0x3F);
    if (colour_ != v) touched();
    colour_ = v;
    return true;
  }
  if (port == 0x3DA && pcjr()) {
    if (!gateData_) {
      gateIndex_ = value & 0x1F;
    } else {
      uint8_t& reg = gate_[gateIndex_];
      const uint8_t v = gateIndex_ >= gate::kPalette ? (value & 0x0F) : value;
      if (reg != v) touched();
      reg = v;
    }
    gateData_ = !gateData_;
    return true;
  }
  if (port == 0x3DF && pcjr()) {
    if (page_ != value) touched();
    page_ = value;
    return true;
  }
  return port == 0x3DA || port == 0x3DB || port == 0x3DC;  // light pen
}

void CgaCard::render(host::Frame& out) const {
  if (pcjrGraphics()) {
    renderPcjrScreen(out);
    return;
  }
  if (!(mode_ & cgamode::kVideoOn)) {
    blankFrame(out, 640, 200, 0, "video off");
    return;
  }
  if (mode_ & cgamode::kGraphics) {
    renderGraphicsScreen(out);
  } else {
    renderTextScreen(out);
  }
}

void CgaCard::renderTextScreen(host::Frame& out) const {
  host::TextCells cells;
  cells.cols = std::clamp<int>(crtc_.regs[crtc::kHDisplayed], 1, 132);
  cells.rows = std::clamp<int>(crtc_.regs[crtc::kVDisplayed] & 0x7F, 1, 60);
  const size_t n = static_cast<size_t>(cells.cols) * cells.rows;
  cells.chars.resize(n);
  cells.attrs.resize(n);
  const uint32_t start = crtc_.startAddress();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t at = (static_cast<uint32_t>(start + i) * 2) & (kSize - 1);
    cells.chars[i] = mem_[at];
    cells.attrs[i] = mem_[at + 1];
  }
  std::copy(kRgbiColours, kRgbiColours + 16, cells.palette.begin());
  cells.blinkEnabled = (mode_ & cgamode::kBlink) != 0;
  placeCursor(cells, crtc_.cursorAddress(), start, !crtc_.cursorDisabled());

  const auto font = fontForCell(8);
  TextLook look;
  look.font = font.get();
  look.cellWidth = 8;
  look.cellHeight = crtc_.scanLinesPerRow();
  look.cursorStart = crtc_.regs[crtc::kCursorStart] & 0x1F;
  look.cursorEnd = crtc_.regs[crtc::kCursorEnd] & 0x1F;
  lumi::pc::renderText(cells, look, out);
  out.mode = std::to_string(cells.cols) + "x" + std::to_string(cells.rows) + " text";
}

void CgaCard::renderGraphicsScreen(host::Frame& out) const {
  const std::array<uint8_t, 4> numbers = cgaGraphicsColours(mode_, colour_);
  std::array<uint32_t, 4> colours{};
  for (int i = 0; i < 4; ++i) colours[i] = kRgbiColours[numbers[i] & 15];
  renderCgaGraphics(mem_.data(), (uint32_t{crtc_.startAddress()} * 2) & (kSize - 1),
                    (mode_ & cgamode::kHiResGraphics) != 0, colours, out);
}

void CgaCard::renderPcjrScreen(host::Frame& out) const {
  // Scan lines rotate over four 8 KB banks, as the row scan counter's low bits say.
  const bool sixteen = (gate_[gate::kModeControl1] & gate::kSixteenColour) != 0;
  const int width = sixteen ? 320 : 640;
  const int rowLines = crtc_.scanLinesPerRow();
  const int height = std::clamp((crtc_.regs[crtc::kVDisplayed] & 0x7F) * rowLines, 1, 400);
  const uint32_t bytesPerLine = std::clamp<uint32_t>(crtc_.regs[crtc::kHDisplayed] * 2u, 1, 160);
  if (!(gate_[gate::kModeControl1] & gate::kVideoOn)) {
    blankFrame(out, width, height, 0, "video off");
    return;
  }
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[i] = kRgbiColours[gate_[gate::kPalette + (i & gate_[gate::kPaletteMask] & 15)] & 15];
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, colours[0]);
  out.text.reset();
  out.mode = sixteen ? "320x200x16 graphics" : "640x200x4 graphics";
  const uint32_t start = uint32_t{crtc_.startAddress()} * 2;
  for (int y = 0; y < height; ++y) {
    const uint32_t bank = static_cast<uint32_t>((y % rowLines) & 3) * 0x2000;
    const uint32_t row = start + static_cast<uint32_t>(y / rowLines) * bytesPerLine;
    uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
    for (uint32_t b = 0; b < bytesPerLine; ++b) {
      const uint8_t byte = mem_[bank + ((row + b) & 0x1FFF)];
      if (sixteen) {
        if (b * 2 + 1 >= static_cast<uint32_t>(width)) break;
        px[b * 2] = colours[byte >> 4];
        px[b * 2 + 1] = colours[byte & 15];
      } else if (b & 1) {
        // A byte pair holds eight pixels: bit 0 of each in the first, bit 1 in the second.
        const uint8_t low = mem_[bank + ((row + b - 1) & 0x1FFF)];
        for (uint32_t i = 0; i < 8; ++i) {
          const uint32_t x = (b - 1) * 4 + i;
          if (x >= static_cast<uint32_t>(width)) break;
          px[x] = colours[((low >> (7 - i)) & 1) | ((byte >> (7 - i)) & 1) << 1];
        }
      }
    }
  }
}

}  // namespace lumi::pc
