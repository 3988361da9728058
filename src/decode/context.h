// decode/ reads picture files: the buffered reader, file-kind detection, the GIF stream
// parser, the LZW decoder, and RLE and MacPaint decoding into the picture store. It
// depends on the virtual PC alone. What it produces leaves through the interfaces
// below, which the program implements: a row sink for the GIF decoder's finished rows,
// and events for the moment an image begins and for failure and completion.
#pragma once

#include <cstdint>

#include "decode/state.h"
#include "pc/machine/machine.h"

namespace lumi::decode {

// Where the GIF decoder hands every finished row, mapped through the colour map.
class RowSink {
 public:
  // Stores one row into store row `storeRow`, first pixel at picture column `column`.
  virtual void packRow(const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow, uint16_t column,
                       uint16_t halfPitch) = 0;
  // Shows the first n pixels of a row at picture row y from picture column `column`.
  virtual void putRow(const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column,
                      pc::FarPtr storeRow, uint16_t halfPitch) = 0;
  // True when the writers pass the row's address on to the PC: the decoder then hands
  // off every row from the work area's row buffer. Otherwise rows that the colour map
  // leaves as they are may come from anywhere.
  virtual bool needsRowsInPcMemory() const { return false; }
  // How many of a row's first n pixels, the first at picture column `column`, the store
  // half reads at most: the decoder maps no more pixels than the two halves read.
  virtual uint16_t storedPixels(uint16_t /*column*/, uint16_t n) const { return n; }

 protected:
  ~RowSink() = default;
};

// What the decoders tell the program while they run.
class DecodeEvents {
 public:
  // An image's descriptor and colour table are read and placed in RowOutput; its rows
  // come next, mapped through the colour map, which must be ready by then.
  virtual void imageBegins() = 0;
  // Decoding failed (the warning sound).
  virtual void failed() = 0;
  // A picture was decoded whole (the notice sound).
  virtual void finished() = 0;

 protected:
  ~DecodeEvents() = default;
};

// What a decoder works on: the PC, the decoders' own state and the program's events.
// It holds references only, so it is passed as a const reference.
struct DecodeContext {
  pc::Machine& pc;         // the PC: memory, MS-DOS, keyboard
  DecodeState& decode;     // reader records, detection, GIF values, RLE and MacPaint state
  DecodeEvents& events;    // the program's side
};

}  // namespace lumi::decode
