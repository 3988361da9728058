// The M command for a GIF: see show.h. The picture is decoded afresh from its file at
// every M command, so one picture can be shown in several modes in one show.
#include "video/show.h"

#include <algorithm>
#include <cstring>

#include "decode/gif_parser.h"
#include "decode/read_block.h"
#include "decode/sounds.h"
#include "slides/show.h"
#include "textscreen/keyboard.h"
#include "video/driver.h"
#include "video/mode_select.h"
#include "video/mode_set.h"
#include "video/pan.h"
#include "video/picture_store.h"

namespace lumi::video {

namespace {

// The reader's position of the first block behind the screen header, kept between the
// two halves of the M command.
uint16_t readerPosition(slides::SlideShow& s) {
  return decode::peek16(s.pc.bus(), s.show.readBlock.linear() + decode::hdr::kPosition);
}

// The flags that follow from the letter alone.
void letterFlags(slides::SlideShow& s, DisplaySetup& d) {
  const char l = d.modeLetter;
  d.doubleWidth = d.doubleHeight = l == 'Z';
  d.threshold = static_cast<uint8_t>(l - 64);
  d.monoFamily = l >= 'A' && l <= 'P';
  d.planarFamily = l == '5' || l == '6' || l == '7' || l == '9' || l == 'P' || l == 'Z';
  d.paletteFileAllowed = (l == '7' || l == '9' || l == 'Z') && s.show.adapterClass == 3;
  d.dacDriver = false;
}

// A planar mode whose own screen does not fit a plane (the 350- and 480-line modes on
// an EGA with less than 256 KB, which the adapter class was forced to allow) would show
// the same memory twice: the machine cannot show it, and the letter is refused.
bool planarScreenFits(slides::SlideShow& s, const ModeChoice& c) {
  using enum WriterKind;
  if (c.writerKind != Planar16 && c.writerKind != Planar16Double && c.writerKind != Planar16Dither) return true;
  const ScreenSize screen = screenSizeFor(modeIdFor(c.biosMode, s.show.mode480));
  return uint32_t{screen.width} / 8 * screen.height <= planeBytes(s);
}

}  // namespace

std::optional<AcceptedLetter> acceptLetter(slides::SlideShow& s, char letter) {
  const char l = translateLetter(letter, s.show.letterScheme);
  const decode::GifValues& g = s.decode.gif;
  if (l == 'Z' && g.sizeClass != 0) return std::nullopt;
  const auto choice = chooseMode(l, s.show.adapterClass, g.sizeClass, g.globalColours, s.show.mode480);
  if (!s.show.allowedModes.test(static_cast<unsigned char>(l)) || !choice || !planarScreenFits(s, *choice)) {
    return std::nullopt;
  }
  return AcceptedLetter{l, *choice};
}

void showGif(slides::SlideShow& s, char letter) {
  slides::ShowState& show = s.show;
  decode::rewindToHeader(s);
  decode::readScreenHeader(s);
  const uint16_t firstBlock = readerPosition(s);
  const auto accepted = acceptLetter(s, letter);
  if (!accepted) {
    slides::WarnSound(s);
    return;
  }
  DisplaySetup& d = s.video.display;
  d.modeLetter = accepted->letter;
  d.biosMode = accepted->choice.biosMode;
  d.writerKind = accepted->choice.writerKind;
  show.modeSet.driverMode = accepted->choice.driverMode;
  show.graphicsActive = false;
  decode::poke16(s.pc.bus(), show.readBlock.linear() + decode::hdr::kPosition, firstBlock);
  setupDisplay(s);
  if (s.pc.bus().read8(show.readBlock.linear() + decode::hdr::kStopRequested) != 0) {
    textscreen::PushKeys(s.ts, "Quit");
  }
}

void setupDisplay(slides::SlideShow& s) {
  slides::ShowState& show = s.show;
  DisplaySetup& d = s.video.display;
  pc::Bus& bus = s.pc.bus();
  const decode::GifValues& g = s.decode.gif;
  const uint16_t firstBlock = readerPosition(s);

  letterFlags(s, d);
  const auto choice = chooseMode(d.modeLetter, show.adapterClass, g.sizeClass, g.globalColours, show.mode480);
  if (choice && choice->doubled) d.doubleWidth = d.doubleHeight = true;
  d.modeId = modeIdFor(d.biosMode, show.mode480);
  if (!show.graphicsActive) enterGraphics(s, static_cast<uint8_t>(d.biosMode));

  ScreenSize screen = screenSizeFor(d.modeId);
  if (d.modeId == kDriverModeId) {
    const pc::DriverModeInfo e = driverModeEntry(s, show.modeSet.driverMode);
    screen = {e.width, e.height};
    d.dacDriver = (show.adapterClass == 4 || show.adapterClass == 5) && (e.flags & pc::kDriverFlagDac) != 0;
  }
  const auto logicalWidth = static_cast<uint16_t>(g.logicalScreenWidth);
  decode::RowOutput out = decode::loadRowOutput(bus, show.rowOutput);
  out.writerKind = static_cast<uint16_t>(d.writerKind);
  out.bufferRows = setupPictureBuffer(s, logicalWidth, kStoredBits[static_cast<size_t>(d.writerKind)]);
  out.screenWidth = screen.width;
  out.screenHeight = screen.height;
  out.planeStride = 0;

  PanState& p = s.video.pan;
  if (d.planarFamily) {
    if (show.panBypass) {
      p.virtualStride = d.modeId == 13 ? 40 : 80;
      p.crtcPort = bus.bda16(pc::bda::kCrtcPort);
      out.planeStride = p.virtualStride;
    } else {
      const uint32_t v = std::max<uint32_t>(d.doubleWidth ? 2u * logicalWidth : logicalWidth, screen.width);
      setupVirtualScreen(s, v, screen.height);
      out.screenWidth = p.virtualWidth;
      out.screenHeight = p.virtualHeight;
      out.planeStride = p.virtualStride;
    }
  }
  if (d.doubleWidth) {
    out.screenWidth = static_cast<uint16_t>(out.screenWidth >> 1);
    screen.width = static_cast<uint16_t>(screen.width >> 1);
  }
  if (d.doubleHeight) {
    out.screenHeight = static_cast<uint16_t>(out.screenHeight >> 1);
    screen.height = static_cast<uint16_t>(screen.height >> 1);
  }
  d.visibleWidth = screen.width;
  d.visibleHeight = screen.height;
  if (d.planarFamily && !show.panBypass) out.bufferRows = out.screenHeight;
  d.canPan = static_cast<int16_t>(out.bufferRows) >= static_cast<int32_t>(d.visibleHeight);
  decode::storeRowOutput(bus, show.rowOutput, out);

  decode::rewindToHeader(s);
  decode::ReadHeader h = decode::loadHeader(bus, show.readBlock);
  h.position = firstBlock;
  h.highestRow = 0;
  h.widestRight = 0;
  decode::storeHeader(bus, show.readBlock, h);
  p.panX = 0;
  p.panY = 0;
  std::memset(bus.ram(show.pictureBuffer.linear()), 0, uint32_t{show.pictureRows} * 640);

  decode::readBlocks(s);

  h = decode::loadHeader(bus, show.readBlock);
  if (logicalWidth < h.widestRight) {
    h.widestRight = logicalWidth;
    decode::storeHeader(bus, show.readBlock, h);
  }
  computePanLimits(s);
}

}  // namespace lumi::video
