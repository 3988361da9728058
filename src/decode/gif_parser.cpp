// The GIF stream parser. It reads the file's structure through the reader and never
// interprets an extension; the version after "GIF" is not checked (detection required
// "GIF" already). Every image is decoded at its own place into the same picture store
// and screen, with its own colour table. The loop stops at the trailer, at a block type
// it does not know (which includes the 0x1A the reader gives past the end of the file),
// at a decoder failure, and after a stop by key. One deliberate difference from a
// literal reading: an extension that the end of the file cuts off is not skipped for
// ever (its missing length bytes all read as 0x1A, never as the terminating 0).
#include "decode/gif_parser.h"

#include <algorithm>

#include "decode/lzw.h"
#include "decode/read_block.h"
#include "decode/reader.h"
#include "decode/context.h"

namespace lumi::decode {

namespace {

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint8_t readByte(const DecodeContext& s) {
  uint8_t b = 0;
  readBytes(s, &b, 1);
  return b;
}

void setPosition(const DecodeContext& s, uint16_t position) {
  ReadBufferView(s.pc.bus(), s.decode.mem).setPosition(position);
}

}  // namespace

uint8_t sizeClass(int16_t width, int16_t height) {
  if (width <= 320) return 0;
  if (height <= 200) return 1;
  if (height <= 350) return 2;
  return 3;
}

void rewindToHeader(const DecodeContext& s) {
  setPosition(s, 0);
  uint8_t signature[6];
  readBytes(s, signature, sizeof signature);
  if (signature[0] == 'G' && signature[1] == 'I' && signature[2] == 'F') return;
  const uint16_t handle = ReadBufferView(s.pc.bus(), s.decode.mem).handle();
  const pc::DosResult<uint32_t> sought = s.pc.dos().seek(handle, 0, pc::SeekFrom::Start);
  if (!sought.ok()) s.pc.runtimeError(pc::code(sought.error));
  readFirstBlock(s);
}

void readScreenHeader(const DecodeContext& s) {
  GifValues& g = s.decode.gif;
  setPosition(s, 0);
  uint8_t head[13];  // signature, version, logical screen descriptor
  readBytes(s, head, sizeof head);
  g.logicalScreenWidth = static_cast<int16_t>(word(head + 6));
  g.logicalScreenHeight = static_cast<int16_t>(word(head + 8));
  const uint8_t packed = head[10];
  g.globalTableFlag = packed >> 7;
  g.bitsPerPixel = static_cast<uint8_t>((packed & 7) + 1);
  g.globalColours = static_cast<uint16_t>(1u << g.bitsPerPixel);
  g.backgroundIndex = head[11];
  g.sizeClass = sizeClass(g.logicalScreenWidth, g.logicalScreenHeight);
  if (g.globalTableFlag) readBytes(s, g.globalTable.data(), static_cast<uint16_t>(g.globalColours * 3));
}

void readBlocks(const DecodeContext& s, RowSink& rows) {
  const ReadBufferView header(s.pc.bus(), s.decode.mem);
  const StopFlagView stop(s.pc.bus(), s.decode.mem);
  stop.set(false);
  header.setHighestRow(0);
  header.setWidestRight(0);
  s.decode.firstImageDone = false;
  s.decode.decodeResult = 0;
  do {
    s.decode.blockType = readByte(s);
    switch (s.decode.blockType) {
      case 0x00:  // zero bytes between blocks, as some writers leave them
      case kTrailer:
        break;
      case kExtensionBlock:
        skipExtension(s);
        break;
      case kImageBlock:
        readImage(s, rows);
        break;
      default:
        s.decode.decodeResult = kBadBlockType;
        s.decode.blockType = kTrailer;
        s.events.failed();
        break;
    }
    if (stop.requested()) s.decode.blockType = kTrailer;
  } while (s.decode.blockType != kTrailer);
  if (s.decode.decodeResult == 0) s.events.finished();
}

void skipExtension(const DecodeContext& s) {
  readByte(s);  // label
  // The sub-blocks go to a scratch area of their own: the picture store's first row is
  // part of the picture, which the writers and every pan redraw show.
  uint8_t scratch[255];
  const ReadBufferView header(s.pc.bus(), s.decode.mem);
  for (uint8_t length = readByte(s); length != 0; length = readByte(s)) {
    // Past the end of the file every length reads as 0x1A; an extension cut off by the
    // end would be skipped for ever, so it ends there and the loop sees the 0x1A.
    if (header.validCount() == 0) break;
    readBytes(s, scratch, length);
  }
}

void readImage(const DecodeContext& s, RowSink& rows) {
  GifValues& g = s.decode.gif;
  uint8_t desc[9];
  readBytes(s, desc, sizeof desc);
  g.imageLeft = word(desc);
  g.imageTop = word(desc + 2);
  g.imageWidth = word(desc + 4);
  g.imageHeight = word(desc + 6);
  g.localTableFlag = desc[8] >> 7;
  g.interlaced = (desc[8] >> 6) & 1;
  g.localBits = static_cast<uint8_t>((desc[8] & 7) + 1);
  if (g.localTableFlag) {
    g.currentColours = static_cast<uint16_t>(1u << g.localBits);
    readBytes(s, g.currentTable.data(), static_cast<uint16_t>(g.currentColours * 3));
  }

  const RowOutputView out(s.pc.bus(), s.decode.mem);
  out.setPasses(g.interlaced ? kInterlacedStart : kPlainStart, g.interlaced ? kInterlacedStep : kPlainStep);
  const auto rightEdge = static_cast<uint16_t>(g.imageLeft + g.imageWidth);
  out.setRightEdge(rightEdge);
  out.setLeftEdge(g.imageLeft);
  out.setTopEdge(g.imageTop);
  out.setBottomEdge(static_cast<uint16_t>(g.imageTop + g.imageHeight));
  out.setRow(g.imageTop);
  out.setColumn(g.imageLeft);
  out.setPass(0);

  const ReadBufferView header(s.pc.bus(), s.decode.mem);
  // A signed edge against an unsigned width: an edge of 32768 or more never counts. The
  // decoder keeps the first kRowBufferSize pixels of a row, so the edge that counts is
  // that of what it keeps: panning never goes on into columns nothing was drawn in.
  if (int32_t{static_cast<int16_t>(rightEdge)} > int32_t{header.widestRight()}) {
    header.setWidestRight(static_cast<uint16_t>(g.imageLeft + std::min<uint32_t>(g.imageWidth, kRowBufferSize)));
  }

  s.events.imageBegins();
  s.decode.decodeResult = static_cast<uint16_t>(decodeImage(s, rows));
  if (s.decode.decodeResult != 0) {
    s.events.failed();
    s.decode.blockType = kTrailer;
  }
}

}  // namespace lumi::decode
