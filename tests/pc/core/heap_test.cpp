// Program heap: block sizes, addresses and the free-memory figures a program plans with.
#include "pc/heap.h"

#include <gtest/gtest.h>

namespace lumi::pc {
namespace {

// Each block starts exactly where the one before ended, so the running address at must match both
// the pointer and nextFree(). For example, 13 bytes move it on by 16.
TEST(Heap, BlocksAreRoundedToEightAndFollowOneAnother) {
  Heap heap(0x12340, 0x20000);
  struct Case {
    uint32_t bytes;  // asked for
    uint32_t taken;  // what the heap moves on by
  };
  const Case cases[] = {{1, 8}, {8, 8}, {13, 16}, {640, 640}, {14320 + 25600, 39920}, {7, 8}};
  uint32_t at = 0x12340;
  for (const Case& c : cases) {
    const auto p = heap.allocate(c.bytes);
    ASSERT_TRUE(p) << c.bytes;
    EXPECT_EQ(p->linear(), at) << c.bytes;
    // The far pointer comes back normalized, with as much of the address as possible in the
    // segment.
    EXPECT_LT(p->off, 16) << c.bytes;
    at += c.taken;
    EXPECT_EQ(heap.nextFree(), at) << c.bytes;
  }
  // A request for zero bytes succeeds, points at the next free address and takes nothing.
  const auto none = heap.allocate(0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->linear(), at);
  EXPECT_EQ(heap.nextFree(), at);
}

TEST(Heap, ASmallBlockAlignsTheNextOneToSixteen) {
  Heap heap(0x5003, 0x90000);  // the origin moves up to 8 bytes
  EXPECT_EQ(heap.nextFree(), 0x5008u);
  // At 0x5008 the remainder is 8, so the pad is 8 and the next block starts at 0x5010, which is
  // 0x501:0.
  const uint32_t pad = 16 - heap.nextFree() % 16;
  ASSERT_TRUE(heap.allocate(pad));
  EXPECT_EQ(heap.nextFree(), 0x5010u);
  const auto block = heap.allocate(64512);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, (FarPtr{0x501, 0}));
}

TEST(Heap, FreeMemoryShrinksWithEachBlockAndFailureTakesNothing) {
  Heap heap(0x10000, 0x20000);
  EXPECT_EQ(heap.maxAvail(), 0x10000u);
  EXPECT_EQ(heap.memAvail(), 0x10000u);
  ASSERT_TRUE(heap.allocate(64512));
  EXPECT_EQ(heap.maxAvail(), 1024u);
  EXPECT_EQ(heap.memAvail(), 1024u);
  // 1025 rounds up to 1032, just over the 1024 left. The other two would wrap to 0 if rounded up
  // in 32 bits and pass for an empty request.
  for (uint32_t bytes : {1025u, 0xFFFFFFF9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(heap.allocate(bytes), std::nullopt) << bytes;
    EXPECT_EQ(heap.maxAvail(), 1024u) << bytes;
  }
  ASSERT_TRUE(heap.allocate(1024));
  EXPECT_EQ(heap.maxAvail(), 0u);
  EXPECT_EQ(heap.allocate(1), std::nullopt);
  EXPECT_TRUE(heap.allocate(0));
}

TEST(Heap, LoweringTheTopKeepsMemoryFreeAboveTheHeap) {
  Heap heap(0x10000, 0xA0000);
  ASSERT_TRUE(heap.lowerTop(0x8000));
  EXPECT_EQ(heap.top(), 0x98000u);
  EXPECT_EQ(heap.maxAvail(), 0x88000u);
  ASSERT_TRUE(heap.allocate(0x80000));
  EXPECT_FALSE(heap.lowerTop(0x8001));  // would cut into the block just taken
  EXPECT_EQ(heap.top(), 0x98000u);
  EXPECT_TRUE(heap.lowerTop(0x8000));
  EXPECT_EQ(heap.maxAvail(), 0u);
  // The top is 0x90000 here, and a plain 32-bit subtraction would wrap to 0x90001, above the
  // blocks in use, so the size must be checked first.
  EXPECT_FALSE(heap.lowerTop(0xFFFFFFFF));
  EXPECT_EQ(heap.allocate(8), std::nullopt);
}

TEST(Heap, AnEndBelowTheOriginGivesAnEmptyHeap) {
  // The second range has only 4 bytes, less than the smallest block of 8.
  for (const auto& [org, end] : {std::pair{0x20000u, 0x10000u}, std::pair{0x20000u, 0x20004u},
                                 std::pair{0xFFFFFFF0u, 0xFFFFFFFFu}}) {
    Heap heap(org, end);
    EXPECT_EQ(heap.maxAvail(), 0u) << org;
    EXPECT_EQ(heap.allocate(1), std::nullopt) << org;
  }
}

}  // namespace
}  // namespace lumi::pc
