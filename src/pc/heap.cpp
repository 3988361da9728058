// Program heap: see heap.h.
#include "pc/heap.h"

namespace lumi::pc {

namespace {

constexpr uint32_t kGranule = 8;

// The sum is made in 64 bits so that a size near the 32-bit limit does not wrap to a small one.
uint64_t roundUp(uint64_t n) { return (n + kGranule - 1) / kGranule * kGranule; }

}  // namespace

Heap::Heap(uint32_t orgLinear, uint32_t endLinear) {
  // Origin 0x1003 becomes 0x1008 and end 0x2005 becomes 0x2000.
  const uint64_t org = roundUp(orgLinear < kMemorySize ? orgLinear : kMemorySize);
  const uint64_t end = (endLinear < kMemorySize ? endLinear : kMemorySize) / kGranule * kGranule;
  next_ = static_cast<uint32_t>(org);
  end_ = static_cast<uint32_t>(end > org ? end : org);
}

std::optional<FarPtr> Heap::allocate(uint32_t bytes) {
  const uint64_t size = roundUp(bytes);
  // Testing before moving next_ keeps next_ <= end_, on which the unsigned subtraction in
  // maxAvail() relies.
  if (size > maxAvail()) return std::nullopt;
  const FarPtr block = FarPtr::fromLinear(next_);
  next_ += static_cast<uint32_t>(size);
  return block;
}

bool Heap::lowerTop(uint32_t bytes) {
  const uint64_t size = roundUp(bytes);
  if (size > maxAvail()) return false;
  end_ -= static_cast<uint32_t>(size);
  return true;
}

}  // namespace lumi::pc
