// File kind detection. The tests run in a fixed order and the first that matches
// decides, so a file starting "GIF" is a GIF whatever follows and an ESC "G" early in a
// file makes it RLE even behind a MacBinary header. A short file reads as zeros behind
// its end.
#include "decode/detect.h"

#include <algorithm>
#include <cstring>

#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/context.h"

namespace lumi::decode {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kRleSearchEnd = 255;       // ESC "G" must start within bytes 0..253
constexpr int kMacBinaryTypeAt = 65;     // MacBinary file type field
constexpr int kZeroTestBytes = 512;

bool isGif(const uint8_t* d) { return d[0] == 'G' && d[1] == 'I' && d[2] == 'F'; }

bool hasRleEscape(const uint8_t* d) {
  for (int i = 0; i + 1 < kRleSearchEnd; ++i) {
    if (d[i] == kEsc && d[i + 1] == 'G') return true;
  }
  return false;
}

// Fewer than `allowed` non-zero bytes before `end`, and byte `end` non-zero.
bool zeroTest(const uint8_t* d, int end, int allowed) {
  const auto nonZero = std::count_if(d, d + end, [](uint8_t b) { return b != 0; });
  return nonZero < allowed && d[end] != 0;
}

// The MacPaint header: big-endian version, then a solid black first pattern.
bool matchesPaintHeader(const uint8_t* d, uint8_t version) {
  const uint8_t header[12] = {0, 0, 0, version, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return std::memcmp(d, header, sizeof header) == 0;
}

// A plain MacPaint header that is blank but for its version (2 or 3), as some writers
// leave it: the solid-black template would miss it and the version byte spoils the
// all-zero test, yet nothing else is in doubt about such a file.
bool blankPaintHeader(const uint8_t* d) {
  return d[0] == 0 && d[1] == 0 && d[2] == 0 && (d[3] == 2 || d[3] == 3) &&
         zeroTest(d + 4, kPaintPlain - 4, 1);
}

}  // namespace

ImageKind classifyFirstBytes(const uint8_t* data, uint16_t& paintDataOffset) {
  if (isGif(data)) return ImageKind::Gif;
  if (hasRleEscape(data)) return ImageKind::Rle;
  if (std::memcmp(data + kMacBinaryTypeAt, "PNTG", 4) == 0 ||
      zeroTest(data, kPaintBehindMacBinary, 3)) {
    paintDataOffset = kPaintBehindMacBinary;
    return ImageKind::MacPaint;
  }
  if (matchesPaintHeader(data, 2) || matchesPaintHeader(data, 3) ||
      zeroTest(data, kPaintPlain, 1) || blankPaintHeader(data)) {
    paintDataOffset = kPaintPlain;
    return ImageKind::MacPaint;
  }
  return ImageKind::None;
}

ImageKind detectKind(const DecodeContext& s, uint16_t handle) {
  pc::Bus& bus = s.pc.bus();
  ReadBufferView(bus, s.decode.mem).setHandle(handle);
  uint8_t* data = bus.ram(dataLinear(s.decode.mem.readBlock));
  std::memset(data, 0, kZeroTestBytes);
  readFirstBlock(s);

  // The tests look only at what the file holds: behind a short file's end the data
  // area still holds an earlier file's bytes, which read as zeros here.
  uint8_t head[kPaintBehindMacBinary + 1] = {};
  const uint16_t valid = ReadBufferView(bus, s.decode.mem).validCount();
  std::memcpy(head, data, std::min<size_t>(valid, sizeof head));
  uint16_t paintOffset = s.decode.paintDataOffset;
  const ImageKind kind = classifyFirstBytes(head, paintOffset);
  s.decode.paintDataOffset = paintOffset;
  return kind;
}

}  // namespace lumi::decode
