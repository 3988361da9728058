// The driver's card: see driver_card.h.
#include "pc/video/driver_card.h"

#include <algorithm>
#include <cstring>

#include "pc/video/bios_tables.h"
#include "pc/video/text_render.h"

namespace lumi::pc {

namespace {

// Builds and recognises driver images, and answers the calls made into them by keeping a frame of
// colour values and a palette. An initialise call reads the mode table, a mode set sizes the frame
// and resets the palette, put rows fill the frame, and render turns its values into colours. Port
// writes meant for the standard card are overheard too: they update the same palette or end the
// mode. Changes to the picture advance a shared generation counter.
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The largest frame the card keeps: 1024x768 and a little room for odd tables.
constexpr uint32_t kMaxWidth = 1600;
constexpr uint32_t kMaxHeight = 1200;

constexpr std::array<uint8_t, 17> kDefaultEgaRegs = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                                     0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// A DAC component of `bits` bits as 8 bits.
uint8_t scaleComponent(uint8_t v, uint8_t bits) {
  if (bits >= 8) return v;
  if (bits == 6) return dac6to8(v);
  if (bits == 0) return 0;
  const uint32_t max = (1u << bits) - 1;
  // The value is clamped, then stretched so that the largest one gives 255: with 4 bits, 8 becomes
  // 8 * 255 / 15 = 136.
  return static_cast<uint8_t>(std::min<uint32_t>(v, max) * 255 / max);
}

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

}  // namespace

std::vector<uint8_t> buildDriverImage(const std::vector<DriverModeInfo>& modes) {
  std::vector<uint8_t> b(kDriverSignature.begin(), kDriverSignature.end());
  // The count is stored in a single byte, so modes past the 255th are left out.
  const size_t n = std::min<size_t>(modes.size(), 255);
  b.push_back(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const DriverModeInfo& m = modes[i];
    put16(b, m.width);
    put16(b, m.height);
    put16(b, m.colours);
    b.push_back(m.dacBits);
    b.push_back(m.flags);
    b.push_back(m.panStepX);
    b.push_back(m.panStepY);
  }
  return b;
}

DriverModeInfo decodeDriverMode(std::span<const uint8_t, kDriverModeEntrySize> e) {
  DriverModeInfo m;
  m.width = get16(&e[0]);
  m.height = get16(&e[2]);
  m.colours = get16(&e[4]);
  m.dacBits = e[6];
  m.flags = e[7];
  m.panStepX = e[8];
  m.panStepY = e[9];
  return m;
}

bool DriverCard::accepts(std::span<const uint8_t> image) {
  if (image.size() < kDriverModeTableAt) return false;
  if (!std::equal(kDriverSignature.begin(), kDriverSignature.end(), image.begin())) return false;
  const size_t n = image[kDriverModeCountAt];
  // Two modes need 20 + 2 * 10 = 40 bytes; a longer image passes as well.
  return image.size() >= kDriverModeTableAt + n * kDriverModeEntrySize;
}

bool DriverCard::recognised(FarPtr image) {
  const uint32_t at = image.linear();
  // The header is read straight from RAM below, so it must end before video memory. The 64-bit sum
  // cannot wrap.
  if (uint64_t{at} + kDriverModeTableAt > kVideoStart) return false;
  // Asked on every call, a row at a time: three words, the last overlapping the second.
  static_assert(kDriverSignature.size() > 16 && kDriverSignature.size() <= 24);
  // With 19 characters this is 11: the words cover bytes 0-7, 8-15 and 11-18.
  constexpr size_t kLast = kDriverSignature.size() - 8;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  const auto* bytes = reinterpret_cast<const char*>(bus_.ram(at));
  const char* sig = kDriverSignature.data();
  return ((word(bytes) ^ word(sig)) | (word(bytes + 8) ^ word(sig + 8)) | (word(bytes + kLast) ^ word(sig + kLast))) == 0;
}

DriverCard::DriverCard(Bus& bus) : bus_(bus) { bus_.attachPorts(this); }

void DriverCard::call(FarPtr image, const DriverCall& c) {
  if (!recognised(image)) return;
  if (c.function == drvfn::kPutRow) {  // the call made a row at a time
    if (initialised_) putRow(c);
    return;
  }
  const uint32_t at = image.linear();
  if (c.function == drvfn::kInit) {
    // The table is whatever the image carries, bounded by conventional memory.
    const uint32_t n = *bus_.ram(at + kDriverModeCountAt);
    modes_.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t e = at + kDriverModeTableAt + i * kDriverModeEntrySize;
      // A table running into video memory is cut short; the entries before that point keep their
      // mode numbers.
      if (e + kDriverModeEntrySize > kVideoStart) break;
      modes_.push_back(decodeDriverMode(std::span<const uint8_t, kDriverModeEntrySize>(
          bus_.ram(e), kDriverModeEntrySize)));
    }
    initialised_ = true;
    // currentMode_ indexes the table just replaced, so a mode still on must not outlive it.
    endMode();
    rowsPut_ = 0;
    calls_.push_back(c);
    return;
  }
  if (!initialised_) return;
  // The low byte carries the mode number: 0x103 asks for mode 3. A number beyond the table returns
  // without being logged.
  if (c.function >= drvfn::kSetMode && c.function < drvfn::kSetMode + 0x100) {
    const size_t mode = c.function - drvfn::kSetMode;
    if (mode >= modes_.size()) return;
    setMode(mode);
  } else if (c.function == drvfn::kLeave) {
    endMode();
  } else if (c.function == drvfn::kEgaPalette) {
    loadEgaPalette(c.data);
  } else if (c.function == drvfn::kDacPalette) {
    loadDacPalette(c.data);
  } else {
    return;
  }
  calls_.push_back(c);
}

