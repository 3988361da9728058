// State of the picture decoders that lives between commands: what detection found, the
// values the GIF parser read from the picture's header and from the current image, and
// the parser's own state.
#pragma once

#include <array>
#include <cstdint>

#include "video/writers.h"

namespace lumi::decode {

// Values of the GIF header, the logical screen descriptor and the current image.
struct GifValues {
  int16_t logicalScreenWidth = 0;            // logical screen width from the file
  int16_t logicalScreenHeight = 0;           // logical screen height from the file
  uint8_t globalTableFlag = 0;               // 1 when a global colour table follows
  uint8_t bitsPerPixel = 1;                  // 1..8, from the packed byte
  uint16_t globalColours = 2;                // entries in the global table, 2..256
  uint8_t backgroundIndex = 0;               // background colour index
  uint8_t sizeClass = 0;                     // 0..3: screen size class for mode selection
  std::array<uint8_t, 768> globalTable{};    // global colour table, RGB triples
  uint16_t imageLeft = 0;                    // image descriptor: position and size
  uint16_t imageTop = 0;
  uint16_t imageWidth = 0;
  uint16_t imageHeight = 0;
  uint8_t localTableFlag = 0;                // 1 when the image has its own table
  uint8_t interlaced = 0;                    // 1 when the rows come in four passes
  uint8_t localBits = 1;                     // 1..8, from the descriptor's packed byte
  uint16_t currentColours = 0;               // entries in the table the image uses
  std::array<uint8_t, 768> currentTable{};   // the table the image uses, RGB triples
};

struct DecodeState {
  uint16_t paintDataOffset = 512;  // MacPaint data start in the first block: 512 or 640
  GifValues gif;                   // the GIF being shown
  uint8_t blockType = 0;           // last GIF block introducer read
  uint16_t decodeResult = 0;       // 0 no error, 1 bad block type, else the decoder's result
  bool firstImageDone = false;     // the colour set-up has seen an image of this picture
  video::StoreGeometry store;      // picture-store geometry the writers were set up with
};

}  // namespace lumi::decode
