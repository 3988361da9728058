// Colour graphics adapter: see cga.h.
#include "pc/video/cga.h"

#include <algorithm>

#include "pc/video/card_common.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

namespace {

constexpr uint64_t kCgaDotClock = 14318180;

// The 6845 values of 80x25 text, so that an unprogrammed card already keeps time.
constexpr std::array<uint8_t, 16> kPowerOnCrtc = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};

}  // namespace

CgaCard::CgaCard(Bus& bus, const AdapterSpec& spec) : Adapter(bus, spec) {
  std::copy(kPowerOnCrtc.begin(), kPowerOnCrtc.end(), crtc_.regs.begin());
  mode_ = cgamode::kHiResText | cgamode::kVideoOn | cgamode::kBlink;
}

bool CgaCard::claims(uint32_t linear) const { return linear >= kBase && linear < kVideoEnd; }

uint8_t CgaCard::read8(uint32_t linear) {
  bus_.clock().charge(kCgaMemoryCostNs);
  return mem_[(linear - kBase) & (kSize - 1)];
}

void CgaCard::write8(uint32_t linear, uint8_t value) {
  const bool textShown = (mode_ & cgamode::kHiResText) && (mode_ & cgamode::kVideoOn) &&
                         !(mode_ & cgamode::kGraphics);
  if (textShown && !(status() & cgastatus::kDisplayInactive)) ++snow_;
  bus_.clock().charge(kCgaMemoryCostNs);
  uint8_t& cell = mem_[(linear - kBase) & (kSize - 1)];
  if (cell != value) {
    cell = value;
    touched();
  }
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
    if (port & 1) {
      if (crtc_.write(value)) touched();
    } else {
      crtc_.selectIndex(value);
    }
    return true;
  }
  if (port == 0x3D8) {
    if (mode_ != value) touched();
    mode_ = value & 0x3F;
    return true;
  }
  if (port == 0x3D9) {
    if (colour_ != value) touched();
    colour_ = value & 0x3F;
    return true;
  }
  return port == 0x3DA || port == 0x3DB || port == 0x3DC;  // PCjr gate array, light pen
}

void CgaCard::render(host::Frame& out) const {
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
  // Even scan lines in the first 8 KB, odd ones in the second.
  const bool hiRes = (mode_ & cgamode::kHiResGraphics) != 0;
  const int width = hiRes ? 640 : 320;
  out.width = width;
  out.height = 200;
  out.pixels.assign(static_cast<size_t>(width) * 200, 0);
  out.text.reset();
  out.mode = hiRes ? "640x200 graphics" : "320x200 graphics";
  uint32_t colours[4];
  if (hiRes) {
    colours[0] = kRgbiColours[0];
    colours[1] = kRgbiColours[colour_ & 15];
  } else {
    const int bright = (colour_ & 0x10) ? 8 : 0;
    const bool cyanSet = (colour_ & 0x20) || (mode_ & cgamode::kMonochrome);
    colours[0] = kRgbiColours[colour_ & 15];
    if (mode_ & cgamode::kMonochrome) {
      colours[1] = kRgbiColours[3 + bright];
      colours[2] = kRgbiColours[4 + bright];
      colours[3] = kRgbiColours[7 + bright];
    } else {
      for (int c = 1; c < 4; ++c) colours[c] = kRgbiColours[c * 2 + (cyanSet ? 1 : 0) + bright];
    }
  }
  const uint32_t start = (uint32_t{crtc_.startAddress()} * 2) & (kSize - 1);
  for (int y = 0; y < 200; ++y) {
    const uint32_t row = (y & 1) * 0x2000u + static_cast<uint32_t>(y >> 1) * 80u;
    uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
    for (int b = 0; b < 80; ++b) {
      const uint8_t byte = mem_[(start + row + b) & (kSize - 1)];
      if (hiRes) {
        for (int i = 0; i < 8; ++i) px[b * 8 + i] = colours[(byte >> (7 - i)) & 1];
      } else {
        for (int i = 0; i < 4; ++i) px[b * 4 + i] = colours[(byte >> (6 - 2 * i)) & 3];
      }
    }
  }
}

}  // namespace lumi::pc
