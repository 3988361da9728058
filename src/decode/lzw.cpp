// The LZW decoder of GIF raster data.
//
// Codes are taken least significant bit first from a 256-byte window into which the
// data sub-blocks are unpacked without their length bytes. The window is refilled when
// fewer than four bytes remain, so a code of up to 12 bits at any bit offset can always
// be read with one four-byte load and no bounds test. The code table is the classic
// pair of tables in the work area: for every string code its last pixel (suffix) and
// the code of the string without it (prefix); a string is read backwards by following
// prefixes down to a root code below firstFree, which is its first pixel.
//
// For speed the decoder keeps, in its own frame, a second form of every string code
// defined since the last clear code whose whole chain is known: its length, its last
// one to eight pixels ("tail", eight bytes) and the code of the rest ("head"), whose
// length is a multiple of eight. Such a string is written from its end backwards eight
// pixels a step, straight behind the pixels of the row so far, whether or not it
// crosses the row's end: the frame has room behind the widest kept row for the longest
// string and the eight-byte stores that run over. Only when the row is full is it handed
// off; what lies beyond its end is the start of the next row, which stays where it is
// until the room behind it runs short and it moves back to the frame's start. Codes
// whose chain corrupt data left unknown go through the work area's tables and the pixel
// stack, as the algorithm reads; the work area's tables are kept up to date for every
// entry, so both paths give the same pixels. A length is only recorded when the whole
// chain below it was defined in the current generation of the table, and entries do not
// change within a generation. Rows are assembled as raw colour indices in the frame and
// mapped through the colour map into the work area's row buffer when they are handed off;
// a map that leaves every root pixel as it is (those of the 256-colour modes) needs no
// mapping while no corrupt code has brought another value, and such rows are handed off
// from the frame unless the writers pass their address on to the PC.
//
// Deliberate choices where GIF data can be malformed:
// - Bytes left in the image's sub-blocks behind the end code are dropped up to its data
//   terminator, as GIF readers do, so the block loop resumes behind the image.
// - A first code that is not a clear code is taken as if it followed a clear code (as
//   GIF readers do), so no table entry is made that the encoder did not make.
// - Once the table is full (4096 entries) no more entries are made until a clear code:
//   the deferred clear code of GIF89a.
// - A prefix chain that would push more than the pixel stack's 4096 pixels (circular or
//   over-long chains from corrupt codes) ends the image with LzwResult::BrokenChain.
// - A row wider than the 1444-byte row buffer keeps its first 1444 pixels and drops the
//   rest, so rows stay aligned with the image; the writers get at most 1444 pixels.
// - A zero-width image has no room for any pixel: its first pixel ends the image as a
//   pixel beyond its last row does (result 4 when interlaced, 5 otherwise).
// - A row whose y is negative as a signed number (a top edge of 32768 or more) lies
//   before the picture store and is not stored.
#include "decode/lzw.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "decode/read_block.h"
#include "decode/context.h"

