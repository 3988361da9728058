// The read block in the PC's memory: the ReadBuffer (a 16-byte header, then the data
// area) and, behind the data area, the LZW work area with the code tables, the
// RowOutput record, the decoder's variables, its input window and its row buffer. The
// layout is fixed because the video side reads RowOutput and the header's report
// fields at the same addresses. The records are reached through typed views, one per
// record, that read and write each field in memory with memcpy: the header has an
// odd-aligned word (widestRight) and nothing here is a C++ object in its own right.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decode/state.h"
#include "pc/machine/machine.h"

namespace lumi::decode {

static_assert(std::endian::native == std::endian::little,
              "the PC's words are copied to and from host integers as they lie");

inline constexpr uint32_t kHeaderSize = 16;         // ReadBuffer header
inline constexpr uint32_t kWorkAreaSize = 14304;    // LzwWorkArea
inline constexpr uint32_t kBlockOverhead = kHeaderSize + kWorkAreaSize;  // 14320
inline constexpr uint32_t kCodeTablesSize = 12288;  // suffix bytes, then prefix words
inline constexpr uint32_t kTableEntries = 4096;     // codes of 12 bits
inline constexpr uint32_t kRowBufferSize = 1444;    // widest row the decoder assembles
inline constexpr uint32_t kWindowSize = 256;        // unpacked raster bytes

// Reader capacities that the read-buffer setting gives.
inline constexpr uint16_t kSmallCapacity = 2048;
inline constexpr uint16_t kMediumCapacity = 25600;
inline constexpr uint16_t kLargeCapacity = 51200;

// Byte offsets of the header fields; widestRight is deliberately odd-aligned.
namespace hdr {
inline constexpr uint32_t kHandle = 0;
inline constexpr uint32_t kValidCount = 2;
inline constexpr uint32_t kBlockIndex = 4;
inline constexpr uint32_t kPosition = 6;
inline constexpr uint32_t kHighestRow = 8;
inline constexpr uint32_t kCapacity = 10;
inline constexpr uint32_t kStopRequested = 12;
inline constexpr uint32_t kWidestRight = 13;
}  // namespace hdr

// A snapshot of the ReadBuffer header (tests compare whole headers).
struct ReadHeader {
  uint16_t handle = 0;        // DOS handle of the open picture file
  uint16_t validCount = 0;    // bytes the last refill placed in the data area
  uint16_t blockIndex = 0;    // successful refills since the file's first block
  uint16_t position = 0;      // index of the next byte to hand out
  int16_t highestRow = 0;     // highest picture-store row the decoder stored
  uint16_t capacity = 0;      // size of the data area
  uint8_t stopRequested = 0;  // 1 after Esc or Ctrl-C while decoding, or a key while panning
  uint16_t widestRight = 0;   // largest right edge of the images decoded so far
};

// The RowOutput record exactly as it lies at the start of the work area's last 2016 bytes.
struct RowOutput {
  uint16_t writerKind;              // selects the store and show writers
  uint8_t colourMap[256];           // GIF colour index -> value the writer stores
  uint16_t screenWidth;             // width of the area rows are shown in, picture pixels
  uint16_t screenHeight;            // height of that area
  uint16_t pass;                    // interlace pass, 4 or 5 once the image is complete
  uint8_t passStart[4];             // first row of each pass, relative to topEdge
  uint8_t passStep[4];              // row step of each pass
  uint16_t row;                     // picture row of the row being assembled
  uint16_t column;                  // first column for the writers
  uint16_t bufferRows;              // rows the picture store holds
  uint16_t rightEdge;               // image's right edge, exclusive
  uint16_t leftEdge;                // image's left edge
  uint16_t topEdge;                 // image's top edge
  uint16_t bottomEdge;              // image's bottom edge, exclusive
  uint16_t planeStride;             // bytes per video-memory row of the planar writers
};

static_assert(sizeof(RowOutput) == 288 && offsetof(RowOutput, screenWidth) == 258 &&
              offsetof(RowOutput, passStart) == 264 && offsetof(RowOutput, planeStride) == 286,
              "RowOutput must keep its place-for-place layout");

// Offsets inside the work area's last 2016 bytes, from the start of RowOutput.
// 26 bytes after RowOutput are the decoder variables' place in the layout; the decoder
// keeps them in its own frame, so nothing is written there.
inline constexpr uint32_t kDecoderVarsOffset = sizeof(RowOutput);
inline constexpr uint32_t kWindowOffset = kDecoderVarsOffset + 26;  // inputWindow
inline constexpr uint32_t kRowBufferOffset = kWindowOffset + kWindowSize;
static_assert(kRowBufferOffset + kRowBufferSize <= kWorkAreaSize - kCodeTablesSize);

// Where the parts of a read block at `block` with data area `capacity` begin.
constexpr uint32_t dataLinear(pc::FarPtr block) { return block.linear() + kHeaderSize; }
constexpr uint32_t workAreaLinear(pc::FarPtr block, uint16_t capacity) {
  return block.linear() + kHeaderSize + capacity;
}
constexpr pc::FarPtr rowOutputPtr(pc::FarPtr block, uint16_t capacity) {
  return block + (kHeaderSize + capacity + kCodeTablesSize);
}

// A record in the PC's memory reached field by field: every read and write goes to
// memory, so nothing is copied across a call. Debug builds check every field against the
// record's extent.
class RecordView {
 protected:
  RecordView(pc::Bus& bus, pc::FarPtr at, uint32_t size) : base_(bus.ram(at.linear())), size_(size) {}
  template <typename T>
  T get(uint32_t offset) const {
    T v;
    std::memcpy(&v, bytes(offset, sizeof v), sizeof v);
    return v;
  }
  template <typename T>
  void set(uint32_t offset, T v) const {
    std::memcpy(bytes(offset, sizeof v), &v, sizeof v);
  }
  uint8_t* bytes(uint32_t offset, [[maybe_unused]] uint32_t n) const {
    assert(offset + n <= size_ && "field outside its record");
    return base_ + offset;
  }

