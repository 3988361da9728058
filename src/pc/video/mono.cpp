// Monochrome display adapter and Hercules cards: see mono.h.
#include "pc/video/mono.h"

#include <algorithm>
#include <array>

#include "pc/video/card_common.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

namespace {

constexpr uint32_t kPage0 = 0xB0000;
constexpr uint32_t kPage1 = 0xB8000;
// Dot clocks in Hz; timing() picks one according to graphicsOn().
constexpr uint64_t kTextDotClock = 16257000;
constexpr uint64_t kGraphicsDotClock = 16000000;
constexpr uint64_t kStatusReadCostNs = 1000;

// The 6845 values of 80x25 text, so that an unprogrammed card already keeps time.
constexpr std::array<uint8_t, 16> kPowerOnCrtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                                  0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};

// Each value stays within monostatus::kIdMask, so status() can OR it in without disturbing the
// other bits.
uint8_t herculesId(CardKind k) {
  switch (k) {
    case CardKind::HerculesPlus: return 0x10;
    case CardKind::InColor: return 0x50;
    default: return 0x00;
  }
}

}  // namespace

// The memory size must stay a power of two, because offsetOf() uses size - 1 as its mask.
MonoCard::MonoCard(Bus& bus, const AdapterSpec& build)
    : Adapter(bus, build), mem_(build.kind == CardKind::Mda ? 0x1000 : 0x10000, 0) {
  std::copy(kPowerOnCrtc.begin(), kPowerOnCrtc.end(), crtc_.regs.begin());
  mode_ = monomode::kHiRes | monomode::kVideoOn | monomode::kBlink;
}

// The answer for page 1 depends on config_, so out8() calls remapVideo() whenever that changes.
bool MonoCard::claims(uint32_t linear) const {
  if (linear >= kPage0 && linear < kPage1) return true;
  return hercules() && (config_ & hercconfig::kEnablePage1) && linear >= kPage1 &&
         linear < kVideoEnd;
}

// On the MDA the mask makes 4 KB repeat: 0xB1005 gives offset 0x005. On a Hercules card 0xB8000
// gives 0x8000, the start of page 1.
uint32_t MonoCard::offsetOf(uint32_t linear) const {
  return (linear - kPage0) & static_cast<uint32_t>(mem_.size() - 1);
}

uint8_t MonoCard::read8(uint32_t linear) { return mem_[offsetOf(linear)]; }

void MonoCard::write8(uint32_t linear, uint8_t value) {
  uint8_t& cell = mem_[offsetOf(linear)];
  if (cell != value) {
    cell = value;
    touched();
  }
}

// Both bits are needed, so clearing either one returns the card to text, in timing as well as in
// picture.
bool MonoCard::graphicsOn() const {
  return hercules() && (mode_ & monomode::kGraphics) && (config_ & hercconfig::kAllowGraphics);
}

// A character clock is 16 dots wide in graphics and 9 in text.
BeamTiming MonoCard::timing() const {
  return graphicsOn() ? crtc_.timing(16, kGraphicsDotClock) : crtc_.timing(9, kTextDotClock);
}

uint8_t MonoCard::status() const {
  const BeamState b = beamAt(timing(), bus_.clock().now());
  uint8_t v = 0;
  if (b.hblank) v |= monostatus::kHorizontalDrive;
  if (b.displayActive) v |= monostatus::kVideo;
  if (hercules()) {
    v |= herculesId(kind());
    if (!b.vsync) v |= monostatus::kNotVerticalSync;
  } else {
    // This includes bit 7, so an MDA program sees no vertical sync here.
    v |= 0xF0;  // unused lines float high
  }
  return v;
}

bool MonoCard::in8(uint16_t port, uint8_t& value) {
  if (port >= 0x3B0 && port <= 0x3B7) {
    // Only the low bit of the port is decoded: odd ports read the selected CRTC register, even
    // ones give 0xFF.
    value = (port & 1) ? crtc_.read() : 0xFF;
    return true;
  }
  if (port == 0x3BA) {
    bus_.clock().charge(kStatusReadCostNs);
    value = status();
    return true;
  }
  // On an MDA 0x3BF falls through and is reported as not handled.
  if (port == 0x3B8 || (port == 0x3BF && hercules())) {
    value = 0xFF;  // write-only
    return true;
  }
  return false;
}

bool MonoCard::out8(uint16_t port, uint8_t value) {
  if (port >= 0x3B0 && port <= 0x3B7) {
    if (crtc_.writePort(port, value)) touched();
    return true;
  }
  if (port == 0x3B8) {
    if (mode_ != value) touched();
    mode_ = value;
    return true;
  }
  if (port == 0x3BF && hercules()) {
    // Only the two known bits are kept, so 0xFF stores 0x03 and changes in other bits cause no
    // remap.
    const uint8_t v = value & (hercconfig::kAllowGraphics | hercconfig::kEnablePage1);
    if (v != config_) {
      // Stored before remapVideo(), so that claims() already answers by the new setting.
      config_ = v;
      bus_.remapVideo();
      touched();
    }
    return true;
  }
  // Writes to the status port are accepted and ignored.
  return port == 0x3BA;
}