namespace lumi::decode {

namespace {

constexpr uint16_t kMaxCodeSize = 12;
constexpr uint16_t kStackSize = 4096;
constexpr uint32_t kRefillAt = 253 * 8;  // window bit at which fewer than four bytes remain
constexpr uint32_t kLongest = kStackSize + 1;  // longest string: a full stack and its root
// Room in the frame for rows that follow each other before the one in progress moves back
// to the start: short rows are handed off many times between two such moves.
constexpr uint32_t kRowsRoom = 4096;
// The frame's room for the rows: the widest kept row and its room, and behind the row in
// progress the longest string and the eight-byte stores that run over.
constexpr uint32_t kRawSize = kRowsRoom + kRowBufferSize + kLongest + 8;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;

// The colour map of the 256-colour modes: every index to itself.
constexpr std::array<uint8_t, 256> kIdentity = [] {
  std::array<uint8_t, 256> map{};
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i);
  return map;
}();

// The decoder's frame: the reader's counters, the stream state and the row in progress.
struct Frame {
  const DecodeContext* s;           // the show whose reader and work area are used
  RowSink* rows;                    // the row hand-off
  const RowOutputView* live;        // RowOutput in the work area, for the writers' column
  pc::KeyboardBios* keyboard;       // polled after every row
  uint16_t handle;                  // reader's file handle
  uint16_t validCount;              // bytes in the data area
  uint16_t blockIndex;              // refills since the first block
  uint16_t position;                // next byte of the data area
  int16_t highestRow;               // highest store row written
  uint16_t capacity;                // size of the data area
  uint8_t stop;                     // Esc or Ctrl-C seen
  bool terminatorSeen;              // a window fill has read the data terminator
  pc::FarPtr dataPtr;               // the data area, for DOS reads
  const uint8_t* data;              // the data area, for taking bytes
  uint8_t* window;                  // inputWindow in the work area
  uint8_t* rowBuffer;               // rowBuffer in the work area
  uint8_t* suffix;                  // suffixTable: 4096 bytes, then prefixTable
  RowOutput out;                    // copy of RowOutput; row, column, pass kept current
  uint32_t storeStart;              // the picture store's first row, linear
  int16_t lastStoreRow;             // bufferRows - 1: takes every row from there on
  uint16_t showRight;               // rows are shown left of min(rightEdge, screenWidth)
  uint16_t rowPitch;                // the store's geometry
  uint16_t halfPitch;
  uint16_t subBlockLeft;            // data bytes left in the current sub-block
  uint16_t windowIndex;             // window bytes already used
  uint16_t minCodeSize;             // the byte from the file
  uint16_t clearCode;               // 2^minCodeSize
  uint16_t endCode;                 // clearCode + 1
  uint16_t firstFree;               // first string code
  uint16_t firstPixel;              // first pixel of the last string output
  uint16_t rowStart;                // where the row in progress starts in raw
  uint16_t rowPos;                  // where its next pixel goes in raw
  uint16_t dropped;                 // pixels of a row wider than rowKeep left out so far
  uint16_t rowLength;               // pixels per row: rightEdge - leftEdge
  uint16_t rowKeep;                 // pixels per row kept in rowBuffer: at most 1444
  LzwResult result;                 // outcome so far
  bool identityMap;                 // colourMap maps every root pixel to itself
  bool otherPixels;                 // a corrupt code gave a pixel that is no root
  bool rowsInPcMemory;              // the writers need rows in the row buffer
  uint16_t length[kTableEntries];   // string length per code of this generation, 0 unknown
  uint16_t head[kTableEntries];     // code of the string without its tail
  uint8_t tail[kTableEntries][8];   // the string's last 1..8 pixels, from byte 0
  uint8_t raw[kRawSize];            // the rows' colour indices and what follows
  uint8_t pixelStack[kStackSize];   // a string's pixels, last pixel first
};

// The prefix table (4096 little-endian words) lies right behind the suffix table, so
// the code loops keep one pointer for both.
uint16_t prefixOf(const uint8_t* suffix, uint16_t code) {
  uint16_t v;
  std::memcpy(&v, suffix + kTableEntries + 2 * code, 2);
  return v & 0x0FFF;  // stale memory can never index outside the tables
}

void setPrefix(uint8_t* suffix, uint32_t code, uint16_t v) {
  std::memcpy(suffix + kTableEntries + 2 * code, &v, 2);
}

// Reads the next data area's worth straight into the reader's data area.
bool refillFrame(Frame& f) {
  const pc::DosResult<uint32_t> got = f.s->pc.dos().read(f.handle, f.dataPtr, f.capacity);
  if (!got.ok() || got.value == 0) return false;
  f.validCount = static_cast<uint16_t>(got.value);
  f.blockIndex = static_cast<uint16_t>(f.blockIndex + 1);
  f.position = 0;
  return true;
}

bool readByte(Frame& f, uint8_t& b) {
  if (f.position >= f.validCount && !refillFrame(f)) {
    f.result = LzwResult::DataEnded;
    return false;
  }
  b = f.data[f.position++];
  return true;
}

// Keeps the bytes not yet taken and unpacks sub-blocks behind them until the window is
// full or the data terminator comes; the window then stays partly filled and what lies
// behind the bytes read is whatever the window held before.
bool fillWindow(Frame& f) {
  const uint16_t kept = static_cast<uint16_t>(kWindowSize - f.windowIndex);
  std::memmove(f.window, f.window + f.windowIndex, kept);
  uint16_t at = kept;
  while (at < kWindowSize) {
    if (f.subBlockLeft == 0) {
      uint8_t length = 0;
      if (!readByte(f, length)) return false;
      if (length == 0) {
        f.terminatorSeen = true;
        break;
      }
      f.subBlockLeft = length;
      continue;
    }
    if (f.position >= f.validCount && !refillFrame(f)) {
      f.result = LzwResult::DataEnded;
      return false;
    }
    const uint16_t n = std::min<uint16_t>(
        {f.subBlockLeft, static_cast<uint16_t>(kWindowSize - at),
         static_cast<uint16_t>(f.validCount - f.position)});
    std::memcpy(f.window + at, f.data + f.position, n);
    at = static_cast<uint16_t>(at + n);
    f.position = static_cast<uint16_t>(f.position + n);
    f.subBlockLeft = static_cast<uint16_t>(f.subBlockLeft - n);
  }
  f.windowIndex = 0;
  return true;
}

// After the end code: drops what is left of the image's sub-blocks, up to and with its
// data terminator, so that the block loop resumes behind the image; encoders may leave
// bytes there, even whole sub-blocks. Data that went on past their terminator are left
// where the end code turned up. The end of the file ends it quietly: the image is whole,
// and the block loop meets the end.
void skipToTerminator(Frame& f) {
  if (f.terminatorSeen) return;
  uint32_t left = f.subBlockLeft;
  for (;;) {
    while (left > 0) {
      if (f.position >= f.validCount && !refillFrame(f)) return;
      const uint32_t n = std::min<uint32_t>(left, uint32_t{f.validCount} - f.position);
      f.position = static_cast<uint16_t>(f.position + n);
      left -= n;
    }
    if (f.position >= f.validCount && !refillFrame(f)) return;
    left = f.data[f.position++];
    if (left == 0) break;
  }
  f.subBlockLeft = 0;
  f.terminatorSeen = true;
}

// The picture row that follows f.out.row, moving to the next interlace pass at the
// image's bottom edge; pass 5 ends a plain image, pass 4 an interlaced one.
void advanceRow(RowOutput& o) {
  uint16_t y = static_cast<uint16_t>(o.row + o.passStep[o.pass]);
  const auto bottom = static_cast<int16_t>(o.bottomEdge);
  if (static_cast<int16_t>(y) >= bottom) {
    if (o.passStep[0] == 1) {
      o.pass = 5;
    } else {
      for (;;) {
        ++o.pass;
        if (o.pass >= 4) {
          o.pass = 4;
          break;
        }
        y = static_cast<uint16_t>(o.topEdge + o.passStart[o.pass]);
        if (static_cast<int16_t>(y) < bottom) break;
      }
    }
  }
  o.row = y;
}

// Drops waiting keys; true when one of them was Esc or Ctrl-C.
bool stopKeyWaiting(Frame& f) {
  pc::KeyboardBios& kb = *f.keyboard;
  while (kb.peekKey()) {
    const auto ch = static_cast<uint8_t>(kb.readKey() & 0xFF);
    if (ch == kEsc || ch == kCtrlC) return true;
  }
  return false;
}

// Maps n pixels through the colour map, eight a step. The pointers are locals: read
// through the frame, every store through a byte pointer would make the compiler read
// them again.
void mapRow(const uint8_t* map, const uint8_t* from, uint8_t* to, uint16_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (uint32_t k = 0; k < 8; ++k) to[i + k] = map[from[i + k]];
  }
  for (; i < n; ++i) to[i] = map[from[i]];
}

