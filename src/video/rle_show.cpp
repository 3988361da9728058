// Showing a decoded RLE picture: see rle_show.h.
#include "video/rle_show.h"

#include <algorithm>

#include "decode/rle.h"
#include "video/mode_set.h"
#include "video/screen_rows.h"

namespace lumi::video {

namespace {

// Copies a decoded RLE picture from the picture store to Hercules or CGA screen memory, inverting
// it first on request. The store holds the lines back to back, while neighbouring screen lines lie
// in different banks, so the source runs straight on as the copy steps from bank to bank.
constexpr uint16_t kCgaMaxPairs = 100;   // 200 lines
constexpr uint16_t kHercMaxGroups = 87;  // 348 lines
constexpr uint16_t kHercCentre = 5;      // 13 bytes with rleLeft: a 512-pixel line in 720

void copyCga(const VideoContext& s, const decode::RleState& rle) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t lineBytes = uint32_t{rle.rleWords} * 2;
  // An empty line would make the division below one by zero.
  if (lineBytes == 0) return;
  const uint32_t pairs =
      std::min<uint32_t>({rle.rlePairs, kCgaMaxPairs, s.decode.mem.storeBytes() / (2 * lineBytes)});
  const uint8_t* src = bus.ram(s.decode.mem.pictureBuffer.linear());
  uint32_t offset = rle.rleLeft;
  for (uint32_t p = 0; p < pairs; ++p) {
    bus.writeBlock(kCgaBase + offset, src, lineBytes);
    bus.writeBlock(kCgaBase + kCgaBank + offset, src + lineBytes, lineBytes);
    src += 2 * lineBytes;
    offset += lineBytes + rle.rleGap;  // 80: one screen line per bank
  }
}

void copyHercules(const VideoContext& s, const decode::RleState& rle) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t lineBytes = uint32_t{rle.rleWords} * 2;
  if (lineBytes == 0) return;
  // Four banks take two pairs at a time: 96 pairs give 48 groups, and an odd last pair is not
  // drawn.
  const uint32_t groups =
      std::min<uint32_t>({rle.rlePairs / 2u, kHercMaxGroups, s.decode.mem.storeBytes() / (4 * lineBytes)});
  const uint8_t* src = bus.ram(s.decode.mem.pictureBuffer.linear());
  uint32_t offset = uint32_t{rle.rleLeft} + kHercCentre;
  for (uint32_t g = 0; g < groups; ++g) {
    for (uint32_t bank = 0; bank < 4; ++bank) {
      bus.writeBlock(kHercBase + bank * kHercBank + offset, src, lineBytes);
      src += lineBytes;
    }
    // The four lines of a group share one offset, so it moves only once per group.
    offset += kHercLine;
  }
}

// Flips the store in place, so a second inverting call restores the bytes.
void invertStore(const VideoContext& s) {
  uint8_t* p = s.pc.bus().ram(s.decode.mem.pictureBuffer.linear());
  const uint32_t n = std::min<uint32_t>(decode::kRleInvertBytes, s.decode.mem.storeBytes());
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

}  // namespace

void showRle(const VideoContext& s, bool invert) {
  // Must come before the copies, which read the store.
  if (invert) invertStore(s);
  if (s.opts.adapterClass == AdapterClass::Hercules) {
    enterGraphics(s, kHerculesGraphics);
    copyHercules(s, s.decode.rle);
  } else {
    enterGraphics(s, mode::kCgaMono);
    copyCga(s, s.decode.rle);
  }
}

}  // namespace lumi::video
