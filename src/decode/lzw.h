// The LZW decoder of GIF raster data. It reads the image's code stream straight from
// the reader's data area, assembles picture rows and hands every finished row, mapped
// through the colour map into the work area's row buffer, to the row sink at once; after
// each row it polls the keyboard so that Esc or Ctrl-C can stop a long picture.
#pragma once

#include <cstdint>

#include "decode/context.h"

namespace lumi::decode {

enum class LzwResult : uint16_t {
  Done = 0,          // the end code was reached, or Esc or Ctrl-C stopped the decoding
  BadCodeSize = 2,   // the minimum code size byte is below 2 or above 9
  DataEnded = 3,     // the file ended, or a read failed, inside the image data
  PastLastPass = 4,  // a row was finished after the last pass of an interlaced image
  PastLastRow = 5,   // a row was finished after the last row of a plain image
  BrokenChain = 6,   // corrupt codes made a string longer than the pixel stack
};

// Decodes one image. The reader's next byte must be the minimum code size and RowOutput
// must be prepared; the reader's counters are written back so that its position is the
// first byte not taken: after the end code, the byte behind the image's data terminator.
LzwResult decodeImage(const DecodeContext& s, RowSink& rows);

}  // namespace lumi::decode