 private:
  uint8_t* base_;                   // the record in the PC's memory, which never moves
  [[maybe_unused]] uint32_t size_;  // read by the debug check alone
};

// The ReadBuffer header.
class ReadBufferView : public RecordView {
 public:
  ReadBufferView(pc::Bus& bus, const PictureMemory& mem) : RecordView(bus, mem.readBlock, kHeaderSize) {}
  uint16_t handle() const { return get<uint16_t>(hdr::kHandle); }
  void setHandle(uint16_t v) const { set(hdr::kHandle, v); }
  uint16_t validCount() const { return get<uint16_t>(hdr::kValidCount); }
  void setValidCount(uint16_t v) const { set(hdr::kValidCount, v); }
  uint16_t blockIndex() const { return get<uint16_t>(hdr::kBlockIndex); }
  void setBlockIndex(uint16_t v) const { set(hdr::kBlockIndex, v); }
  uint16_t position() const { return get<uint16_t>(hdr::kPosition); }
  void setPosition(uint16_t v) const { set(hdr::kPosition, v); }
  int16_t highestRow() const { return get<int16_t>(hdr::kHighestRow); }
  void setHighestRow(int16_t v) const { set(hdr::kHighestRow, v); }
  uint16_t capacity() const { return get<uint16_t>(hdr::kCapacity); }
  void setCapacity(uint16_t v) const { set(hdr::kCapacity, v); }
  uint16_t widestRight() const { return get<uint16_t>(hdr::kWidestRight); }
  void setWidestRight(uint16_t v) const { set(hdr::kWidestRight, v); }
};

// The header's stop flag: set by Esc or Ctrl-C while decoding, or a key while panning.
class StopFlagView : public RecordView {
 public:
  StopFlagView(pc::Bus& bus, const PictureMemory& mem) : RecordView(bus, mem.readBlock, kHeaderSize) {}
  bool requested() const { return get<uint8_t>(hdr::kStopRequested) != 0; }
  void set(bool stop) const { RecordView::set<uint8_t>(hdr::kStopRequested, stop ? 1 : 0); }
};

// The RowOutput record.
class RowOutputView : public RecordView {
 public:
  RowOutputView(pc::Bus& bus, const PictureMemory& mem) : RecordView(bus, mem.rowOutput, sizeof(RowOutput)) {}
  uint16_t writerKind() const { return get<uint16_t>(offsetof(RowOutput, writerKind)); }
  void setWriterKind(uint16_t v) const { set(offsetof(RowOutput, writerKind), v); }
  uint8_t* colourMap() const { return bytes(offsetof(RowOutput, colourMap), 256); }
  uint16_t screenWidth() const { return get<uint16_t>(offsetof(RowOutput, screenWidth)); }
  void setScreenWidth(uint16_t v) const { set(offsetof(RowOutput, screenWidth), v); }
  uint16_t screenHeight() const { return get<uint16_t>(offsetof(RowOutput, screenHeight)); }
  void setScreenHeight(uint16_t v) const { set(offsetof(RowOutput, screenHeight), v); }
  void setPass(uint16_t v) const { set(offsetof(RowOutput, pass), v); }
  void setPasses(const std::array<uint8_t, 4>& start, const std::array<uint8_t, 4>& step) const {
    std::memcpy(bytes(offsetof(RowOutput, passStart), 4), start.data(), 4);
    std::memcpy(bytes(offsetof(RowOutput, passStep), 4), step.data(), 4);
  }
  void setRow(uint16_t v) const { set(offsetof(RowOutput, row), v); }
  uint16_t column() const { return get<uint16_t>(offsetof(RowOutput, column)); }
  void setColumn(uint16_t v) const { set(offsetof(RowOutput, column), v); }
  uint16_t bufferRows() const { return get<uint16_t>(offsetof(RowOutput, bufferRows)); }
  void setBufferRows(uint16_t v) const { set(offsetof(RowOutput, bufferRows), v); }
  uint16_t rightEdge() const { return get<uint16_t>(offsetof(RowOutput, rightEdge)); }
  void setRightEdge(uint16_t v) const { set(offsetof(RowOutput, rightEdge), v); }
  void setLeftEdge(uint16_t v) const { set(offsetof(RowOutput, leftEdge), v); }
  void setTopEdge(uint16_t v) const { set(offsetof(RowOutput, topEdge), v); }
  void setBottomEdge(uint16_t v) const { set(offsetof(RowOutput, bottomEdge), v); }
  uint16_t planeStride() const { return get<uint16_t>(offsetof(RowOutput, planeStride)); }
  void setPlaneStride(uint16_t v) const { set(offsetof(RowOutput, planeStride), v); }
};

// Whole-record snapshots: RowOutput for the LZW decoder's frame, which owns the row
// fields while it runs and writes them back row by row; both for tests.
ReadHeader loadHeader(pc::Bus& bus, const PictureMemory& mem);
void storeHeader(pc::Bus& bus, const PictureMemory& mem, const ReadHeader& h);
RowOutput loadRowOutput(pc::Bus& bus, const PictureMemory& mem);
void storeRowOutput(pc::Bus& bus, const PictureMemory& mem, const RowOutput& r);

// Moves the heap's next block up to a 16-byte boundary, where the start-up puts each of
// its blocks so that a block begins a segment of its own. False when the heap is full.
bool alignHeap(pc::Heap& heap);

// Takes a read block for a data area of `capacity` bytes from the machine's heap, on a
// 16-byte boundary as the start-up's memory plan does, with a zero header whose capacity
// is set; notes it and its RowOutput in `mem`. False when it does not fit.
bool layoutReadBlock(pc::Machine& pc, PictureMemory& mem, uint16_t capacity);

}  // namespace lumi::decode
