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
#include "decode/sounds.h"
#include "slides/show.h"
#include "video/colour_setup.h"

namespace lumi::decode {

namespace {

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint8_t readByte(slides::SlideShow& s) {
  uint8_t b = 0;
  readBytes(s, &b, 1);
  return b;
}

void setPosition(slides::SlideShow& s, uint16_t position) {
  poke16(s.pc.bus(), s.show.readBlock.linear() + hdr::kPosition, position);
}

}  // namespace

uint8_t sizeClass(int16_t width, int16_t height) {
  if (width <= 320) return 0;
  if (height <= 200) return 1;
  if (height <= 350) return 2;
  return 3;
}

void rewindToHeader(slides::SlideShow& s) {
  setPosition(s, 0);
  uint8_t signature[6];
  readBytes(s, signature, sizeof signature);
  if (signature[0] == 'G' && signature[1] == 'I' && signature[2] == 'F') return;
  const uint16_t handle = peek16(s.pc.bus(), s.show.readBlock.linear() + hdr::kHandle);
  const pc::DosResult<uint32_t> sought = s.pc.dos().seek(handle, 0, pc::SeekFrom::Start);
  if (!sought.ok()) s.pc.runtimeError(pc::code(sought.error));
  readFirstBlock(s);
}

void readScreenHeader(slides::SlideShow& s) {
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

void readBlocks(slides::SlideShow& s, const video::WriterOps* writers) {
  pc::Bus& bus = s.pc.bus();
  const uint32_t block = s.show.readBlock.linear();
  *bus.ram(block + hdr::kStopRequested) = 0;
  s.decode.firstImageDone = false;
  s.decode.decodeResult = 0;
  do {
    s.decode.blockType = readByte(s);
    switch (s.decode.blockType) {
      case 0x00:  // a data terminator that the decoder left unread
      case kTrailer:
        break;
      case kExtensionBlock:
        skipExtension(s);
        break;
      case kImageBlock:
        readImage(s, writers);
        break;
      default:
        s.decode.decodeResult = kBadBlockType;
        s.decode.blockType = kTrailer;
        slides::WarnSound(s);
        break;
    }
    if (*bus.ram(block + hdr::kStopRequested) != 0) s.decode.blockType = kTrailer;
  } while (s.decode.blockType != kTrailer);
  if (s.decode.decodeResult == 0) slides::NoticeSound(s);
}

void skipExtension(slides::SlideShow& s) {
  readByte(s);  // label
  // The sub-blocks land at the start of the picture store, where nothing reads them.
  uint8_t scratch[255];
  const bool storeFits = uint32_t{s.show.pictureRows} * 640 >= sizeof scratch;
  uint8_t* sink = storeFits ? s.pc.bus().ram(s.show.pictureBuffer.linear()) : scratch;
  const uint32_t validAt = s.show.readBlock.linear() + hdr::kValidCount;
  for (uint8_t length = readByte(s); length != 0; length = readByte(s)) {
    // Past the end of the file every length reads as 0x1A; an extension cut off by the
    // end would be skipped for ever, so it ends there and the loop sees the 0x1A.
    if (peek16(s.pc.bus(), validAt) == 0) break;
    readBytes(s, sink, length);
  }
}

void readImage(slides::SlideShow& s, const video::WriterOps* writers) {
  GifValues& g = s.decode.gif;
  pc::Bus& bus = s.pc.bus();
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

  RowOutput out = loadRowOutput(bus, s.show.rowOutput);
  const auto& start = g.interlaced ? kInterlacedStart : kPlainStart;
  const auto& step = g.interlaced ? kInterlacedStep : kPlainStep;
  std::copy(start.begin(), start.end(), out.passStart);
  std::copy(step.begin(), step.end(), out.passStep);
  out.rightEdge = static_cast<uint16_t>(g.imageLeft + g.imageWidth);
  out.leftEdge = g.imageLeft;
  out.topEdge = g.imageTop;
  out.bottomEdge = static_cast<uint16_t>(g.imageTop + g.imageHeight);
  out.row = g.imageTop;
  out.column = g.imageLeft;
  out.pass = 0;
  storeRowOutput(bus, s.show.rowOutput, out);

  const uint32_t widestAt = s.show.readBlock.linear() + hdr::kWidestRight;
  // A signed edge against an unsigned width: an edge of 32768 or more never counts. The
  // decoder keeps the first kRowBufferSize pixels of a row, so the edge that counts is
  // that of what it keeps: panning never goes on into columns nothing was drawn in.
  if (int32_t{static_cast<int16_t>(out.rightEdge)} > int32_t{peek16(bus, widestAt)}) {
    poke16(bus, widestAt, static_cast<uint16_t>(out.leftEdge + std::min<uint32_t>(g.imageWidth, kRowBufferSize)));
  }

  video::colourSetup(s);
  const video::WriterOps ops = writers ? *writers : video::writerFor(out.writerKind);
  s.decode.decodeResult = static_cast<uint16_t>(decodeImage(s, ops));
  if (s.decode.decodeResult != 0) {
    slides::WarnSound(s);
    s.decode.blockType = kTrailer;
  }
}

}  // namespace lumi::decode
