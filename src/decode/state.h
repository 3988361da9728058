// State of the picture decoders that lives between commands: what detection found, the
// values the GIF parser read from the picture's header and from the current image, the
// parser's own state, and what the RLE and MacPaint pictures keep for their redisplay.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bus.h"

namespace lumi::decode {

// Values of ImageKind: what detection found in the open picture file.
enum class ImageKind : uint8_t { None = 0, Gif = 1, Rle = 2, MacPaint = 3 };

// Where the start-up's memory plan put the decoders' records: the read block (the
// ReadBuffer with the LZW work area and RowOutput behind it) and the picture-row store.
// Fixed once the plan is made.
struct PictureMemory {
  pc::FarPtr readBlock;      // the ReadBuffer (header, data, LZW work area)
  pc::FarPtr rowOutput;      // RowOutput inside the LZW work area
  pc::FarPtr pictureBuffer;  // start of the picture-row store
  uint16_t pictureRows = 0;  // 640-byte rows in the store

  uint32_t storeBytes() const { return uint32_t{pictureRows} * 640; }
};

// Geometry of the picture store that the writers were set up with.
struct StoreGeometry {
  uint16_t rowParas = 40;   // store row length in 16-byte units
  uint16_t rowPitch = 640;  // bytes from one store row to the next
  uint16_t halfPitch = 320; // offset of the lower screen row in a doubled store row
};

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

// What the last RLE picture left: its type, its rows and the copy geometry. The
// geometry stays from the previous picture when a type is neither "H" nor "M".
struct RleState {
  uint8_t rleType = ' ';   // letter after ESC "G"; a space when none was found
  uint16_t rleRows = 0;    // complete 64-byte rows decoded
  uint16_t rleLeft = 0;    // byte offset of the picture's left edge in a screen line
  uint16_t rleGap = 0;     // bytes skipped after the picture's part of a CGA line
  uint16_t rlePairs = 0;   // two-line groups to copy
  uint16_t rleWords = 0;   // 16-bit words per screen line
};

// Registers 0..15 and the border for the half-size MacPaint view; 1..5 take the palette.
inline constexpr std::array<uint8_t, 17> kPaintPaletteBlockStart{
    0x00, 0, 0, 0, 0, 0, 0x06, 0x07, 0x38, 0x39, 0x3A, 0x3A, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// What the last MacPaint picture left for its views and for scrolling.
struct PaintState {
  uint16_t paintRows = 0;      // rows decoded, at most 720 once shown
  uint8_t paintView = 0;       // 1 CGA, 2 EGA/VGA, 3 Hercules, 4 MCGA, 5 half size; 0 none
  int16_t paintTop = 0;        // picture row on the first screen line
  int16_t paintMaxTop = 0;     // largest paintTop; negative when the picture is short
  int16_t paintStep = 2;       // rows per scroll step
  uint8_t paintPalette = 6;    // half-size palette, 0..9 for "A".."J"
  std::array<uint8_t, 17> paintPaletteBlock = kPaintPaletteBlockStart;  // BIOS palette block
};

struct DecodeState {
  PictureMemory mem;               // the read block and the picture store
  uint16_t paintDataOffset = 512;  // MacPaint data start in the first block: 512 or 640
  GifValues gif;                   // the GIF being shown
  uint8_t blockType = 0;           // last GIF block introducer read
  uint16_t decodeResult = 0;       // 0 no error, 1 bad block type, else the decoder's result
  bool firstImageDone = false;     // the colour set-up has seen an image of this picture
  StoreGeometry store;             // picture-store geometry the writers were set up with
  RleState rle;                    // the last RLE picture
  PaintState paint;                // the last MacPaint picture
};

}  // namespace lumi::decode
