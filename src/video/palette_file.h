// Palette files beside a picture: "name.VPX" with 17 EGA palette bytes, and the same
// name with its last letter "V" (16 DAC entries) or "W" (256 DAC entries).
#pragma once

#include <cstdint>
#include <string>

#include "video/context.h"

namespace lumi::video {

inline constexpr uint16_t kEgaPaletteFileSize = 17;
inline constexpr uint16_t kDac16FileSize = 48;
inline constexpr uint16_t kDac256FileSize = 768;

// The name of the DAC file: the last character of `paletteName` replaced.
std::string dacFileName(const std::string& paletteName, bool sixteen);

// Reads the first `size` bytes of the named file into dst. False, with dst untouched,
// when the file cannot be opened or holds fewer bytes: such a file is passed over as
// if it were absent, never an error that ends the show.
bool readPaletteFile(const VideoContext& s, const std::string& dosName, uint8_t* dst, uint16_t size);

}  // namespace lumi::video