// Hands the finished row whose kept pixels start at `pixels` to the writers; false
// when decoding ends here.
bool handOffRow(Frame& f, const uint8_t* pixels) {
  RowOutput& o = f.out;
  if (o.pass >= 4) {
    f.result = o.pass == 4 ? LzwResult::PastLastPass : LzwResult::PastLastRow;
    return false;
  }
  const uint16_t n = f.rowKeep;
  const auto y = static_cast<int16_t>(o.row);
  const int16_t lastRow = f.lastStoreRow;
  int16_t storeRow = y;
  if (y >= lastRow) {
    storeRow = lastRow;
  } else if (y >= f.highestRow) {
    f.highestRow = y;
  }
  const pc::FarPtr storeAt =
      pc::FarPtr::fromLinear(f.storeStart + uint32_t(std::max<int16_t>(storeRow, 0)) * f.rowPitch);
  const RowOutputView& live = *f.live;
  const uint16_t column = live.column();
  const auto visible = static_cast<int16_t>(f.showRight - column);
  const uint16_t shown = o.row < o.screenHeight && visible > 0 ? std::min(static_cast<uint16_t>(visible), n) : 0;

  // A map that leaves every pixel the row can hold as it is leaves the row as it is: the
  // writers then read it where it was assembled, unless they need it in the PC's memory.
  // Otherwise only the pixels that the two halves read are mapped or copied: a row
  // wider than the screen and the store needs no more.
  const uint8_t* row = pixels;
  const bool mapped = !f.identityMap || f.otherPixels;
  if (mapped || f.rowsInPcMemory) {
    const uint16_t stored = storeRow >= 0 ? f.rows->storedPixels(o.column, n) : 0;
    const uint16_t used = std::min(std::max(stored, shown), n);
    if (mapped) {
      mapRow(o.colourMap, pixels, f.rowBuffer, used);
    } else {
      std::memcpy(f.rowBuffer, pixels, used);
    }
    row = f.rowBuffer;
  }
  if (storeRow >= 0) f.rows->packRow(row, n, storeAt, o.column, f.halfPitch);
  if (shown > 0) f.rows->putRow(row, shown, o.row, column, storeAt, f.halfPitch);
  o.column = o.leftEdge;
  advanceRow(o);
  live.setColumn(o.column);
  live.setRow(o.row);
  live.setPass(o.pass);
  if (stopKeyWaiting(f)) {
    f.stop = 1;
    f.result = LzwResult::Done;
    return false;
  }
  return true;
}

