// The program's heap in conventional memory, as a DOS compiler's run-time keeps it: one
// region from the heap origin to its top, handed out from the bottom in blocks rounded
// to 8 bytes and never given back. Blocks come back as normalised far pointers.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/bus.h"

namespace lumi::pc {

class Heap {
 public:
  // The region [orgLinear, endLinear) of the PC's memory; the origin is moved up and the
  // end down to 8-byte boundaries, and an end below the origin gives an empty heap.
  Heap(uint32_t orgLinear, uint32_t endLinear);

  // A block of at least `bytes` (rounded up to 8) right after the previous one, or
  // nothing when it does not fit. 0 bytes gives the next free address and takes nothing.
  std::optional<FarPtr> allocate(uint32_t bytes);
  // Largest block that allocate() can give.
  uint32_t maxAvail() const { return end_ - next_; }
  // All free memory; the same as maxAvail() while nothing is freed.
  uint32_t memAvail() const { return end_ - next_; }
  // Linear address of the next block.
  uint32_t nextFree() const { return next_; }
  // Linear address just past the heap.
  uint32_t top() const { return end_; }
  // Moves the top down by `bytes` (rounded up to 8); false, changing nothing, when that
  // would cut into blocks already taken.
  bool lowerTop(uint32_t bytes);

 private:
  uint32_t next_;  // linear address of the next block, a multiple of 8
  uint32_t end_;   // linear address just past the heap, a multiple of 8
};

}  // namespace lumi::pc
