// The scan-line writer interface: each writer kind has a store half (packRow), which
// keeps a finished picture row in the picture store in the display's own pixel format,
// and a show half (putRow), which draws the row's visible part at once. The decoder
// reaches them through a WriterOps chosen once per picture from kWriterTable; a null
// half is skipped (tests hand the decoder writers of their own).
#pragma once

#include <array>
#include <cstdint>

#include "decode/context.h"
#include "pc/bus.h"
#include "video/context.h"
#include "video/writer_kind.h"

namespace lumi::video {

// Stores one mapped row into store row `storeRow`, first pixel at picture column `column`.
using PackRowFn = void (*)(const VideoContext& s, const uint8_t* pixels, uint16_t n,
                           pc::FarPtr storeRow, uint16_t column, uint16_t halfPitch);
// Shows the first n pixels of a mapped row at picture row y from picture column `column`.
using PutRowFn = void (*)(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                          uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);

// The two halves of one writer kind.
struct WriterOps {
  PackRowFn packRow = nullptr;  // store half; null: rows are not stored
  PutRowFn putRow = nullptr;    // show half; null: rows are not shown
  bool rowsInPcMemory = false;  // the show half passes the row's address to the PC
};

// Store halves (writers_store.cpp). Every one keeps within the store row's pitch.
void packBytes(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packBits(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
              uint16_t column, uint16_t halfPitch);
void packPairs(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packCells(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
               uint16_t column, uint16_t halfPitch);
void packNothing(const VideoContext& s, const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow,
                 uint16_t column, uint16_t halfPitch);

// Show halves (writers_show.cpp, writers_planar.cpp).
void putDots(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
             uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putHercRow(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putHercRowPair(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                    uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putCgaRow(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putCgaRowPair(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                   uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putVgaMonoRow(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                   uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putVgaMonoRowPair(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                       uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putLinear(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanar(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
               uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanarDouble(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putPlanarDither(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                     uint16_t column, pc::FarPtr storeRow, uint16_t halfPitch);
void putDriverRow(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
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
    {packBytes, putDriverRow, true},   // DriverRows: the loadable driver reads the row
}};

// Bits one picture pixel takes in the picture store, by kind.
inline constexpr std::array<uint8_t, kWriterKinds> kStoredBits{8, 1, 4, 1, 2, 4, 4, 4, 8, 8, 1, 4, 8};

// Writes n colour bytes into a 640-pixel-wide 16-colour planar screen at row y from
// column x, as the Planar16 writer does.
void putPlanarRun(const VideoContext& s, uint16_t y, uint16_t x, uint16_t n, const uint8_t* pixels);

// The writers of a RowOutput.writerKind value; an unknown kind gets the empty entry.
constexpr WriterOps writerFor(uint16_t kind) {
  return kind < kWriterKinds ? kWriterTable[kind] : WriterOps{};
}

// The decoder's row sink for one writer kind: rows go to its two halves.
class WriterSink final : public decode::RowSink {
 public:
  WriterSink(const VideoContext& s, WriterKind kind) : s_(s), ops_(writerFor(static_cast<uint16_t>(kind))) {}
  void packRow(const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow, uint16_t column,
               uint16_t halfPitch) override {
    if (ops_.packRow) ops_.packRow(s_, pixels, n, storeRow, column, halfPitch);
  }
  void putRow(const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column, pc::FarPtr storeRow,
              uint16_t halfPitch) override {
    if (ops_.putRow) ops_.putRow(s_, pixels, n, y, column, storeRow, halfPitch);
  }
  bool needsRowsInPcMemory() const override { return ops_.rowsInPcMemory; }

 private:
  VideoContext s_;  // references only: cheap to keep
  WriterOps ops_;
};

}  // namespace lumi::video