// The fast form of the root codes: one pixel each (the low eight bits of the code); the
// clear and end codes have no string. A tail's bytes behind its pixels are zero, so
// that a new entry's tail is its string's tail with one byte added.
void setUpRoots(Frame& f) {
  for (uint16_t r = 0; r < f.firstFree; ++r) {
    f.length[r] = r < f.clearCode ? 1 : 0;
    const uint64_t tail = r & 0xFF;
    std::memcpy(f.tail[r], &tail, 8);
    f.head[r] = 0;
  }
}

// Ends the image because it has no room for another pixel.
bool tooManyPixels(Frame& f) {
  f.result = f.out.passStep[0] == 1 ? LzwResult::PastLastRow : LzwResult::PastLastPass;
  return false;
}

// Where the row in progress is full.
uint8_t* rowFullAt(Frame& f) { return f.raw + f.rowStart + f.rowKeep; }

// The row in progress holds the pixels from rowStart to rowPos, at least rowKeep of them
// (or the row has no room at all): hands off every row they complete and leaves out what
// a row wider than rowKeep has beyond it. The next row starts where the last one ended,
// unless the room behind it is too small for a row and a string: then it moves to raw[0].
// False when decoding ends here.
bool crossRow(Frame& f) {
  if (f.rowLength == 0) return tooManyPixels(f);
  uint16_t from = f.rowStart;
  for (;;) {
    uint16_t have = static_cast<uint16_t>(f.rowPos - from);
    if (uint32_t{f.dropped} + have < f.rowLength) {
      if (have > f.rowKeep) {
        f.dropped = static_cast<uint16_t>(f.dropped + (have - f.rowKeep));
        have = f.rowKeep;
      }
      if (from + kRowBufferSize + kLongest + 8 > kRawSize) {
        std::memmove(f.raw, f.raw + from, have);
        from = 0;
      }
      f.rowStart = from;
      f.rowPos = static_cast<uint16_t>(from + have);
      return true;
    }
    const auto end = static_cast<uint16_t>(from + (f.rowLength - f.dropped));
    if (!handOffRow(f, f.raw + from)) return false;
    from = end;
    f.dropped = 0;
  }
}