void DriverCard::setMode(size_t mode) {
  const DriverModeInfo& m = modes_[mode];
  currentMode_ = static_cast<int>(mode);
  // A mode the card cannot show keeps a frame of nothing; its calls still answer.
  const uint32_t w = m.width <= kMaxWidth ? m.width : 0;
  // One oversized side makes the frame empty, which putRow and render both test for before using
  // it.
  const uint32_t h = m.height <= kMaxHeight ? m.height : 0;
  frame_.assign(static_cast<size_t>(w) * h, 0);
  for (int i = 0; i < 256; ++i) {
    const auto c = [i](int component) {
      return dac6to8(biostables::vga256DacComponent(static_cast<uint8_t>(i), component));
    };
    dac_[static_cast<size_t>(i)] = rgb(c(0), c(1), c(2));
  }
  // Palette registers hold six bits, so a 16-colour mode can reach the first 64 entries, and these
  // take the EGA colours.
  if (m.colours <= 16) {
    for (uint8_t i = 0; i < 64; ++i) dac_[i] = egaColour(i);
  }
  // A mode set replaces both palettes, so a palette loaded before it is lost.
  egaRegs_ = kDefaultEgaRegs;
  ++generation_;
}

void DriverCard::endMode() {
  // Standard mode writes also arrive here with no driver mode on; returning early leaves the
  // generation alone.
  if (currentMode_ < 0) return;
  currentMode_ = -1;
  frame_.clear();
  frame_.shrink_to_fit();
  ++generation_;
}

void DriverCard::putRow(const DriverCall& c) {
  // Counted before the checks, so a row that draws nothing still counts.
  ++rowsPut_;
  if (!active()) return;
  const DriverModeInfo& m = modes_[static_cast<size_t>(currentMode_)];
  // The column test also keeps the subtraction below from going under zero.
  if (frame_.empty() || c.row >= m.height || c.column >= m.width) return;
  // Clipped at the right edge: in a 640-wide mode, 100 pixels from column 600 become 40.
  const uint32_t n = std::min<uint32_t>(c.count, m.width - c.column);
  const uint8_t mask = m.colours <= 16 ? 0x0F : 0xFF;
  uint8_t* dst = &frame_[static_cast<size_t>(c.row) * m.width + c.column];
  const uint32_t src = c.data.linear();
  if (bus_.fastWrites() && src + n <= kVideoStart) {
    // A row in ordinary memory (the program's buffers always are) is read as it lies.
    const uint8_t* from = bus_.ram(src);
    if (mask == 0xFF) {
      std::memcpy(dst, from, n);
    } else {
      for (uint32_t i = 0; i < n; ++i) dst[i] = from[i] & mask;
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) dst[i] = bus_.read8((src + i) & (kMemorySize - 1)) & mask;
  }
  ++generation_;
}

