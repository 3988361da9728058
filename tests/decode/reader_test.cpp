// The buffered reader over files of the virtual PC's DOS: refills, the 0x1A fill past
// the end of the file, block boundaries, and the read block's place-for-place layout.
#include "decode/reader.h"

#include <gtest/gtest.h>

#include <numeric>

#include "decode_fixture.h"

namespace lumi::decode {
namespace {

using testing::Bytes;
using testing::Rig;

// 0, 1, 2, ... 255, 0, 1, ... : every byte tells its file offset modulo 256.
Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

// Copies the header out, changes one field and writes it back, so capacity and the other fields
// keep what the rig put there. The tests call it before readFirstBlock, which needs the handle to
// read from.
void takeHandle(Rig& rig, uint16_t handle) {
  ReadHeader h = rig.header();
  h.handle = handle;
  rig.setHeader(h);
}

// Nearly every byte has its own value, so a swapped or shifted field shows up in the raw dump.
// Words lie low byte first, and -2 becomes FE FF. stopRequested takes the single byte at offset
// 12, which puts widestRight at the odd offset 13, with no padding between them.
TEST(ReadBlock, HeaderFieldsLieWhereTheVideoSideReadsThem) {
  Rig rig(kSmallCapacity);
  ReadHeader h;
  h.handle = 0x0102;
  h.validCount = 0x0304;
  h.blockIndex = 0x0506;
  h.position = 0x0708;
  h.highestRow = -2;
  h.capacity = 0x0B0C;
  h.stopRequested = 1;
  h.widestRight = 0x0E0F;
  rig.setHeader(h);
  Bytes raw(16);
  rig.bus().readBlock(rig.show->decode.mem.readBlock.linear(), raw.data(), 16);
  EXPECT_EQ(raw, (Bytes{0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0xFE, 0xFF, 0x0C, 0x0B, 1, 0x0F, 0x0E, 0}));
}

TEST(ReadBlock, LayoutInTheHeap) {
  for (uint16_t capacity : {kSmallCapacity, kMediumCapacity, kLargeCapacity}) {
    Rig rig(capacity);
    const pc::FarPtr block = rig.show->decode.mem.readBlock;
    EXPECT_EQ(block.linear() % 16, 0u);
    EXPECT_EQ(rig.header().capacity, capacity);
    // The row output follows the 16-byte header, the data buffer and 12288 further bytes. Of the
    // 14320 bytes besides the buffer, 14320 - 16 - 12288 = 2016 are left from here on.
    EXPECT_EQ(rig.show->decode.mem.rowOutput.linear(), block.linear() + 16 + capacity + 12288);
    // The whole block, work area included, lies below the picture store taken after it.
    EXPECT_LE(block.linear() + 14320 + capacity, rig.show->decode.mem.pictureBuffer.linear());
  }
}

TEST(Reader, EmptyFileReadsAsEndOfFileCharacters) {
  Rig rig(kSmallCapacity);
  takeHandle(rig, rig.open({}));
  readFirstBlock(rig.show->decoder());
  EXPECT_EQ(rig.header().validCount, 0);
  EXPECT_EQ(rig.header().blockIndex, 0);
  // Starts as zeros, so each 0x1A found below was written by readBytes. That fill looks like a
  // real 0x1A in a file; only nextByte's empty result tells the end apart.
  Bytes six(6, 0);
  readBytes(rig.show->decoder(), six.data(), 6);
  EXPECT_EQ(six, Bytes(6, 0x1A));
  EXPECT_FALSE(nextByte(rig.show->decoder()).has_value());
}

TEST(Reader, RequestAcrossTheEndOfTheFile) {
  Rig rig(kSmallCapacity);
  takeHandle(rig, rig.open(counting(10)));
  readFirstBlock(rig.show->decoder());
  Bytes got(8);
  readBytes(rig.show->decoder(), got.data(), 6);
  // Six of the ten bytes are gone, so this takes the last four, 6 to 9, and fills the other four
  // places.
  readBytes(rig.show->decoder(), got.data(), 8);
  EXPECT_EQ(got, (Bytes{6, 7, 8, 9, 0x1A, 0x1A, 0x1A, 0x1A}));
  EXPECT_EQ(rig.header().position, 0);
  EXPECT_EQ(rig.header().validCount, 0);
  // Every later request tries again and again finds nothing.
  readBytes(rig.show->decoder(), got.data(), 2);
  EXPECT_EQ(got[0], 0x1A);
  EXPECT_FALSE(nextByte(rig.show->decoder()).has_value());
}

TEST(Reader, RequestAcrossABlockBoundaryIsSeamless) {
  Rig rig(kSmallCapacity);
  takeHandle(rig, rig.open(counting(5000)));
  readFirstBlock(rig.show->decoder());
  Bytes skip(2040);
  readBytes(rig.show->decoder(), skip.data(), 2040);
  Bytes got(20);
  readBytes(rig.show->decoder(), got.data(), 20);
  Bytes want(20);
  // 2040 % 256 is 248, so the expected bytes run 248 to 255 and wrap to 0 to 11: eight from the
  // first block, twelve from the second, hence position 12.
  std::iota(want.begin(), want.end(), static_cast<uint8_t>(2040 % 256));
  EXPECT_EQ(got, want);
  const ReadHeader h = rig.header();
  EXPECT_EQ(h.blockIndex, 1);
  EXPECT_EQ(h.position, 12);
  EXPECT_EQ(h.validCount, 2048);
  // blockIndex * capacity + position is the file offset of the next byte.
  EXPECT_EQ(nextByte(rig.show->decoder()), static_cast<uint8_t>(2048 + 12));
}

TEST(Reader, FileOfWholeBlocksEndsAfterTheLastFullBlock) {
  Rig rig(kSmallCapacity);
  takeHandle(rig, rig.open(counting(4096)));
  readFirstBlock(rig.show->decoder());
  EXPECT_TRUE(refill(rig.show->decoder()));
  EXPECT_EQ(rig.header().blockIndex, 1);
  // 4096 bytes are exactly two blocks, so only a further read that brings nothing reveals the end.
  // It clears validCount but leaves blockIndex on the last block that held data.
  EXPECT_FALSE(refill(rig.show->decoder()));
  EXPECT_EQ(rig.header().validCount, 0);
  EXPECT_EQ(rig.header().blockIndex, 1);
}

TEST(Reader, NextByteWalksIntoTheNextBlock) {
  Rig rig(kSmallCapacity);
  takeHandle(rig, rig.open(counting(2050)));
  readFirstBlock(rig.show->decoder());
  ReadHeader h = rig.header();
  // Jumps to the last byte of the first block; the second holds just two bytes, so the fourth call
  // finds the end.
  h.position = 2047;
  rig.setHeader(h);
  EXPECT_EQ(nextByte(rig.show->decoder()), 2047 % 256);
  EXPECT_EQ(nextByte(rig.show->decoder()), 2048 % 256);
  EXPECT_EQ(nextByte(rig.show->decoder()), 2049 % 256);
  EXPECT_FALSE(nextByte(rig.show->decoder()).has_value());
  EXPECT_EQ(rig.header().position, 0);
}

TEST(Reader, ReadErrorReadsAsTheEnd) {
  Rig rig(kSmallCapacity);
  // The failed read raises no error here: the caller sees the same fill as for an empty file.
  takeHandle(rig, 19);  // never opened
  readFirstBlock(rig.show->decoder());
  Bytes got(3);
  readBytes(rig.show->decoder(), got.data(), 3);
  EXPECT_EQ(got, Bytes(3, 0x1A));
}

}  // namespace
}  // namespace lumi::decode
