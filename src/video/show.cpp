// The display side of the M command for a GIF: see show.h. The picture is decoded afresh
// from its file at every M command, so one picture can be shown in several modes in one
// show.
#include "video/show.h"

#include <algorithm>
#include <cstring>

#include "decode/read_block.h"
#include "video/colour_setup.h"
#include "video/driver.h"
#include "video/mode_set.h"
#include "video/pan.h"
#include "video/picture_store.h"
#include "video/writers.h"

namespace lumi::video {

namespace {

// The flags that follow from the letter alone.
void letterFlags(const VideoContext& s, DisplaySetup& d) {
  const char l = d.modeLetter;
  d.doubleWidth = d.doubleHeight = l == 'Z';
  // For "A" to "P" this gives 1 to 16; the letters are consecutive, so "C" (67) gives 3.
  d.threshold = static_cast<uint8_t>(l - 64);
  d.monoFamily = l >= 'A' && l <= 'P';
  d.planarFamily = l == '5' || l == '6' || l == '7' || l == '9' || l == 'P' || l == 'Z';
  d.paletteFileAllowed = (l == '7' || l == '9' || l == 'Z') && s.opts.adapterClass == AdapterClass::Ega;
  d.dacDriver = false;
}

// A planar mode whose own screen does not fit a plane (the 350- and 480-line modes on
// an EGA with less than 256 KB, which the adapter class was forced to allow) would show
// the same memory twice: the machine cannot show it, and the letter is refused.
bool planarScreenFits(const VideoContext& s, const ModeChoice& c) {
  using enum WriterKind;
  // Writer kinds outside the three planar ones pass here, because the size test below counts bytes
  // of one plane.
  if (c.writerKind != Planar16 && c.writerKind != Planar16Double && c.writerKind != Planar16Dither) return true;
  const ScreenSize screen = screenSizeFor(modeIdFor(c.biosMode, s.opts.mode480));
  // One bit per pixel in each plane: a 640x350 screen takes 80 * 350 = 28000 bytes of it.
  return uint32_t{screen.width} / 8 * screen.height <= planeBytes(s);
}

}  // namespace

std::optional<AcceptedLetter> acceptLetter(const VideoContext& s, char letter) {
  const OutputOptions& opts = s.opts;
  const decode::GifValues& g = s.decode.gif;
  const char l = translateLetter(letter, opts.letterScheme);
  // This tests the translated letter, so an older numbering that maps to "Z" meets the same limit.
  if (l == 'Z' && g.sizeClass != 0) return std::nullopt;
  const auto choice = chooseMode(l, opts.adapterClass, g.sizeClass, g.globalColours, opts.mode480);
  // The cast keeps a char with its top bit set from becoming a huge index. The test of choice must
  // stay ahead of planarScreenFits, which is handed the dereferenced value.
  if (!opts.allowedModes.test(static_cast<unsigned char>(l)) || !choice || !planarScreenFits(s, *choice)) {
    return std::nullopt;
  }
  return AcceptedLetter{l, *choice};
}

DisplayPlan planDisplay(const VideoContext& s, const AcceptedLetter& accepted) {
  const OutputOptions& opts = s.opts;
  const decode::GifValues& g = s.decode.gif;
  const ModeChoice& choice = accepted.choice;
  DisplayPlan plan;
  DisplaySetup& d = plan.display;
  d.modeLetter = accepted.letter;
  d.biosMode = choice.biosMode;
  d.writerKind = choice.writerKind;
  plan.driverMode = choice.driverMode;
  letterFlags(s, d);
  // Doubling is only ever switched on here, so what letterFlags set for "Z" stands even when the
  // choice is not marked as doubled.
  if (choice.doubled) d.doubleWidth = d.doubleHeight = true;
  d.modeId = modeIdFor(d.biosMode, opts.mode480);
  plan.screen = screenSizeFor(d.modeId);
  if (d.modeId == kDriverModeId) {
    // A driver mode takes its size from the driver's own entry, which replaces the one just looked
    // up by mode id.
    const pc::DriverModeInfo e = driverModeEntry(s, plan.driverMode);
    plan.screen = {e.width, e.height};
    d.dacDriver = (opts.adapterClass == AdapterClass::Mcga || opts.adapterClass == AdapterClass::Vga) &&
                  (e.flags & pc::kDriverFlagDac) != 0;
  }
  // Visible sizes count picture pixels: a doubled 640x480 screen shows 320x240 of them.
  d.visibleWidth = d.doubleWidth ? static_cast<uint16_t>(plan.screen.width >> 1) : plan.screen.width;
  d.visibleHeight = d.doubleHeight ? static_cast<uint16_t>(plan.screen.height >> 1) : plan.screen.height;
  // The flags in d, dacDriver among them, must be final before this call, which receives the whole
  // set-up.
  d.colourPath = colourPathFor(d, opts.adapterClass);
  const auto logicalWidth = static_cast<uint16_t>(g.logicalScreenWidth);
  plan.storeRows = storeGeometry(s.decode.mem, logicalWidth,
                                 kWriterTable[static_cast<size_t>(d.writerKind)].storedBits, plan.store);
  return plan;
}

void enterDisplay(const VideoContext& s, const DisplayPlan& plan) {
  const DisplaySetup& d = plan.display;
  pc::Bus& bus = s.pc.bus();
  s.video.display = d;
  s.video.modeSet.driverMode = plan.driverMode;
  enterGraphics(s, static_cast<uint8_t>(d.biosMode));

  const decode::RowOutputView out(bus, s.decode.mem);
  s.decode.store = plan.store;
  out.setWriterKind(static_cast<uint16_t>(d.writerKind));
  out.setBufferRows(plan.storeRows);
  uint16_t width = plan.screen.width;
  uint16_t height = plan.screen.height;
  uint16_t stride = 0;
  PanState& p = s.video.pan;
  if (d.planarFamily) {
    if (s.opts.panBypass) {
      // Without a virtual screen a row is exactly as long as the screen's: 320 / 8 = 40 bytes, or
      // 640 / 8 = 80.
      p.virtualStride = d.modeId == mode::kEga320 ? 40 : 80;
      p.crtcPort = bus.bda16(pc::bda::kCrtcPort);
      stride = p.virtualStride;
    } else {
      const auto logicalWidth = static_cast<uint16_t>(s.decode.gif.logicalScreenWidth);
      // The virtual screen is measured in screen pixels and is at least as wide as the real one:
      // on a 640-pixel screen a doubled picture 400 wide asks for 800, one 200 wide for 640.
      const uint32_t v = std::max<uint32_t>(d.doubleWidth ? 2u * logicalWidth : logicalWidth, width);
      setupVirtualScreen(s, v, height);
      width = p.virtualWidth;
      height = p.virtualHeight;
      stride = p.virtualStride;
    }
  }
  // RowOutput works in picture pixels, so a doubled width of 800 becomes 400. The stride stays in
  // bytes of real plane memory and is not halved.
  if (d.doubleWidth) width = static_cast<uint16_t>(width >> 1);
  if (d.doubleHeight) height = static_cast<uint16_t>(height >> 1);
  out.setScreenWidth(width);
  out.setScreenHeight(height);
  out.setPlaneStride(stride);
  // Planar writers keep nothing in the picture store, so the rows held are those of the virtual
  // screen, already halved when doubled. This replaces the store's row count set above.
  if (d.planarFamily && !s.opts.panBypass) out.setBufferRows(height);
  // Compares the row count finally chosen above, so this has to follow both setBufferRows calls.
  // It goes into the live display state, since the plan is const.
  s.video.display.canPan = static_cast<int16_t>(out.bufferRows()) >= static_cast<int32_t>(d.visibleHeight);

  p.panX = 0;
  p.panY = 0;
  // Several show halves copy whole store rows to the screen, so leftovers of the previous picture
  // would appear wherever the new one stores no pixels.
  std::memset(bus.ram(s.decode.mem.pictureBuffer.linear()), 0, s.decode.mem.storeBytes());
}

void finishDisplay(const VideoContext& s) {
  const decode::ReadBufferView h(s.pc.bus(), s.decode.mem);
  const auto logicalWidth = static_cast<uint16_t>(s.decode.gif.logicalScreenWidth);
  // Images may reach past the logical screen, but the stores are sized for its width. With a
  // logical width of 320, an edge at 350 becomes 320 and one at 300 stays.
  if (logicalWidth < h.widestRight()) h.setWidestRight(logicalWidth);
  computePanLimits(s);
}

}  // namespace lumi::video