// Outputs the string of `code` followed by `tailPixel` when hasTail, through the work
// area's tables and the pixel stack, as the algorithm reads; false when decoding ends
// inside it. Sets firstPixel.
bool emitThroughStack(Frame& f, uint16_t code, bool hasTail, uint8_t tailPixel) {
  if (f.rowLength == 0) return tooManyPixels(f);
  // Stale tables may give any byte, and so may every entry made from this string.
  f.otherPixels = true;
  uint16_t depth = 0;
  if (hasTail) f.pixelStack[depth++] = tailPixel;
  while (code >= f.firstFree) {
    if (depth == kStackSize) {
      f.result = LzwResult::BrokenChain;
      return false;
    }
    f.pixelStack[depth++] = f.suffix[code];
    code = prefixOf(f.suffix, code);
  }
  f.firstPixel = code;
  uint8_t* out = f.raw + f.rowPos;
  *out++ = static_cast<uint8_t>(code);
  while (depth > 0) *out++ = f.pixelStack[--depth];
  f.rowPos = static_cast<uint16_t>(out - f.raw);
  return out < rowFullAt(f) || crossRow(f);
}

// The decoder's running state. The code loops keep it in registers; the slow paths
// get the parts they use through the frame.
struct Hot {
  uint32_t bitPos;          // the next code's first bit in the window
  uint32_t codeSize;        // current code width
  uint32_t codeMask;        // its bits: 2^codeSize - 1
  uint32_t growAt;          // nextFree that widens the codes
  uint32_t nextFree;        // next entry to define
  uint32_t previousCode;    // code of the last string output
  uint32_t previousLength;  // its length when its chain is known, else 0
  uint32_t firstPixel;      // first pixel of the last string output
  uint8_t* rowEnd;          // where the row in progress ends in raw
  uint32_t code;            // the code that made the fast loop pause
};

// Why the fast loop paused.
enum class Pause : uint8_t {
  Window,  // the window needs refilling before the next code
  Code,    // `code` is a clear, end or corrupt code, or one whose chain is unknown
  Ended,   // decoding ended at a row hand-off
};

inline uint32_t takeCode(const uint8_t* window, Hot& h) {
  uint32_t bits;
  std::memcpy(&bits, window + (h.bitPos >> 3), 4);
  const uint32_t c = (bits >> (h.bitPos & 7)) & h.codeMask;
  h.bitPos += h.codeSize;
  return c;
}

// Writes the known string of `code` (count pixels) behind the row so far, from its end
// backwards eight pixels a step; up to seven bytes behind its end are overwritten.
inline uint32_t writeKnown(const Frame& f, uint8_t*& rowEnd, uint32_t code, uint32_t count) {
  uint8_t* const start = rowEnd;
  uint8_t* p = start + ((count - 1) & ~7u);
  std::memcpy(p, f.tail[code], 8);
  while (p != start) [[unlikely]] {
    p -= 8;
    code = f.head[code];
    std::memcpy(p, f.tail[code], 8);
  }
  rowEnd += count;
  return f.tail[code][0];
}

// The first pixel of a known string: the first of the tail at the end of its heads.
uint32_t firstPixelOf(const Frame& f, uint32_t code, uint32_t count) {
  for (uint32_t heads = (count - 1) / 8; heads > 0; --heads) code = f.head[code];
  return f.tail[code][0];
}

