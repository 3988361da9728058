// RLE pictures. The runs are printable characters with a bias of 32 and fill the
// picture without row marks, so only the count of pixels places them. Decoding stops
// at the end of the picture store; the copies are clipped at the screen's last line.
#include "decode/rle.h"

#include <algorithm>
#include <optional>

#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/state.h"
#include "slides/script.h"
#include "slides/show.h"
#include "video/mode_set.h"

namespace lumi::decode {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBias = 32;
constexpr uint8_t kDarkBits = 0x00;
constexpr uint8_t kLitBits = 0x03;

// CGA mode 6: even lines at 0xB800, odd ones at 0xBA00, 80 bytes a line, 200 lines.
constexpr uint32_t kCgaEven = 0xB8000;
constexpr uint32_t kCgaOdd = 0xBA000;
constexpr uint16_t kCgaMaxPairs = 100;
// Hercules: four banks 0x2000 apart from 0xB000, 90 bytes a line, 348 lines.
constexpr uint32_t kHercBase = 0xB0000;
constexpr uint32_t kHercBank = 0x2000;
constexpr uint16_t kHercLine = 90;
constexpr uint16_t kHercMaxGroups = 87;
constexpr uint16_t kHercCentre = 5;  // 13 bytes with rleLeft: a 512-pixel line in 720

uint32_t storeBytes(const slides::SlideShow& s) { return uint32_t{s.show.pictureRows} * 640; }

// Assembles pixels four to a byte into the picture store, never past its end.
struct PixelSink {
  uint8_t* store;      // first byte of the picture store
  uint32_t limit;      // bytes the store holds
  uint32_t stored = 0; // bytes stored so far
  uint8_t byte = 0;    // byte being assembled
  uint8_t shift = 6;   // bit position of the next pixel's pair

  bool full() const { return stored >= limit; }
  void emit(uint8_t bits, uint8_t n) {
    for (uint8_t i = 0; i < n && !full(); ++i) {
      byte = static_cast<uint8_t>(byte | bits << shift);
      if (shift == 0) {
        store[stored++] = byte;
        byte = 0;
        shift = 6;
      } else {
        shift = static_cast<uint8_t>(shift - 2);
      }
    }
  }
};

// The next byte with the bias taken off, or nothing at the end of the file or at a
// byte below the bias, which closes the runs.
std::optional<uint8_t> nextRun(slides::SlideShow& s) {
  const std::optional<uint8_t> b = nextByte(s);
  if (!b || *b < kBias) return std::nullopt;
  return static_cast<uint8_t>(*b - kBias);
}

// Reads up to and including ESC "G"; false when the file ends first. The byte after an
// ESC that is not "G" is not looked at again, so ESC ESC "G" is passed over.
bool findEscape(slides::SlideShow& s) {
  for (;;) {
    const std::optional<uint8_t> b = nextByte(s);
    if (!b) return false;
    if (*b != kEsc) continue;
    const std::optional<uint8_t> g = nextByte(s);
    if (!g) return false;
    if (*g == 'G') return true;
  }
}

void copyCga(slides::SlideShow& s, const RleState& rle) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t lineBytes = uint32_t{rle.rleWords} * 2;
  if (lineBytes == 0) return;
  const uint32_t pairs = std::min<uint32_t>({rle.rlePairs, kCgaMaxPairs, storeBytes(s) / (2 * lineBytes)});
  const uint8_t* src = bus.ram(s.show.pictureBuffer.linear());
  uint32_t offset = rle.rleLeft;
  for (uint32_t p = 0; p < pairs; ++p) {
    bus.writeBlock(kCgaEven + offset, src, lineBytes);
    bus.writeBlock(kCgaOdd + offset, src + lineBytes, lineBytes);
    src += 2 * lineBytes;
    offset += lineBytes + rle.rleGap;  // 80: one screen line per bank
  }
}

void copyHercules(slides::SlideShow& s, const RleState& rle) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t lineBytes = uint32_t{rle.rleWords} * 2;
  if (lineBytes == 0) return;
  const uint32_t groups =
      std::min<uint32_t>({rle.rlePairs / 2u, kHercMaxGroups, storeBytes(s) / (4 * lineBytes)});
  const uint8_t* src = bus.ram(s.show.pictureBuffer.linear());
  uint32_t offset = uint32_t{rle.rleLeft} + kHercCentre;
  for (uint32_t g = 0; g < groups; ++g) {
    for (uint32_t bank = 0; bank < 4; ++bank) {
      bus.writeBlock(kHercBase + bank * kHercBank + offset, src, lineBytes);
      src += lineBytes;
    }
    offset += kHercLine;
  }
}

void invertStore(slides::SlideShow& s) {
  uint8_t* p = s.pc.bus().ram(s.show.pictureBuffer.linear());
  const uint32_t n = std::min<uint32_t>(kRleInvertBytes, storeBytes(s));
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

}  // namespace

void decodeRle(slides::SlideShow& s) {
  RleState& rle = s.decode.rle;
  rle.rleType = ' ';
  rle.rleRows = 0;
  // The picture starts at the file's first byte, which detection left at data[0].
  ReadHeader h = loadHeader(s.pc.bus(), s.show.readBlock);
  h.position = 0;
  storeHeader(s.pc.bus(), s.show.readBlock, h);

  PixelSink out{s.pc.bus().ram(s.show.pictureBuffer.linear()), storeBytes(s)};
  if (findEscape(s)) {
    if (const std::optional<uint8_t> type = nextByte(s)) {
      rle.rleType = *type;
      while (!out.full()) {
        const std::optional<uint8_t> dark = nextRun(s);
        if (!dark) break;
        out.emit(kDarkBits, *dark);
        const std::optional<uint8_t> lit = nextRun(s);
        if (!lit) break;
        out.emit(kLitBits, *lit);
      }
    }
  }
  rle.rleRows = static_cast<uint16_t>(std::min<uint32_t>(out.stored / kRleRowBytes, 0xFFFF));
}

void setRleGeometry(RleState& rle) {
  if (rle.rleType == 'H') {
    rle.rleLeft = 8;
    rle.rleGap = 16;
    rle.rlePairs = static_cast<uint16_t>(rle.rleRows / 2u);
    rle.rleWords = 32;
  } else if (rle.rleType == 'M') {
    rle.rleLeft = 8;
    rle.rleGap = 48;
    rle.rlePairs = rle.rleRows;
    rle.rleWords = 16;
  }
}

void showRle(slides::SlideShow& s, bool invert) {
  if (s.show.pictureOpen) {
    decodeRle(s);
    setRleGeometry(s.decode.rle);
  }
  if (invert) invertStore(s);
  if (s.show.adapterClass == 1) {
    video::enterGraphics(s, video::kHerculesGraphics);
    copyHercules(s, s.decode.rle);
  } else {
    video::enterGraphics(s, 6);
    copyCga(s, s.decode.rle);
  }
  slides::ClosePicture(s);
}

}  // namespace lumi::decode
