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
// defined since the last clear code whose whole chain is known: its length, its first
// pixel, its last one to eight pixels ("tail", eight bytes) and the code of the rest,
// whose length is a multiple of eight. A string that fits in the current row is then
// written from its end backwards eight pixels per step instead of one. Strings that
// cross a row end, and strings of codes whose chain corrupt data left unknown, go
// through the work area's tables and the pixel stack one pixel at a time, as the
// algorithm reads; the work area's tables are kept up to date for every entry, so both
// paths give the same pixels. A length is only recorded when the whole chain below it
// was defined in the current generation of the table, and entries do not change within
// a generation. Rows are assembled as raw colour indices in the frame (with room for
// the eight-byte stores to run over) and mapped through the colour map into the work
// area's row buffer when they are handed off.
//
// Deliberate choices where GIF data can be malformed:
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
#include <cstring>

#include "decode/read_block.h"
#include "decode/context.h"

namespace lumi::decode {

namespace {

constexpr uint16_t kMasks[13] = {0x000, 0x001, 0x003, 0x007, 0x00F, 0x01F, 0x03F,
                                 0x07F, 0x0FF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr uint16_t kMaxCodeSize = 12;
constexpr uint16_t kStackSize = 4096;
constexpr uint16_t kRefillBelow = 253;  // windowIndex at which fewer than four bytes remain
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;

// The decoder's frame: the reader's counters, the stream state and the row in progress.
struct Frame {
  const DecodeContext* s;             // the show whose reader and work area are used
  RowSink* rows;                    // the row hand-off
  uint16_t handle;                  // reader's file handle
  uint16_t validCount;              // bytes in the data area
  uint16_t blockIndex;              // refills since the first block
  uint16_t position;                // next byte of the data area
  int16_t highestRow;               // highest store row written
  uint16_t capacity;                // size of the data area
  uint8_t stop;                     // Esc or Ctrl-C seen
  pc::FarPtr dataPtr;               // the data area, for DOS reads
  const uint8_t* data;              // the data area, for taking bytes
  uint8_t* window;                  // inputWindow in the work area
  uint8_t* rowBuffer;               // rowBuffer in the work area
  uint8_t* suffix;                  // suffixTable: 4096 bytes
  uint8_t* prefix;                  // prefixTable: 4096 little-endian words
  uint32_t rowOutputAt;             // linear address of RowOutput
  RowOutput out;                    // copy of RowOutput; row, column, pass kept current
  uint16_t subBlockLeft;            // data bytes left in the current sub-block
  uint16_t bitOffset;               // bit of window[windowIndex] where the next code starts
  uint16_t windowIndex;             // window bytes already used
  uint16_t minCodeSize;             // the byte from the file
  uint16_t codeSize;                // current code width
  uint16_t clearCode;               // 2^minCodeSize
  uint16_t endCode;                 // clearCode + 1
  uint16_t firstFree;               // first string code
  uint16_t nextFree;                // next entry to define
  uint16_t codeLimit;               // 2^codeSize
  uint16_t previousCode;            // code of the last string output
  uint16_t firstPixel;              // first pixel of the last string output
  uint16_t currentCode;             // the code being interpreted
  uint16_t rowPos;                  // pixels of the current row decoded
  uint16_t rowLength;               // pixels per row: rightEdge - leftEdge
  uint16_t rowKeep;                 // pixels per row kept in rowBuffer: at most 1444
  LzwResult result;                 // outcome so far
  bool identityMap;                 // colourMap maps every index to itself
  uint16_t length[kTableEntries];   // string length per code of this generation, 0 unknown
  uint16_t head[kTableEntries];     // code of the string without its tail
  uint8_t first[kTableEntries];     // first pixel of the string
  uint8_t tail[kTableEntries][8];   // the string's last 1..8 pixels, from byte 0
  uint8_t raw[kRowBufferSize + 8];  // the row's colour indices; 8-byte stores may run over
  uint8_t pixelStack[kStackSize];   // a string's pixels, last pixel first
  uint8_t spill[kStackSize + 8];    // a known string that crosses a row end
};

uint16_t prefixOf(const uint8_t* prefix, uint16_t code) {
  uint16_t v;
  std::memcpy(&v, prefix + 2 * code, 2);
  return v & 0x0FFF;  // stale memory can never index outside the tables
}

void setPrefix(uint8_t* prefix, uint16_t code, uint16_t v) { std::memcpy(prefix + 2 * code, &v, 2); }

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

void resetTable(Frame& f) {
  f.codeSize = static_cast<uint16_t>(f.minCodeSize + 1);
  f.clearCode = static_cast<uint16_t>(1u << f.minCodeSize);
  f.endCode = static_cast<uint16_t>(f.clearCode + 1);
  f.firstFree = static_cast<uint16_t>(f.clearCode + 2);
  f.nextFree = f.firstFree;
  f.codeLimit = static_cast<uint16_t>(1u << f.codeSize);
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
      if (length == 0) break;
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
  pc::KeyboardBios& kb = f.s->pc.keyboard();
  while (kb.peekKey()) {
    const auto ch = static_cast<uint8_t>(kb.readKey() & 0xFF);
    if (ch == kEsc || ch == kCtrlC) return true;
  }
  return false;
}

// Hands the finished row to the writers; false when decoding ends here.
bool handOffRow(Frame& f) {
  RowOutput& o = f.out;
  pc::Bus& bus = f.s->pc.bus();
  if (o.pass >= 4) {
    f.result = o.pass == 4 ? LzwResult::PastLastPass : LzwResult::PastLastRow;
    return false;
  }
  uint8_t* row = f.rowBuffer;
  const uint16_t n = f.rowKeep;
  if (f.identityMap) {
    std::memcpy(row, f.raw, n);  // 256-colour modes: a tenth of the mapping's time
  } else {
    for (uint16_t i = 0; i < n; ++i) row[i] = o.colourMap[f.raw[i]];
  }

  const auto y = static_cast<int16_t>(o.row);
  const auto lastRow = static_cast<int16_t>(o.bufferRows - 1);
  int16_t storeRow = y;
  if (y >= lastRow) {
    storeRow = lastRow;
  } else if (y >= f.highestRow) {
    f.highestRow = y;
  }
  const StoreGeometry& geo = f.s->decode.store;
  const pc::FarPtr storeAt = f.s->decode.mem.pictureBuffer + uint32_t(std::max<int16_t>(storeRow, 0)) * geo.rowPitch;
  if (storeRow >= 0) f.rows->packRow(row, n, storeAt, o.column, geo.halfPitch);
  const RowOutputView live(bus, f.s->decode.mem);
  if (o.row < o.screenHeight) {
    const uint16_t column = live.column();
    const auto visible = static_cast<int16_t>(std::min(o.rightEdge, o.screenWidth) - column);
    if (visible > 0) {
      f.rows->putRow(row, std::min(static_cast<uint16_t>(visible), n), o.row, column, storeAt,
                     geo.halfPitch);
    }
  }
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

// The fast form of the root codes: one pixel each (the low eight bits of the code).
void setUpRoots(Frame& f) {
  for (uint16_t r = 0; r < f.firstFree; ++r) {
    const bool pixel = r < f.clearCode;
    f.length[r] = pixel ? 1 : 0;
    f.first[r] = static_cast<uint8_t>(r);
    f.tail[r][0] = static_cast<uint8_t>(r);
    f.head[r] = 0;
  }
}

// Ends the image because it has no room for another pixel.
bool tooManyPixels(Frame& f) {
  f.result = f.out.passStep[0] == 1 ? LzwResult::PastLastRow : LzwResult::PastLastPass;
  return false;
}

// Puts one pixel into the row, handing the row off when it is full; false when
// decoding ends there.
bool putPixel(Frame& f, uint8_t p) {
  if (f.rowPos < f.rowKeep) f.raw[f.rowPos] = p;
  if (++f.rowPos != f.rowLength) return true;
  f.rowPos = 0;
  return handOffRow(f);
}

// Outputs the string of `code` followed by `tailPixel` when hasTail, through the work
// area's tables and the pixel stack, as the algorithm reads; false when decoding ends
// inside it. Sets firstPixel.
bool emitThroughStack(Frame& f, uint16_t code, bool hasTail, uint8_t tailPixel) {
  if (f.rowLength == 0) return tooManyPixels(f);
  uint16_t depth = 0;
  if (hasTail) f.pixelStack[depth++] = tailPixel;
  while (code >= f.firstFree) {
    if (depth == kStackSize) {
      f.result = LzwResult::BrokenChain;
      return false;
    }
    f.pixelStack[depth++] = f.suffix[code];
    code = prefixOf(f.prefix, code);
  }
  f.firstPixel = code;
  if (!putPixel(f, static_cast<uint8_t>(code))) return false;
  while (depth > 0) {
    if (!putPixel(f, f.pixelStack[--depth])) return false;
  }
  return true;
}

// Writes the known string of `code` (length count) from its end backwards, eight
// pixels a step, to `start`; up to seven bytes behind its end are overwritten.
inline void writeKnown(const Frame& f, uint16_t code, uint16_t count, uint8_t* start) {
  uint8_t* p = start + count - (((count - 1) & 7) + 1);
  std::memcpy(p, f.tail[code], 8);
  for (uint16_t c = f.head[code]; p != start; c = f.head[c]) {
    p -= 8;
    std::memcpy(p, f.tail[c], 8);
  }
}

// Outputs a known string that does not fit in the rest of the row: it is written
// whole into the pixel stack's space and handed to the rows piece by piece.
bool emitAcrossRows(Frame& f, uint16_t code) {
  if (f.rowLength == 0) return tooManyPixels(f);
  const uint16_t count = f.length[code];
  writeKnown(f, code, count, f.spill);
  f.firstPixel = f.first[code];
  uint16_t done = 0;
  while (done < count) {
    const uint16_t take = std::min<uint16_t>(static_cast<uint16_t>(count - done),
                                             static_cast<uint16_t>(f.rowLength - f.rowPos));
    if (f.rowPos < f.rowKeep) {
      std::memcpy(f.raw + f.rowPos, f.spill + done, std::min<uint16_t>(take, static_cast<uint16_t>(f.rowKeep - f.rowPos)));
    }
    done = static_cast<uint16_t>(done + take);
    f.rowPos = static_cast<uint16_t>(f.rowPos + take);
    if (f.rowPos == f.rowLength) {
      f.rowPos = 0;
      if (!handOffRow(f)) return false;
    }
  }
  return true;
}

// The code loop. The hot values live in locals; they go back to the frame around the
// calls that need them (window fill, row hand-off, the slow paths) and at the end.
void decodeCodes(Frame& f) {
  const uint8_t* const window = f.window;
  uint8_t* const row = f.raw;
  uint8_t* const suffix = f.suffix;
  uint8_t* const prefix = f.prefix;
  uint16_t* const length = f.length;
  uint16_t* const head = f.head;
  uint8_t* const first = f.first;
  uint8_t(*const tail)[8] = f.tail;
  const uint16_t rowLength = f.rowLength;
  const uint16_t rowKeep = f.rowKeep;
  uint16_t windowIndex = f.windowIndex;
  uint16_t bitOffset = f.bitOffset;
  uint16_t codeSize = f.codeSize;
  uint16_t codeLimit = f.codeLimit;
  uint16_t nextFree = f.nextFree;
  uint16_t firstFree = f.firstFree;
  uint16_t clearCode = f.clearCode;
  uint16_t endCode = f.endCode;
  uint16_t previousCode = f.previousCode;
  uint16_t firstPixel = f.firstPixel;
  uint16_t rowPos = 0;
  bool afterClear = true;

  auto save = [&]() __attribute__((always_inline)) {
    f.windowIndex = windowIndex;
    f.bitOffset = bitOffset;
    f.codeSize = codeSize;
    f.codeLimit = codeLimit;
    f.nextFree = nextFree;
    f.previousCode = previousCode;
    f.firstPixel = firstPixel;
    f.rowPos = rowPos;
  };
  // Runs a slow path on the frame and takes back what it changed.
  auto slow = [&](bool ok) __attribute__((always_inline)) {
    rowPos = f.rowPos;
    firstPixel = f.firstPixel;
    return ok;
  };
  auto reset = [&]() __attribute__((always_inline)) {
    resetTable(f);
    codeSize = f.codeSize;
    codeLimit = f.codeLimit;
    nextFree = f.nextFree;
    firstFree = f.firstFree;
    clearCode = f.clearCode;
    endCode = f.endCode;
  };
  // Outputs one pixel that is a whole string; false when decoding ends with it.
  auto putOne = [&](uint8_t p) __attribute__((always_inline)) {
    if (rowPos + 1 < rowLength && rowPos < rowKeep) {
      row[rowPos++] = p;
      return true;
    }
    save();
    return slow(rowLength == 0 ? tooManyPixels(f) : putPixel(f, p));
  };
  // Outputs the string of a code whose chain is known; false when decoding ends in it.
  auto emitKnown = [&](uint16_t code) __attribute__((always_inline)) {
    const uint16_t count = length[code];
    if (rowPos + count >= rowLength || rowPos + count > rowKeep) {
      save();
      return slow(emitAcrossRows(f, code));
    }
    writeKnown(f, code, count, row + rowPos);
    firstPixel = first[code];
    rowPos = static_cast<uint16_t>(rowPos + count);
    return true;
  };
  // The length of the string of a code used as a prefix, 0 when not known.
  auto lengthOf = [&](uint16_t code) __attribute__((always_inline)) -> uint16_t {
    return code < nextFree ? length[code] : 0;
  };
  // Defines entry nextFree: the string of previousCode followed by firstPixel.
  auto define = [&]() __attribute__((always_inline)) {
    const uint16_t n = nextFree;
    suffix[n] = static_cast<uint8_t>(firstPixel);
    setPrefix(prefix, n, previousCode);
    const uint16_t prevLength = lengthOf(previousCode);
    length[n] = static_cast<uint16_t>(prevLength ? prevLength + 1 : 0);
    if (prevLength != 0) {
      first[n] = first[previousCode];
      const uint16_t used = prevLength & 7;
      if (used == 0) {
        head[n] = previousCode;
      } else {
        head[n] = head[previousCode];
        std::memcpy(tail[n], tail[previousCode], 8);
      }
      tail[n][used] = static_cast<uint8_t>(firstPixel);
    }
    ++nextFree;
    if (nextFree >= codeLimit && codeSize < kMaxCodeSize) {
      ++codeSize;
      codeLimit = static_cast<uint16_t>(codeLimit << 1);
    }
  };

  for (;;) {
    if (windowIndex >= kRefillBelow) {
      save();
      if (!fillWindow(f)) break;
      windowIndex = 0;
    }
    uint32_t bits;
    std::memcpy(&bits, window + windowIndex, 4);
    const auto c = static_cast<uint16_t>((bits >> bitOffset) & kMasks[codeSize]);
    bitOffset = static_cast<uint16_t>(bitOffset + codeSize);
    windowIndex = static_cast<uint16_t>(windowIndex + (bitOffset >> 3));
    bitOffset &= 7;

    if (afterClear) {
      if (c == clearCode) {
        reset();
        continue;
      }
      if (c == endCode) {
        f.result = LzwResult::Done;
        break;
      }
      previousCode = c;
      firstPixel = c;
      afterClear = false;
      if (!putOne(static_cast<uint8_t>(c))) break;
      continue;
    }

    f.currentCode = c;
    if (c > endCode) {
      if (c < nextFree) {
        if (length[c] != 0) {
          if (!emitKnown(c)) break;
        } else {
          save();
          if (!slow(emitThroughStack(f, c, false, 0))) break;
        }
      } else if (c == nextFree && lengthOf(previousCode) != 0) {
        // The code being defined: its entry is the previous string plus that string's
        // first pixel, so define it first and write it like any known string.
        define();
        previousCode = c;
        if (!emitKnown(c)) break;
        continue;
      } else {
        save();
        if (!slow(emitThroughStack(f, previousCode, true, static_cast<uint8_t>(firstPixel)))) break;
      }
    } else if (c == endCode) {
      f.result = LzwResult::Done;
      break;
    } else if (c < clearCode) {
      firstPixel = c;
      if (!putOne(static_cast<uint8_t>(c))) break;
    } else {
      reset();
      afterClear = true;
      continue;
    }

    if (nextFree < kTableEntries) define();
    previousCode = c;
  }
  save();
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
  f.prefix = bus.ram(work + kTableEntries);
  f.rowOutputAt = s.decode.mem.rowOutput.linear();
  f.window = bus.ram(f.rowOutputAt + kWindowOffset);
  f.rowBuffer = bus.ram(f.rowOutputAt + kRowBufferOffset);
  f.out = loadRowOutput(bus, s.decode.mem);
  f.identityMap = true;
  for (uint16_t i = 0; i < 256; ++i) f.identityMap = f.identityMap && f.out.colourMap[i] == i;
  f.result = LzwResult::Done;
  f.windowIndex = kWindowSize;
  f.previousCode = 0;
  f.firstPixel = 0;
  f.bitOffset = 0;
  f.subBlockLeft = 0;
  f.currentCode = 0;
  f.rowPos = 0;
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
  start(f, s, rows);
  uint8_t size = 0;
  f.minCodeSize = 0;
  if (readByte(f, size)) {
    f.minCodeSize = size;
    if (size < 2 || size > 9) {
      f.result = LzwResult::BadCodeSize;
    } else {
      resetTable(f);
      setUpRoots(f);
      decodeCodes(f);
    }
  }
  finish(f);
  return f.result;
}

}  // namespace lumi::decode
