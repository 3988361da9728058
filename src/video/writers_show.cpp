// The show halves of the writers for the BIOS-dot, two- and four-colour, 256-colour and
// driver displays. The store-copy kinds copy the whole store row (so pixels of an
// earlier image in the same row show too); every writer keeps within its screen.
#include <algorithm>
#include <cstdint>

#include "video/context.h"
#include "video/driver.h"
#include "video/screen_rows.h"
#include "video/writers.h"

namespace lumi::video {

namespace {

void copyRow(const VideoContext& s, const RowLayout& l, uint16_t y, uint32_t from, uint16_t bytes) {
  if (y >= l.rows) return;
  s.pc.bus().writeBlock(l.rowAt(y), s.pc.bus().ram(from), std::min(l.rowBytes, bytes));
}

void copyStoreRow(const VideoContext& s, const RowLayout& l, uint16_t y, pc::FarPtr storeRow) {
  copyRow(s, l, y, storeRow.linear(), s.decode.store.rowPitch);
}

// The upper half of a doubled store row to screen row 2y, the lower half to 2y + 1.
void copyStoreRowPair(const VideoContext& s, const RowLayout& l, uint16_t y, pc::FarPtr storeRow,
                      uint16_t halfPitch) {
  const auto top = static_cast<uint16_t>(std::min<uint32_t>(2u * y, 0xFFFF));
  copyRow(s, l, top, storeRow.linear(), halfPitch);
  copyRow(s, l, static_cast<uint16_t>(std::min<uint32_t>(top + 1u, 0xFFFF)),
          storeRow.linear() + halfPitch, halfPitch);
}

}  // namespace

void putDots(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column,
             pc::FarPtr /*storeRow*/, uint16_t /*halfPitch*/) {
  pc::VideoBios& bios = s.pc.video();
  for (uint16_t i = 0; i < n; ++i) {
    bios.writeDot(0, static_cast<uint16_t>(column + i), y, pixels[i]);
  }
}

void putHercRow(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
                uint16_t /*column*/, pc::FarPtr storeRow, uint16_t /*halfPitch*/) {
  copyStoreRow(s, kHercLayout, y, storeRow);
}

void putHercRowPair(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
                    uint16_t /*column*/, pc::FarPtr storeRow, uint16_t halfPitch) {
  copyStoreRowPair(s, kHercLayout, y, storeRow, halfPitch);
}

void putCgaRow(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
               uint16_t /*column*/, pc::FarPtr storeRow, uint16_t /*halfPitch*/) {
  copyStoreRow(s, kCgaLayout, y, storeRow);
}

void putCgaRowPair(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
                   uint16_t /*column*/, pc::FarPtr storeRow, uint16_t halfPitch) {
  copyStoreRowPair(s, kCgaLayout, y, storeRow, halfPitch);
}

void putVgaMonoRow(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
                   uint16_t /*column*/, pc::FarPtr storeRow, uint16_t /*halfPitch*/) {
  copyStoreRow(s, kVgaMonoLayout, y, storeRow);
}

void putVgaMonoRowPair(const VideoContext& s, const uint8_t* /*pixels*/, uint16_t /*n*/, uint16_t y,
                       uint16_t /*column*/, pc::FarPtr storeRow, uint16_t halfPitch) {
  copyStoreRowPair(s, kVgaMonoLayout, y, storeRow, halfPitch);
}

void putLinear(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column,
               pc::FarPtr /*storeRow*/, uint16_t /*halfPitch*/) {
  if (y >= kLinearLayout.rows || column >= kLinearLayout.rowBytes) return;
  const uint16_t count = std::min<uint16_t>(n, static_cast<uint16_t>(kLinearLayout.rowBytes - column));
  s.pc.bus().writeBlock(linearRowAt(y) + column, pixels, count);
}

void putDriverRow(const VideoContext& s, const uint8_t* pixels, uint16_t n, uint16_t y,
                  uint16_t column, pc::FarPtr storeRow, uint16_t /*halfPitch*/) {
  // The driver reads the row from the PC's memory: the decoder's row buffer lies there;
  // a row from anywhere else is handed over from the store, where packRow just put it.
  pc::Bus& bus = s.pc.bus();
  const auto ram = reinterpret_cast<uintptr_t>(bus.ram(0));
  const auto at = reinterpret_cast<uintptr_t>(pixels);
  pc::FarPtr from = storeRow + column;
  if (at >= ram && at + n <= ram + pc::kVideoStart) {
    from = pc::FarPtr::fromLinear(static_cast<uint32_t>(at - ram));
  }
  driverPutRow(s, y, n, column, from);
}

}  // namespace lumi::video