void DriverCard::loadEgaPalette(FarPtr regs17) {
  for (uint32_t i = 0; i < egaRegs_.size(); ++i) egaRegs_[i] = bus_.read8((regs17 + i).linear()) & 0x3F;
  ++generation_;
}

void DriverCard::loadDacPalette(FarPtr rgb768) {
  // With no mode on, the components are taken as 6-bit.
  const uint8_t bits = active() ? modes_[static_cast<size_t>(currentMode_)].dacBits : 6;
  const uint8_t mask = bits >= 8 ? 0xFF : static_cast<uint8_t>((1u << bits) - 1);
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t c[3];
    for (uint32_t k = 0; k < 3; ++k) c[k] = scaleComponent(bus_.read8((rgb768 + (i * 3 + k)).linear()) & mask, bits);
    dac_[i] = rgb(c[0], c[1], c[2]);
  }
  ++generation_;
}

bool DriverCard::in8(uint16_t port, uint8_t&) {
  if (port == 0x3DA || port == 0x3BA) acData_ = false;  // input status 1 resets the flip-flop
  return false;
}

bool DriverCard::out8(uint16_t port, uint8_t value) {
  if (Dac::ownsPort(port)) {
    dacPorts_.write(port, value);
    // The palette takes an entry once all three components are in.
    if (port == dacport::kData && dacPorts_.entryCompleted()) {
      // The write index has already moved on; the cast brings 0 - 1 back to 255 after the last
      // entry.
      const uint8_t entry = static_cast<uint8_t>(dacPorts_.writeIndex - 1);
      dac_[entry] = dacPorts_.entryColour(entry);
      // With no driver mode on the palette still follows the ports, but the rendered frame stays
      // the same.
      if (active()) ++generation_;
    }
    return false;  // the standard card answers as well
  }
  switch (port) {
    case 0x3C0:
      if (!acData_) {
        acIndex_ = value & 0x1F;
      } else if (acIndex_ < 16) {
        egaRegs_[acIndex_] = value & 0x3F;
        if (active()) ++generation_;
      }
      // Flips even when the data was for a register not kept here, so index and data writes stay
      // in step.
      acData_ = !acData_;
      break;
    case 0x3C2:  // a standard EGA/VGA mode being programmed
    case 0x3D8:  // a standard CGA/MCGA mode
      endMode();
      break;
    default:
      break;
  }
  return false;  // the standard card answers as well
}

void DriverCard::render(host::Frame& out) const {
  out.text.reset();
  if (!active() || frame_.empty()) {
    out.width = 640;
    out.height = 480;
    out.pixels.assign(640 * 480, 0);
    out.mode = "driver off";
    return;
  }
  const DriverModeInfo& m = modes_[static_cast<size_t>(currentMode_)];
  std::array<uint32_t, 256> colours = dac_;
  if (m.colours <= 16) {
    // Resolves the register step once per colour instead of once per pixel. With the default
    // registers, pixel value 6 goes through 0x14 to DAC entry 20.
    for (size_t i = 0; i < 16; ++i) colours[i] = dac_[egaRegs_[i] & 0x3F];
  }
  out.width = m.width;
  out.height = m.height;
  out.pixels.resize(frame_.size());
  // putRow masks 16-colour pixels to 0-15, so they stay within the entries remapped above.
  for (size_t i = 0; i < frame_.size(); ++i) out.pixels[i] = colours[frame_[i]];
  out.mode = std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.colours) + " driver";
}

}  // namespace lumi::pc
