// VUPIX.CFG, the product's settings file: one 183-byte record, little-endian, with
// counted strings in fixed slots. Only the encoding lives here; each program decides
// which fields it applies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "textscreen/screen.h"

namespace lumi::setup {

inline constexpr size_t kSettingsSize = 183;
inline constexpr size_t kPathSlotSize = 79;   // length byte and 78 characters
inline constexpr size_t kPathMax = 78;

// Byte offsets of the fields.
namespace cfg {
inline constexpr size_t kColours = 0;
inline constexpr size_t kMode480 = 14;
inline constexpr size_t kForceVideo = 16;
inline constexpr size_t kLogPath = 17;
inline constexpr size_t kDirMask = 96;
inline constexpr size_t kTwoColumns = 175;
inline constexpr size_t kPanBypass = 176;
inline constexpr size_t kPcjrModes = 177;
inline constexpr size_t kBufferLetter = 178;
inline constexpr size_t kFullDirectory = 179;
inline constexpr size_t kDirSize = 180;
inline constexpr size_t kQuietMode = 182;
}  // namespace cfg

using SettingsBytes = std::array<uint8_t, kSettingsSize>;

// The record's fields; the defaults are those of a new file, except the colours, which
// the caller takes from the screen unit's start-up table.
struct SettingsRecord {
  textscreen::ColourTable colours{};  // seven (foreground, background) entries
  int16_t mode480 = -1;               // BIOS mode of the 640x480 16-colour mode, -1 none
  char forceVideo = ' ';              // blank, or H, C, E, M, V
  std::string logPath;                // the picture viewer's log directory, at most 78
  std::string dirMask;                // the picture viewer's directory mask, at most 78
  bool twoColumns = false;            // picture viewer: two-column directory
  bool panBypass = false;             // no hardware horizontal panning on EGA
  bool pcjrModes = false;             // PCjr/Tandy 1000 modes enabled
  char bufferLetter = ' ';            // S, M or L read-buffer size
  bool fullDirectory = false;         // picture viewer: full directory
  int16_t dirSize = 120;              // picture viewer: directory size in files
  bool quietMode = false;             // picture viewer: sounds off
};

// Reads the fields; booleans are true for any non-zero byte and a string takes only its
// counted characters (a length byte beyond the slot counts as the whole slot).
SettingsRecord decodeSettings(std::span<const uint8_t, kSettingsSize> bytes);
// The 183 bytes of a record; strings longer than 78 are cut, slot bytes behind them are 0.
SettingsBytes encodeSettings(const SettingsRecord& record);

}  // namespace lumi::setup
