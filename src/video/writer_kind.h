// The scan-line writer kinds: one for each way a display mode keeps and shows rows.
#pragma once

#include <cstdint>

namespace lumi::video {

// The value of RowOutput.writerKind.
enum class WriterKind : uint8_t {
  BiosDots = 0,         // PCjr/Tandy modes 9 and 10 through the BIOS write-dot service
  HercMono = 1,         // Hercules 720x348, one bit per pixel
  HercMonoDouble = 2,   // Hercules, each picture pixel a 2x2 cell
  CgaMono = 3,          // CGA 640x200 two colours
  Cga4 = 4,             // CGA 320x200 four colours
  CgaMonoDouble = 5,    // CGA 640x200, doubled
  Planar16 = 6,         // EGA/VGA 16-colour planar
  Planar16Double = 7,   // 16-colour planar, doubled, one colour
  Planar16Dither = 8,   // 16-colour planar, doubled, four colours per cell
  Linear256 = 9,        // 320x200 with 256 colours
  VgaMono = 10,         // MCGA/VGA 640x480 two colours
  VgaMonoDouble = 11,   // MCGA/VGA 640x480, doubled
  DriverRows = 12,      // rows handed to the external video driver
};

inline constexpr int kWriterKinds = 13;

}  // namespace lumi::video