// Sets the mask and the growth point of code width `size`; codes never grow past 12 bits.
void setCodeSize(Hot& h, uint32_t size) {
  h.codeSize = size;
  h.codeMask = (1u << size) - 1;
  h.growAt = size < kMaxCodeSize ? 1u << size : UINT32_MAX;
}

// Resets the code width, after a clear code and at the start.
void restartCodes(const Frame& f, Hot& h) {
  setCodeSize(h, f.minCodeSize + 1u);
  h.nextFree = f.firstFree;
}

// The next entry needs another bit.
void widenCodes(Hot& h) { setCodeSize(h, h.codeSize + 1); }

// Makes entry n (below 4096): the string of previousCode (previousLength pixels, 0 when
// its chain is unknown) followed by pixel.
inline void makeEntry(Frame& f, uint32_t n, uint32_t previousCode, uint32_t previousLength,
                      uint32_t pixel) {
  uint8_t* const suffix = f.suffix;
  suffix[n] = static_cast<uint8_t>(pixel);
  setPrefix(suffix, n, static_cast<uint16_t>(previousCode));
  if (previousLength != 0) {
    // The tail is put together in a register and stored whole: a code that uses the
    // entry soon after then loads it from one store, which the processor forwards. A
    // full tail starts a new one, whose other bytes stay zero.
    const uint32_t used = previousLength & 7;
    const uint16_t previousHead = f.head[previousCode];
    uint64_t tail;
    std::memcpy(&tail, f.tail[previousCode], 8);
    tail = (used == 0 ? 0 : tail) | uint64_t{pixel & 0xFF} << 8 * used;
    f.length[n] = static_cast<uint16_t>(previousLength + 1);
    f.head[n] = used == 0 ? static_cast<uint16_t>(previousCode) : previousHead;
    std::memcpy(f.tail[n], &tail, 8);
  } else {
    f.length[n] = 0;
  }
}

// Defines entry nextFree, unless the table is full: the string of previousCode followed
// by firstPixel. The code width grows once the next entry needs another bit.
inline void define(Frame& f, Hot& h) {
  const uint32_t n = h.nextFree;
  if (n >= kTableEntries) return;
  makeEntry(f, n, h.previousCode, h.previousLength, h.firstPixel);
  h.nextFree = n + 1;
  if (h.nextFree >= h.growAt) [[unlikely]] widenCodes(h);
}

// Hands off the rows that the pixels so far complete; false when decoding ends.
bool rowsDone(Frame& f, Hot& h) {
  f.rowPos = static_cast<uint16_t>(h.rowEnd - f.raw);
  const bool ok = crossRow(f);
  h.rowEnd = f.raw + f.rowPos;
  return ok;
}