void MonoCard::render(host::Frame& out) const {
  if (!(mode_ & monomode::kVideoOn)) {
    blankFrame(out, 720, 350, phosphorColour(build_.phosphor, 0), "video off");
  } else if (graphicsOn()) {
    renderGraphicsScreen(out);
  } else {
    renderTextScreen(out);
  }
}

void MonoCard::renderTextScreen(host::Frame& out) const {
  host::TextCells cells;
  // Programs can load any value into these registers; the limits keep the grid between 1x1 and
  // 132x60 cells.
  cells.cols = std::clamp<int>(crtc_.regs[crtc::kHDisplayed], 1, 132);
  cells.rows = std::clamp<int>(crtc_.regs[crtc::kVDisplayed] & 0x7F, 1, 60);
  const size_t n = static_cast<size_t>(cells.cols) * cells.rows;
  cells.chars.resize(n);
  cells.attrs.resize(n);
  // A Hercules card shows the page mode control selects; the MDA has only 4 KB.
  const uint32_t page = hercules() && (mode_ & monomode::kPage1) ? 0x8000 : 0;
  // Text wraps within its own 32 KB page, or within the MDA's 4 KB, which is 2048 cells against
  // the 2000 of 80x25.
  const uint32_t mask = hercules() ? 0x7FFF : 0x0FFF;
  const uint32_t start = crtc_.startAddress();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t at = page + ((static_cast<uint32_t>(start + i) * 2) & mask);
    cells.chars[i] = mem_[at];
    cells.attrs[i] = mem_[at + 1];
  }
  cells.palette = monoPalette(build_.phosphor);
  cells.mono = true;
  cells.blinkEnabled = (mode_ & monomode::kBlink) != 0;
  placeCursor(cells, crtc_.cursorAddress(), start, !crtc_.cursorDisabled());

  // The handle keeps the font alive while look holds a bare pointer to it.
  const auto font = fontForCell(14);
  TextLook look;
  look.font = font.get();
  look.cellWidth = 9;
  // The cell height follows the CRTC, while the font asked for is always the 14-line one.
  look.cellHeight = crtc_.scanLinesPerRow();
  look.cursorStart = crtc_.regs[crtc::kCursorStart] & 0x1F;
  look.cursorEnd = crtc_.regs[crtc::kCursorEnd] & 0x1F;
  renderText(cells, look, out);
  out.mode = std::to_string(cells.cols) + "x" + std::to_string(cells.rows) + " text";
}

void MonoCard::renderGraphicsScreen(host::Frame& out) const {
  // Each character clock shows two bytes (16 pixels); scan lines rotate over four 8 KB
  // banks of the page.
  const int bytesPerLine = std::clamp<int>(crtc_.regs[crtc::kHDisplayed] * 2, 1, 128);
  const int width = bytesPerLine * 8;
  // For example, 87 rows of 4 scan lines make 348 lines.
  const int height = std::clamp<int>((crtc_.regs[crtc::kVDisplayed] & 0x7F) * crtc_.scanLinesPerRow(),
                                     1, 512);
  const uint32_t page = (mode_ & monomode::kPage1) ? 0x8000 : 0;
  // Doubled from words to bytes, then kept within one 8 KB bank.
  const uint32_t start = (uint32_t{crtc_.startAddress()} * 2) & 0x1FFF;
  const uint32_t on = phosphorColour(build_.phosphor, 2);
  const uint32_t off = phosphorColour(build_.phosphor, 0);
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, off);
  out.text.reset();
  out.mode = std::to_string(width) + "x" + std::to_string(height) + " graphics";
  for (int y = 0; y < height; ++y) {
    const uint32_t bank = static_cast<uint32_t>((y % crtc_.scanLinesPerRow()) & 3) * 0x2000;
    const uint32_t row = static_cast<uint32_t>(y / crtc_.scanLinesPerRow()) * bytesPerLine;
    uint32_t* px = &out.pixels[static_cast<size_t>(y) * width];
    for (int b = 0; b < bytesPerLine; ++b) {
      // The mask wraps inside the bank, so a scrolled start never spills into the next one. The
      // highest index is 0x8000 + 0x6000 + 0x1FFF = 0xFFFF, the last byte of the 64 KB.
      const uint8_t byte = mem_[page + bank + ((start + row + b) & 0x1FFF)];
      for (int i = 0; i < 8; ++i) px[b * 8 + i] = (byte >> (7 - i)) & 1 ? on : off;
    }
  }
}

}  // namespace lumi::pc
