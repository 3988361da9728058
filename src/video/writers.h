// The scan-line writer interface: each writer kind has a store half (packRow), which
// keeps a finished picture row in the picture store in the display's own pixel format,
// a show half (putRow), which draws the row's visible part at once, and a pan half
// (redraw), which shows another window of the stored picture. The decoder reaches them
// through a WriterOps chosen once per picture from kWriterTable; a null half is skipped
// (tests hand the decoder writers of their own).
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

// Shows the window at the pan position; height and width as RowOutput holds them.
using RedrawFn = void (*)(const VideoContext& s, uint16_t height, uint16_t width);

// Everything that depends on one writer kind.
struct WriterOps {
  uint8_t storedBits = 0;       // bits one picture pixel takes in the picture store
  PackRowFn packRow = nullptr;  // store half; null: rows are not stored
  PutRowFn putRow = nullptr;    // show half; null: rows are not shown
  RedrawFn redraw = nullptr;    // pan half; null: the window is not redrawn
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

// Pan halves (pan.cpp): store-based kinds redraw the window from the picture store,
// planar kinds move the display start.
void redrawDots(const VideoContext& s, uint16_t height, uint16_t width);
void redrawHerc(const VideoContext& s, uint16_t height, uint16_t width);
void redrawHercPairs(const VideoContext& s, uint16_t height, uint16_t width);
void redrawCgaMono(const VideoContext& s, uint16_t height, uint16_t width);
void redrawCga4(const VideoContext& s, uint16_t height, uint16_t width);
void redrawCgaPairs(const VideoContext& s, uint16_t height, uint16_t width);
void redrawPlanar(const VideoContext& s, uint16_t height, uint16_t width);
void redrawLinear(const VideoContext& s, uint16_t height, uint16_t width);
void redrawVgaMono(const VideoContext& s, uint16_t height, uint16_t width);
void redrawVgaMonoPairs(const VideoContext& s, uint16_t height, uint16_t width);
void redrawDriver(const VideoContext& s, uint16_t height, uint16_t width);

// One row per kind: stored bits, store half, show half, pan half.
inline constexpr std::array<WriterOps, kWriterKinds> kWriterTable{{
    {8, packBytes, putDots, redrawDots},                      // BiosDots
    {1, packBits, putHercRow, redrawHerc},                    // HercMono
    {4, packCells, putHercRowPair, redrawHercPairs},          // HercMonoDouble
    {1, packBits, putCgaRow, redrawCgaMono},                  // CgaMono
    {2, packPairs, putCgaRow, redrawCga4},                    // Cga4
    {4, packCells, putCgaRowPair, redrawCgaPairs},            // CgaMonoDouble
    {4, packNothing, putPlanar, redrawPlanar},                // Planar16
    {4, packNothing, putPlanarDouble, redrawPlanar},          // Planar16Double
    {8, packNothing, putPlanarDither, redrawPlanar},          // Planar16Dither
    {8, packBytes, putLinear, redrawLinear},                  // Linear256
    {1, packBits, putVgaMonoRow, redrawVgaMono},              // VgaMono
    {4, packCells, putVgaMonoRowPair, redrawVgaMonoPairs},    // VgaMonoDouble
    // The loadable driver reads the row where it lies.
    {8, packBytes, putDriverRow, redrawDriver, true},         // DriverRows
}};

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
  uint16_t storedPixels(uint16_t column, uint16_t n) const override;

 private:
  VideoContext s_;  // references only: cheap to keep
  WriterOps ops_;
};

}  // namespace lumi::video