// The fast loop: codes whose whole string is known, as long as the window has bytes
// and the row has room.
//
// The running state lives in locals, so that the compiler keeps it in registers; the
// first pixel of the last string is not carried from code to code but looked up when
// the loop pauses.
Pause runKnown(Frame& f, Hot& h) {
  const uint8_t* const window = f.window;
  const uint16_t* const length = f.length;
  const uint8_t* rowFull = rowFullAt(f);
  uint32_t bitPos = h.bitPos;
  uint32_t nextFree = h.nextFree;
  uint32_t previousCode = h.previousCode;
  uint32_t previousLength = h.previousLength;
  uint8_t* rowEnd = h.rowEnd;
  // Hands off the rows written so far; false when decoding ends.
  auto handOff = [&]() {
    h.rowEnd = rowEnd;
    const bool more = rowsDone(f, h);
    rowEnd = h.rowEnd;
    rowFull = rowFullAt(f);
    return more;
  };
  // Makes entry nextFree: the previous string and `pixel`. The code width grows once
  // the next entry needs another bit.
  auto enter = [&](uint32_t pixel) {
    makeEntry(f, nextFree, previousCode, previousLength, pixel);
    ++nextFree;
    if (nextFree >= h.growAt) [[unlikely]] widenCodes(h);
  };
  Pause pause;
  for (;;) {
    if (bitPos >= kRefillAt) [[unlikely]] {
      pause = Pause::Window;
      break;
    }
    uint32_t bits;
    std::memcpy(&bits, window + (bitPos >> 3), 4);
    const uint32_t c = (bits >> (bitPos & 7)) & h.codeMask;
    bitPos += h.codeSize;
    const uint32_t count = c < nextFree ? length[c] : 0;
    if (count != 0) [[likely]] {
      const uint32_t first = writeKnown(f, rowEnd, c, count);
      // The entry is made after the hand-off: when decoding ends there, it is not made.
      if (rowEnd >= rowFull && !handOff()) [[unlikely]] {
        pause = Pause::Ended;
        break;
      }
      if (nextFree < kTableEntries) [[likely]] enter(first);
      previousCode = c;
      previousLength = count;
      continue;
    }
    if (c != nextFree || previousLength == 0) {
      h.code = c;
      pause = Pause::Code;
      break;
    }
    // The code being defined: the previous string and its own first pixel. Its entry
    // is made before the hand-off, as the entry comes before the string's output.
    const uint32_t first = writeKnown(f, rowEnd, previousCode, previousLength);
    *rowEnd++ = static_cast<uint8_t>(first);
    enter(first);  // c is nextFree, so the table has room
    previousCode = c;
    previousLength = length[c];
    if (rowEnd >= rowFull && !handOff()) [[unlikely]] {
      pause = Pause::Ended;
      break;
    }
  }
  h.bitPos = bitPos;
  h.nextFree = nextFree;
  h.previousCode = previousCode;
  h.previousLength = previousLength;
  h.rowEnd = rowEnd;
  // A known chain gives the first pixel; otherwise the slow path set it.
  if (previousLength != 0) h.firstPixel = firstPixelOf(f, previousCode, previousLength);
  return pause;
}

// The code loop: the fast loop, and around it the window fill, the row hand-off, the
// clear and end codes and the slow paths.
void decodeCodes(Frame& f) {
  Hot h{};
  h.bitPos = f.windowIndex * 8u;
  restartCodes(f, h);
  h.rowEnd = f.raw + f.rowPos;
  const uint32_t clearCode = f.clearCode;
  const uint32_t endCode = f.endCode;
  bool afterClear = true;  // the next code makes no entry

  // Refills the window; false when the file ended.
  auto refill = [&]() {
    f.windowIndex = static_cast<uint16_t>(h.bitPos >> 3);
    if (!fillWindow(f)) return false;
    h.bitPos &= 7;
    return true;
  };

  for (;;) {
    uint32_t c;
    if (!afterClear) {
      const Pause pause = runKnown(f, h);
      if (pause == Pause::Ended) break;
      if (pause == Pause::Window) {
        if (!refill()) break;
        continue;
      }
      c = h.code;
    } else {
      if (h.bitPos >= kRefillAt) {
        if (!refill()) break;
        continue;
      }
      c = takeCode(f.window, h);
    }

    if (c == clearCode) {
      restartCodes(f, h);
      afterClear = true;
      continue;
    }
    if (c == endCode) {
      f.result = LzwResult::Done;
      skipToTerminator(f);
      break;
    }
    if (afterClear) {
      // No entry is made; a code beyond the roots gives its low byte as the pixel.
      afterClear = false;
      if (c >= clearCode) f.otherPixels = true;
      h.previousCode = c;
      h.previousLength = c < clearCode ? 1 : 0;
      h.firstPixel = c;
      *h.rowEnd++ = static_cast<uint8_t>(c);
      if (h.rowEnd >= rowFullAt(f) && !rowsDone(f, h)) break;
      continue;
    }
    f.rowPos = static_cast<uint16_t>(h.rowEnd - f.raw);
    const bool ok = c < h.nextFree ? emitThroughStack(f, static_cast<uint16_t>(c), false, 0)
                                   : emitThroughStack(f, static_cast<uint16_t>(h.previousCode), true,
                                                      static_cast<uint8_t>(h.firstPixel));
    h.rowEnd = f.raw + f.rowPos;
    h.firstPixel = f.firstPixel;
    if (!ok) break;
    define(f, h);
    h.previousCode = c;
    h.previousLength = 0;
  }
}

