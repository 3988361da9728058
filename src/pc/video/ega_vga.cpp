// EGA and VGA registers, timing and ports: see ega_vga.h.
#include "pc/video/ega_vga.h"

namespace lumi::pc {

namespace {

// Charged by inCommon for each port read of input status 1, before the beam position is worked
// out.
constexpr uint64_t kStatusReadCostNs = 1000;
// Dot clocks in Hz, indexed by misc output bits 2-3; computeTiming halves the chosen one when the
// sequencer asks for it.
constexpr uint64_t kEgaClocks[4] = {14318180, 16257000, 16257000, 16257000};
constexpr uint64_t kVgaClocks[4] = {25175000, 28322000, 25175000, 25175000};

// Input status 1 bits.
constexpr uint8_t kDisplayDisabled = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;
// Input status 0: the configuration switch selected by the clock bits.
constexpr uint8_t kSwitchSense = 0x10;

}  // namespace

EgaVgaCard::EgaVgaCard(Bus& bus, const AdapterSpec& build) : Adapter(bus, build) {
  // The plane size is a power of two so that planeMask_ can wrap any offset: a 64K EGA gets four
  // planes of 16K (shift 14), a 128K one 32K each (shift 15).
  planeShift_ = 16;
  if (!vga() && build.memoryKb < 128) planeShift_ = 14;
  else if (!vga() && build.memoryKb < 256) planeShift_ = 15;
  const uint32_t planeSize = 1u << planeShift_;
  memory_.assign(4 * planeSize, 0);
  planeMask_ = planeSize - 1;
  // Until the BIOS programs it, the card answers where its monitor type puts it.
  misc_ = static_cast<uint8_t>(misc::kRamEnable | (monochrome() ? 0 : misc::kColourPorts));
  // Bits 2-3 place the window: 0x0A gives 2, so 0xB0000, and 0x0E gives 3, so 0xB8000. Bit 0 is
  // clear in both, which selects text.
  gc_[gc::kMisc] = monochrome() ? 0x0A : 0x0E;
  // With mode, rotation and set/reset still zero, a full bit mask makes plainWrite true from the
  // start.
  gc_[gc::kBitMask] = 0xFF;
  seq_[seq::kMapMask] = 0x03;
  seq_[seq::kMemoryMode] = 0x02;
  // The DAC starts with the 64 colours of the EGA so that palette values look alike.
  for (int i = 0; i < 64; ++i) {
    // The primary bit weighs two thirds and the secondary one third of the 6-bit DAC range. Colour
    // 20 (binary 010100) has bits 2 and 4 set: red 0x2A, green 0x15, blue 0, which is brown.
    auto level = [i](int primary, int secondary) {
      return static_cast<uint8_t>(((i >> primary) & 1) * 0x2A + ((i >> secondary) & 1) * 0x15);
    };
    dac_.rgb[i * 3] = level(2, 5);
    dac_.rgb[i * 3 + 1] = level(1, 4);
    dac_.rgb[i * 3 + 2] = level(0, 3);
  }
}

uint8_t EgaVgaCard::memoryCode() const {
  if (vga()) return 3;
  const uint16_t kb = build_.memoryKb;
  return kb >= 256 ? 3 : kb >= 192 ? 2 : kb >= 128 ? 1 : 0;
}

// Uses the same two bits of graphics register 6 as windowBase, so base and size change together.
uint32_t EgaVgaCard::windowSize() const {
  static constexpr uint32_t kSizes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
  return kSizes[(gc_[gc::kMisc] >> 2) & 3];
}

bool EgaVgaCard::claims(uint32_t linear) const {
  if (!(misc_ & misc::kRamEnable)) return false;
  return linear >= windowBase() && linear < windowBase() + windowSize();
}

uint32_t EgaVgaCard::displayLines() const {
  // Overflow bit 1 supplies bit 8 and, on a VGA, bit 6 supplies bit 9. End 0x8F with overflow 0x1F
  // gives 0x18F, or 399, so 400 lines.
  uint32_t lines = crtc_[vcrtc::kVDisplayEnd] | (crtc_[vcrtc::kOverflow] & 0x02u) << 7;
  if (vga()) lines |= (crtc_[vcrtc::kOverflow] & 0x40u) << 3;
  return lines + 1;
}

BeamTiming EgaVgaCard::timing() const {
  if (!timingKnown_) {
    timing_ = computeTiming();
    timingKnown_ = true;
  }
  return timing_;
}

// Must follow any change to a register that computeTiming reads. Zeroing statusUntil_ also makes
// the cached status fail its range test, so the next read computes it afresh.
void EgaVgaCard::retimed() {
  timingKnown_ = false;
  statusUntil_ = 0;
}

BeamTiming EgaVgaCard::computeTiming() const {
  const uint8_t ov = crtc_[vcrtc::kOverflow];
  const uint32_t dots = (seq_[seq::kClocking] & seq::kEightDots) ? 8 : 9;
  uint64_t clock = (vga() ? kVgaClocks : kEgaClocks)[(misc_ >> misc::kClockShift) & 3];
  if (seq_[seq::kClocking] & seq::kHalfClock) clock /= 2;
  // The register holds the total less 5 on a VGA and less 2 on an EGA. A VGA value of 0x5F means
  // 100 characters; at 8 dots and 25.175 MHz a line lasts 31777 ns.
  const uint64_t hTotal = crtc_[vcrtc::kHTotal] + (vga() ? 5u : 2u);
  // Keeps the shown part within the line when the registers are only half programmed.
  const uint64_t hShown = std::min<uint64_t>(crtc_[vcrtc::kHDisplayEnd] + 1u, hTotal);
  uint32_t vTotal = crtc_[vcrtc::kVTotal] | (ov & 0x01u) << 8;
  uint32_t vSync = crtc_[vcrtc::kVRetraceStart] | (ov & 0x04u) << 6;
  if (vga()) {
    vTotal |= (ov & 0x20u) << 4;
    vSync |= (ov & 0x80u) << 2;
  }
  BeamTiming t;
  t.lineNs = hTotal * dots * 1000000000ull / clock;
  t.activeNs = hShown * dots * 1000000000ull / clock;
  t.totalLines = vTotal + 2;
  t.displayLines = displayLines();
  t.vsyncStart = vSync;
  // Retrace ends when the line counter's low four bits match the end register.
  const uint32_t len = ((crtc_[vcrtc::kVRetraceEnd] & 0x0Fu) - vSync) & 0x0Fu;
  // Equal low bits match only after the four-bit counter has gone round, hence 16. A start ending
  // in 0xC with an end of 0xE gives 2 lines.
  t.vsyncLines = len ? len : 16;
  return t;
}

uint8_t EgaVgaCard::inputStatus1() const {
  const uint64_t now = bus_.clock().now();
  // The lower bound matters too: a time before the cached computation must not reuse its result.
  if (now >= statusFrom_ && now < statusUntil_) return status_;
  const BeamTiming& t = timing();
  const BeamState b = beamAt(t, now);
  uint8_t v = 0;
  if (!b.displayActive) v |= kDisplayDisabled;
  if (b.vsync) v |= kVerticalRetrace;
  status_ = v;
  statusFrom_ = now;
  statusUntil_ = beamSteadyUntil(t, now);
  return v;
}

void EgaVgaCard::writeCrtc(uint8_t value) {
  if (crtcIndex_ >= vcrtc::kCount) return;
  // The VGA's protect bit guards the horizontal and vertical timing registers.
  if (vga() && (crtc_[vcrtc::kVRetraceEnd] & 0x80) && crtcIndex_ <= vcrtc::kOverflow) {
    if (crtcIndex_ != vcrtc::kOverflow) return;
    // Under protection only overflow bit 4, the line compare's bit 8, gets through: writing 0x00
    // over 0x1F leaves 0x0F.
    value = static_cast<uint8_t>((crtc_[vcrtc::kOverflow] & ~0x10) | (value & 0x10));
  }
  if (crtc_[crtcIndex_] != value) {
    touched();
    retimed();
  }
  crtc_[crtcIndex_] = value;
}

// Port 0x3C0 takes index and data in turn; acData_ says which comes next, and reading input status
// 1 resets it to index.
void EgaVgaCard::writeAttribute(uint8_t value) {
  if (!acData_) {
    // Of the index bits only the palette source affects the picture, by blanking it.
    if ((acIndex_ ^ value) & ac::kPaletteSource) touched();
    acIndex_ = value & 0x3F;
  } else if ((acIndex_ & 0x1F) < ac::kCount) {
    if (ac_[acIndex_ & 0x1F] != value) touched();
    ac_[acIndex_ & 0x1F] = value & (((acIndex_ & 0x1F) < ac::kPaletteCount) ? 0x3F : 0xFF);
  }
  acData_ = !acData_;
}

bool EgaVgaCard::out8(uint16_t port, uint8_t value) {
  // The graphics controller's data port before the rest (it is none of the CRTC's): the
  // 16-colour writers set the bit mask there for every pixel.
  if (port == 0x3CF) {
    if (gcIndex_ < gc::kCount && gc_[gcIndex_] != value) {
      gc_[gcIndex_] = value;
      // Register 6 moves the window, so the bus has to map it again, after the new value is
      // stored.
      if (gcIndex_ == gc::kMisc) bus_.remapVideo();
      touched();
    }
    return true;
  }
  const uint16_t base = crtcBase();
  if (port == base || port == base + 2 || port == base + 4) {
    // Five bits reach 31, past the last register, so each access checks the index against kCount.
    crtcIndex_ = value & 0x1F;
    return true;
  }
  if (port == base + 1 || port == base + 3 || port == base + 5) {
    writeCrtc(value);
    return true;
  }
  if (port == base + 6) {
    feature_ = value;
    return true;
  }
  switch (port) {
    case 0x3C0:
      writeAttribute(value);
      return true;
    case 0x3C2:
      // This register holds the clock select, the RAM enable and the CRTC port base, so a change
      // affects timing, mapping and picture together.
      if (misc_ != value) {
        misc_ = value;
        retimed();
        bus_.remapVideo();
        touched();
      }
      return true;
    case 0x3C4:
      seqIndex_ = value & 0x07;
      return true;
    case 0x3C5:
      if (seqIndex_ < seq::kCount && seq_[seqIndex_] != value) {
        seq_[seqIndex_] = value;
        retimed();
        touched();
      }
      return true;
    case 0x3CE:
      gcIndex_ = value & 0x0F;
      return true;
    case 0x3CA:
    case 0x3CC:
      return true;  // EGA graphics position registers
    default:
      break;
  }
  if (!vga()) return false;
  if (Dac::ownsPort(port)) {
    if (dac_.write(port, value)) touched();
    return true;
  }
  return port == 0x3C3;  // video subsystem enable
}

bool EgaVgaCard::inCommon(uint16_t port, uint8_t& value) {
  const uint16_t base = crtcBase();
  if (port == base + 6) {
    bus_.clock().charge(kStatusReadCostNs);
    // A program reads this port to be sure that its next write to 0x3C0 is taken as an index.
    acData_ = false;
    value = inputStatus1();
    return true;
  }
  if (port == base + 1 || port == base + 3 || port == base + 5) {
    // The EGA reads back only start address, cursor location and light pen.
    const bool readable = vga() || (crtcIndex_ >= vcrtc::kStartHigh && crtcIndex_ <= vcrtc::kCursorLow);
    value = crtcIndex_ < vcrtc::kCount && readable ? crtc_[crtcIndex_] : 0;
    return true;
  }
  if (port == 0x3C2) {
    const int sel = (misc_ >> misc::kClockShift) & 3;
    // The EGA's switches come out in reverse: clock select 0 senses bit 3, select 3 senses bit 0.
    // The VGA reports a colour monitor here whatever the select.
    const bool sense = vga() ? !monochrome() : ((build_.switches >> (3 - sel)) & 1) != 0;
    value = sense ? kSwitchSense : 0;
    return true;
  }
  return false;
}

bool EgaVgaCard::in8(uint16_t port, uint8_t& value) {
  // Ports that both cards answer come first; the register readback below is the VGA's alone.
  if (inCommon(port, value)) return true;
  if (!vga()) return false;
  const uint16_t base = crtcBase();
  if (port == base || port == base + 2 || port == base + 4) {
    value = crtcIndex_;
    return true;
  }
  switch (port) {
    case 0x3C0: value = acIndex_; return true;
    case 0x3C1: value = (acIndex_ & 0x1F) < ac::kCount ? ac_[acIndex_ & 0x1F] : 0; return true;
    case 0x3C3: value = 1; return true;
    case 0x3C4: value = seqIndex_; return true;
    case 0x3C5: value = seqIndex_ < seq::kCount ? seq_[seqIndex_] : 0; return true;
    case 0x3CA: value = feature_; return true;
    case 0x3CC: value = misc_; return true;
    case 0x3CE: value = gcIndex_; return true;
    case 0x3CF: value = gcIndex_ < gc::kCount ? gc_[gcIndex_] : 0; return true;
    default: return dac_.read(port, value);
  }
}

}  // namespace lumi::pc
