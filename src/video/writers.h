// The scan-line writer interface: each writer kind has a store half (packRow), which
// keeps a finished picture row in the picture store in the display's own pixel format,
// and a show half (putRow), which draws the row's visible part at once. The decoder
// reaches them through a WriterOps chosen once per picture from kWriterTable; a null
// half is skipped (tests hand the decoder writers of their own).
#pragma once

#include <array>
#include <cstdint>

#include "pc/bus.h"

namespace lumi::slides {
struct SlideShow;
}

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

// Stores one mapped row into store row `storeRow`, first pixel at picture column `column`.
using PackRowFn = void (*)(slides::SlideShow& s, const uint8_t* pixels, uint16_t n,
                           pc::FarPtr storeRow, uint16_t column, uint16_t halfPitch);
// Shows the first n pixels of a mapped row at picture row y from picture column `column`.
using PutRowFn = void (*)(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                          uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);

// The two halves of one writer kind.
struct WriterOps {
  PackRowFn packRow = nullptr;  // store half; null: rows are not stored
  PutRowFn putRow = nullptr;    // show half; null: rows are not shown
};

// Geometry of the picture store that the writers were set up with.
struct StoreGeometry {
  uint16_t rowParas = 40;   // store row length in 16-byte units
  uint16_t rowPitch = 640;  // bytes from one store row to the next
  uint16_t halfPitch = 320; // offset of the lower screen row in a doubled store row
};

// Store halves (writers_store.cpp). Every one keeps within the store row's pitch.
void packBytes(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packBits(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
              uint16_t column, uint16_t halfPitch);
void packPairs(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packCells(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packNothing(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
                 uint16_t column, uint16_t halfPitch);

// Show halves (writers_show.cpp, writers_planar.cpp).
void putDots(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
             uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putHercRow(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putHercRowPair(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                    uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putCgaRow(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putCgaRowPair(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                   uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putVgaMonoRow(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                   uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putVgaMonoRowPair(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                       uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putLinear(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanar(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanarDouble(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanarDither(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putDriverRow(slides::SlideShow& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                  uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);

// Writers by kind.
inline constexpr std::array<WriterOps, kWriterKinds> kWriterTable{{
    {packBytes, putDots},              // BiosDots
    {packBits, putHercRow},            // HercMono
    {packCells, putHercRowPair},       // HercMonoDouble
    {packBits, putCgaRow},             // CgaMono
    {packPairs, putCgaRow},            // Cga4
    {packCells, putCgaRowPair},        // CgaMonoDouble
    {packNothing, putPlanar},          // Planar16
    {packNothing, putPlanarDouble},    // Planar16Double
    {packNothing, putPlanarDither},    // Planar16Dither
    {packBytes, putLinear},            // Linear256
    {packBits, putVgaMonoRow},         // VgaMono
    {packCells, putVgaMonoRowPair},    // VgaMonoDouble
    {packBytes, putDriverRow},         // DriverRows
}};

// Bits one picture pixel takes in the picture store, by kind.
inline constexpr std::array<uint8_t, kWriterKinds> kStoredBits{8, 1, 4, 1, 2, 4, 4, 4, 8, 8, 1, 4, 8};

// Writes n colour bytes into a 640-pixel-wide 16-colour planar screen at row y from
// column x, as the Planar16 writer does.
void putPlanarRun(slides::SlideShow& s, uint16_t y, uint16_t x, uint16_t n, const uint8_t* pixels);

// The writers of a RowOutput.writerKind value; an unknown kind gets the empty entry.
constexpr WriterOps writerFor(uint16_t kind) {
  return kind < kWriterKinds ? kWriterTable[kind] : WriterOps{};
}

}  // namespace lumi::video
