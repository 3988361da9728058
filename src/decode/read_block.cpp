// Moving the read block's records between the PC's memory and host copies, and the
// placement of a read block in the heap.
#include "decode/read_block.h"


namespace lumi::decode {

ReadHeader loadHeader(pc::Bus& bus, pc::FarPtr block) {
  const uint32_t at = block.linear();
  ReadHeader h;
  h.handle = peek16(bus, at + hdr::kHandle);
  h.validCount = peek16(bus, at + hdr::kValidCount);
  h.blockIndex = peek16(bus, at + hdr::kBlockIndex);
  h.position = peek16(bus, at + hdr::kPosition);
  h.highestRow = static_cast<int16_t>(peek16(bus, at + hdr::kHighestRow));
  h.capacity = peek16(bus, at + hdr::kCapacity);
  h.stopRequested = *bus.ram(at + hdr::kStopRequested);
  h.widestRight = peek16(bus, at + hdr::kWidestRight);
  return h;
}

void storeHeader(pc::Bus& bus, pc::FarPtr block, const ReadHeader& h) {
  const uint32_t at = block.linear();
  poke16(bus, at + hdr::kHandle, h.handle);
  poke16(bus, at + hdr::kValidCount, h.validCount);
  poke16(bus, at + hdr::kBlockIndex, h.blockIndex);
  poke16(bus, at + hdr::kPosition, h.position);
  poke16(bus, at + hdr::kHighestRow, static_cast<uint16_t>(h.highestRow));
  poke16(bus, at + hdr::kCapacity, h.capacity);
  *bus.ram(at + hdr::kStopRequested) = h.stopRequested;
  poke16(bus, at + hdr::kWidestRight, h.widestRight);
}

RowOutput loadRowOutput(pc::Bus& bus, pc::FarPtr rowOutput) {
  RowOutput r;
  std::memcpy(&r, bus.ram(rowOutput.linear()), sizeof r);
  return r;
}

void storeRowOutput(pc::Bus& bus, pc::FarPtr rowOutput, const RowOutput& r) {
  std::memcpy(bus.ram(rowOutput.linear()), &r, sizeof r);
}

bool layoutReadBlock(pc::Machine& pc, PictureMemory& mem, uint16_t capacity) {
  pc::Heap& heap = pc.heap();
  const uint32_t misalign = heap.nextFree() % 16;
  if (misalign != 0 && !heap.allocate(16 - misalign)) return false;
  const std::optional<pc::FarPtr> block = heap.allocate(kBlockOverhead + capacity);
  if (!block) return false;
  std::memset(pc.bus().ram(block->linear()), 0, kHeaderSize);
  mem.readBlock = *block;
  mem.rowOutput = rowOutputPtr(*block, capacity);
  ReadBufferView(pc.bus(), mem).setCapacity(capacity);
  return true;
}

}  // namespace lumi::decode
