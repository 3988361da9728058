// Settings record encoding: see settings_record.h.
#include "setup/settings_record.h"

#include <algorithm>

namespace lumi::setup {

namespace {

// Low byte first, so the bytes 78 00 (hex) give 120. FF FF gives 65535, which the callers' cast to
// int16_t turns into -1.
uint16_t get16(std::span<const uint8_t, kSettingsSize> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void put16(SettingsBytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

std::string getCounted(std::span<const uint8_t, kSettingsSize> b, size_t at) {
  // A length byte can say up to 255. Clamped to 78, a read of the mask slot at 96 ends at byte
  // 174, just before kTwoColumns at 175.
  const size_t n = std::min<size_t>(b[at], kPathMax);
  return std::string(reinterpret_cast<const char*>(&b[at + 1]), n);
}

void putCounted(SettingsBytes& b, size_t at, const std::string& s) {
  // The same limit keeps a long string out of the next field and makes the length fit its single
  // byte.
  const size_t n = std::min(s.size(), kPathMax);
  b[at] = static_cast<uint8_t>(n);
  std::copy_n(s.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

}  // namespace

SettingsRecord decodeSettings(std::span<const uint8_t, kSettingsSize> b) {
  SettingsRecord r;
  for (size_t i = 0; i < r.colours.size(); ++i) {
    // Entry i takes bytes 2i and 2i + 1, so the seven entries fill bytes 0 to 13 and end right
    // before kMode480.
    r.colours[i].foreground = b[cfg::kColours + 2 * i];
    r.colours[i].background = b[cfg::kColours + 2 * i + 1];
  }
  r.mode480 = static_cast<int16_t>(get16(b, cfg::kMode480));
  r.forceVideo = static_cast<char>(b[cfg::kForceVideo]);
  r.logPath = getCounted(b, cfg::kLogPath);
  r.dirMask = getCounted(b, cfg::kDirMask);
  r.twoColumns = b[cfg::kTwoColumns] != 0;
  r.panBypass = b[cfg::kPanBypass] != 0;
  r.pcjrModes = b[cfg::kPcjrModes] != 0;
  r.bufferLetter = static_cast<char>(b[cfg::kBufferLetter]);
  r.fullDirectory = b[cfg::kFullDirectory] != 0;
  r.dirSize = static_cast<int16_t>(get16(b, cfg::kDirSize));
  r.quietMode = b[cfg::kQuietMode] != 0;
  return r;
}

SettingsBytes encodeSettings(const SettingsRecord& r) {
  // The zero fill matters: putCounted writes just the length and the counted characters, and the
  // rest of a slot keeps these zeros.
  SettingsBytes b{};
  for (size_t i = 0; i < r.colours.size(); ++i) {
    b[cfg::kColours + 2 * i] = r.colours[i].foreground;
    b[cfg::kColours + 2 * i + 1] = r.colours[i].background;
  }
  put16(b, cfg::kMode480, static_cast<uint16_t>(r.mode480));
  b[cfg::kForceVideo] = static_cast<uint8_t>(r.forceVideo);
  putCounted(b, cfg::kLogPath, r.logPath);
  putCounted(b, cfg::kDirMask, r.dirMask);
  // Flags are written as 0 or 1, so a flag byte of 5 read from a file comes back as 1.
  b[cfg::kTwoColumns] = r.twoColumns ? 1 : 0;
  b[cfg::kPanBypass] = r.panBypass ? 1 : 0;
  b[cfg::kPcjrModes] = r.pcjrModes ? 1 : 0;
  b[cfg::kBufferLetter] = static_cast<uint8_t>(r.bufferLetter);
  b[cfg::kFullDirectory] = r.fullDirectory ? 1 : 0;
  put16(b, cfg::kDirSize, static_cast<uint16_t>(r.dirSize));
  b[cfg::kQuietMode] = r.quietMode ? 1 : 0;
  return b;
}

}  // namespace lumi::setup
