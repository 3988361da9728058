// Whole-record snapshots of the read block's records, and the placement of a read
// block in the heap.
#include "decode/read_block.h"


namespace lumi::decode {

// The braces fill ReadHeader by position, so their order must match its fields. The result is a
// copy: changes reach the block only through storeHeader.
ReadHeader loadHeader(pc::Bus& bus, const PictureMemory& mem) {
  const ReadBufferView v(bus, mem);
  return {v.handle(),   v.validCount(), v.blockIndex(), v.position(), v.highestRow(),
          v.capacity(), static_cast<uint8_t>(StopFlagView(bus, mem).requested() ? 1 : 0),
          v.widestRight()};
}

// Writes every field back, the stop flag included, so an old snapshot overwrites whatever changed
// in the block since loadHeader.
void storeHeader(pc::Bus& bus, const PictureMemory& mem, const ReadHeader& h) {
  const ReadBufferView v(bus, mem);
  v.setHandle(h.handle);
  v.setValidCount(h.validCount);
  v.setBlockIndex(h.blockIndex);
  v.setPosition(h.position);
  v.setHighestRow(h.highestRow);
  v.setCapacity(h.capacity);
  StopFlagView(bus, mem).set(h.stopRequested != 0);
  v.setWidestRight(h.widestRight);
}

RowOutput loadRowOutput(pc::Bus& bus, const PictureMemory& mem) {
  RowOutput r;
  std::memcpy(&r, bus.ram(mem.rowOutput.linear()), sizeof r);
  return r;
}

// Copies raw bytes, so the layout of RowOutput is also its layout in the block.
void storeRowOutput(pc::Bus& bus, const PictureMemory& mem, const RowOutput& r) {
  std::memcpy(bus.ram(mem.rowOutput.linear()), &r, sizeof r);
}

bool alignHeap(pc::Heap& heap) {
  // With nextFree at 0x1234 the remainder is 4, and 12 bytes are taken as padding.
  const uint32_t misalign = heap.nextFree() % 16;
  return misalign == 0 || heap.allocate(16 - misalign).has_value();
}

bool layoutReadBlock(pc::Machine& pc, PictureMemory& mem, uint16_t capacity) {
  pc::Heap& heap = pc.heap();
  if (!alignHeap(heap)) return false;
  const std::optional<pc::FarPtr> block = heap.allocate(kBlockOverhead + capacity);
  // Failure here leaves mem untouched, but the padding stays allocated.
  if (!block) return false;
  std::memset(pc.bus().ram(block->linear()), 0, kHeaderSize);
  mem.readBlock = *block;
  mem.rowOutput = rowOutputPtr(*block, capacity);
  // Must follow the memset, which would zero the capacity again.
  ReadBufferView(pc.bus(), mem).setCapacity(capacity);
  return true;
}

}  // namespace lumi::decode