void start(Frame& f, const DecodeContext& s, RowSink& rows) {
  pc::Bus& bus = s.pc.bus();
  const ReadBufferView h(bus, s.decode.mem);
  f.s = &s;
  f.rows = &rows;
  f.handle = h.handle();
  f.validCount = h.validCount();
  f.blockIndex = h.blockIndex();
  f.position = h.position();
  f.highestRow = h.highestRow();
  f.capacity = h.capacity();
  f.stop = 0;
  f.dataPtr = s.decode.mem.readBlock + kHeaderSize;
  f.data = bus.ram(dataLinear(s.decode.mem.readBlock));
  const uint32_t work = workAreaLinear(s.decode.mem.readBlock, f.capacity);
  f.suffix = bus.ram(work);
  const uint32_t rowOutputAt = s.decode.mem.rowOutput.linear();
  f.window = bus.ram(rowOutputAt + kWindowOffset);
  f.rowBuffer = bus.ram(rowOutputAt + kRowBufferOffset);
  f.out = loadRowOutput(bus, s.decode.mem);
  // The store is laid out before the picture and stays as it is while it is decoded.
  f.storeStart = s.decode.mem.pictureBuffer.linear();
  f.lastStoreRow = static_cast<int16_t>(f.out.bufferRows - 1);
  f.showRight = std::min(f.out.rightEdge, f.out.screenWidth);
  f.keyboard = &s.pc.keyboard();
  f.rowPitch = s.decode.store.rowPitch;
  f.halfPitch = s.decode.store.halfPitch;
  f.rowsInPcMemory = rows.needsRowsInPcMemory();
  f.result = LzwResult::Done;
  f.windowIndex = kWindowSize;
  f.firstPixel = 0;
  f.subBlockLeft = 0;
  f.terminatorSeen = false;
  f.rowStart = 0;
  f.rowPos = 0;
  f.dropped = 0;
  f.rowLength = static_cast<uint16_t>(f.out.rightEdge - f.out.leftEdge);
  f.rowKeep = std::min<uint16_t>(f.rowLength, kRowBufferSize);
}

void finish(Frame& f) {
  const ReadBufferView h(f.s->pc.bus(), f.s->decode.mem);
  h.setValidCount(f.validCount);
  h.setBlockIndex(f.blockIndex);
  h.setPosition(f.position);
  h.setHighestRow(f.highestRow);
  StopFlagView(f.s->pc.bus(), f.s->decode.mem).set(f.stop != 0);
}

}  // namespace

LzwResult decodeImage(const DecodeContext& s, RowSink& rows) {
  Frame f;
  const RowOutputView live(s.pc.bus(), s.decode.mem);
  f.live = &live;
  start(f, s, rows);
  uint8_t size = 0;
  f.minCodeSize = 0;
  if (readByte(f, size)) {
    f.minCodeSize = size;
    if (size < 2 || size > 9) {
      f.result = LzwResult::BadCodeSize;
    } else {
      f.clearCode = static_cast<uint16_t>(1u << size);
      f.endCode = static_cast<uint16_t>(f.clearCode + 1);
      f.firstFree = static_cast<uint16_t>(f.clearCode + 2);
      // Valid data give root pixels alone (below the clear code), so a map that leaves
      // those as they are needs no mapping unless a corrupt code brings another value.
      // The 256-colour modes' maps do, whatever they hold beyond the image's colours.
      f.identityMap = std::memcmp(f.out.colourMap, kIdentity.data(), std::min<size_t>(f.clearCode, 256)) == 0;
      f.otherPixels = false;
      setUpRoots(f);
      decodeCodes(f);
    }
  }
  finish(f);
  return f.result;
}

}  // namespace lumi::decode
