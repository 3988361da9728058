// Panning: see pan.h. Store-based kinds redraw the screen from the picture store at
// every step (source rows are skipped once they leave the store, and copies stay within
// the store row); planar kinds only move the display start.
#include "video/pan.h"

#include <algorithm>

#include "decode/read_block.h"
#include "textscreen/keyboard.h"
#include "video/display_setup.h"
#include "video/driver.h"
#include "video/screen_rows.h"

namespace lumi::video {

namespace {

constexpr uint16_t kAttrPort = 0x3C0;
constexpr uint8_t kAttrPelPanning = 0x33;  // register 0x13 with the display kept on
constexpr uint8_t kRetraceBit = 0x08;
// A status port that never changes (no card behind it) must not hang the show.
constexpr uint32_t kRetraceWaitLimit = 1'000'000;

int16_t clampToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, 32767)); }

decode::RowOutputView rowOutput(const VideoContext& s) { return decode::RowOutputView(s.pc.bus(), s.decode.mem); }

// Where a window row's bytes start in the store: row panY + r, byte panX >> shift;
// nothing when the row lies outside the store.
struct StoreSource {
  bool ok = false;      // the row is in the store
  uint32_t linear = 0;  // first byte
  uint16_t left = 0;    // bytes from there to the end of the store row
};

StoreSource storeSource(const VideoContext& s, uint16_t r, int shift) {
  const PanState& p = s.video.pan;
  const decode::StoreGeometry& g = s.decode.store;
  const int32_t row = int32_t{p.panY} + r;
  const auto start = static_cast<uint32_t>(std::max<int32_t>(p.panX, 0) >> shift);
  const uint16_t bufferRows = rowOutput(s).bufferRows();
  if (row < 0 || row >= bufferRows || start >= g.rowPitch) return {};
  return {true, s.decode.mem.pictureBuffer.linear() + static_cast<uint32_t>(row) * g.rowPitch + start,
          static_cast<uint16_t>(g.rowPitch - start)};
}

void redrawRows(const VideoContext& s, const RowLayout& l, int shift) {
  pc::Bus& bus = s.pc.bus();
  const uint16_t bytes = std::min(l.rowBytes, s.decode.store.rowPitch);
  for (uint16_t r = 0; r < l.rows; ++r) {
    const StoreSource src = storeSource(s, r, shift);
    if (src.ok) bus.writeBlock(l.rowAt(r), bus.ram(src.linear), std::min(bytes, src.left));
  }
}

// Doubled kinds: each store row is two screen rows, upper then lower half.
void redrawRowPairs(const VideoContext& s, const RowLayout& l) {
  pc::Bus& bus = s.pc.bus();
  const uint16_t half = s.decode.store.halfPitch;
  const uint16_t bytes = std::min(l.rowBytes, half);
  for (uint16_t r = 0; r < l.rows / 2; ++r) {
    const StoreSource src = storeSource(s, r, 2);
    if (!src.ok || src.left <= half) continue;
    const uint16_t n = std::min<uint16_t>(bytes, static_cast<uint16_t>(src.left - half));
    bus.writeBlock(l.rowAt(static_cast<uint16_t>(2 * r)), bus.ram(src.linear), n);
    bus.writeBlock(l.rowAt(static_cast<uint16_t>(2 * r + 1)), bus.ram(src.linear + half), n);
  }
}

// Waits until the retrace bit of the status port reads `set`.
void waitRetrace(pc::Bus& bus, uint16_t status, bool set) {
  for (uint32_t i = 0; i < kRetraceWaitLimit; ++i) {
    if (((bus.in8(status) & kRetraceBit) != 0) == set) return;
  }
}

bool step(int16_t& pos, int16_t by, int16_t max, bool forward, bool& atEdge) {
  const bool wasAtEdge = forward ? pos == max : pos == 0;
  const int32_t next = forward ? std::min<int32_t>(int32_t{pos} + by, max)
                               : std::max<int32_t>(int32_t{pos} - by, 0);
  pos = static_cast<int16_t>(next);
  atEdge = forward ? pos == max : pos == 0;
  return !wasAtEdge;
}

}  // namespace

void redrawDots(const VideoContext& s, uint16_t height, uint16_t width) {
  pc::VideoBios& bios = s.pc.video();
  for (uint16_t r = 0; r < height; ++r) {
    const StoreSource src = storeSource(s, r, 0);
    if (!src.ok) continue;
    const uint8_t* row = s.pc.bus().ram(src.linear);
    const uint16_t n = std::min(width, src.left);
    for (uint16_t c = 0; c < n; ++c) bios.writeDot(0, c, r, row[c]);
  }
}

void redrawDriver(const VideoContext& s, uint16_t height, uint16_t width) {
  const uint16_t n = std::min(width, s.decode.store.rowPitch);
  for (uint16_t r = 0; r < height; ++r) {
    const StoreSource src = storeSource(s, r, 0);
    if (src.ok) driverPutRow(s, r, std::min(n, src.left), 0, pc::FarPtr::fromLinear(src.linear));
  }
}

void redrawHerc(const VideoContext& s, uint16_t, uint16_t) { redrawRows(s, kHercLayout, 3); }
void redrawHercPairs(const VideoContext& s, uint16_t, uint16_t) { redrawRowPairs(s, kHercLayout); }
void redrawCgaMono(const VideoContext& s, uint16_t, uint16_t) { redrawRows(s, kCgaLayout, 3); }
void redrawCga4(const VideoContext& s, uint16_t, uint16_t) { redrawRows(s, kCgaLayout, 2); }
void redrawCgaPairs(const VideoContext& s, uint16_t, uint16_t) { redrawRowPairs(s, kCgaLayout); }
void redrawPlanar(const VideoContext& s, uint16_t, uint16_t) { hardwarePan(s); }
void redrawLinear(const VideoContext& s, uint16_t, uint16_t) { redrawRows(s, kLinearLayout, 0); }
void redrawVgaMono(const VideoContext& s, uint16_t, uint16_t) { redrawRows(s, kVgaMonoLayout, 3); }
void redrawVgaMonoPairs(const VideoContext& s, uint16_t, uint16_t) { redrawRowPairs(s, kVgaMonoLayout); }

uint32_t planeBytes(const VideoContext& s) {
  switch (s.pc.video().egaInfo().bl) {
    case 0: return 0x4000;  // 64 KB
    case 1:
    case 2: return 0x8000;  // 128 KB; 192 KB is used as 128
    default: return 0x10000;
  }
}

void setupVirtualScreen(const VideoContext& s, uint32_t v, uint16_t shownRows) {
  PanState& p = s.video.pan;
  pc::Bus& bus = s.pc.bus();
  // A virtual screen so wide that the plane holds fewer rows than the mode shows would
  // put the start of video memory again below the picture. The width is capped so that
  // every shown row fits (1088 pixels for 480 rows, 1488 for 350, 2032 for 200 in 64 KB)
  // rather than switching wider pictures to redrawing from the store: panning stays a
  // move of the display start in every planar picture, and "PR" reaches the right edge
  // of what video memory holds.
  const uint32_t planeWords = planeBytes(s) / 2;
  const uint32_t fitting = std::clamp<uint32_t>(planeWords / std::max<uint16_t>(shownRows, 1), 1, kMaxVirtualWords);
  const uint32_t words = std::clamp<uint32_t>((v + 15) / 16, 1, fitting);
  p.virtualHeight = static_cast<uint16_t>(planeWords / words);
  p.virtualWidth = static_cast<uint16_t>(words * 16);
  p.crtcPort = bus.bda16(pc::bda::kCrtcPort);
  const auto b = static_cast<uint8_t>(p.virtualWidth / 8);
  bus.setBda8(pc::bda::kColumns, b);
  const uint8_t charHeight = std::max<uint8_t>(bus.bda8(pc::bda::kCharHeight), 1);
  const uint16_t rows = static_cast<uint16_t>(p.virtualHeight / charHeight);
  bus.setBda8(pc::bda::kRows, static_cast<uint8_t>(rows - 1));
  bus.setBda16(pc::bda::kPageSize, static_cast<uint16_t>(rows * b));
  bus.out8(p.crtcPort, 0x13);
  bus.out8(static_cast<uint16_t>(p.crtcPort + 1), static_cast<uint8_t>(b / 2));
  p.virtualStride = b;
}

void computePanLimits(const VideoContext& s) {
  const DisplaySetup& d = s.video.display;
  PanState& p = s.video.pan;
  const decode::ReadBufferView h(s.pc.bus(), s.decode.mem);
  int32_t highest = h.highestRow();
  int32_t widest = h.widestRight();
  if (d.planarFamily) {
    // Only what the writers could draw counts: the rows and columns of the screen they
    // were given (the virtual screen, or with the bypass the mode's own screen, so that
    // vertical panning never shows memory that holds no picture).
    const decode::RowOutputView o = rowOutput(s);
    highest = std::min<int32_t>(highest, int32_t{o.screenHeight()} - 1);
    widest = std::min<int32_t>(widest, o.screenWidth());
  }
  p.panMaxY = clampToInt16(highest - d.visibleHeight + 1);
  p.panMaxX = clampToInt16(widest - d.visibleWidth);
  if (d.planarFamily) {
    if (s.opts.panBypass) {
      p.panMaxX = 0;
    } else {
      if (d.doubleHeight) p.panMaxY = clampToInt16(2 * int32_t{p.panMaxY});
      if (d.doubleWidth) p.panMaxX = clampToInt16(2 * int32_t{p.panMaxX});
    }
  }
}

PanSteps panSteps(const VideoContext& s) {
  const DisplaySetup& d = s.video.display;
  int16_t v = 2;
  int16_t x = 2;
  switch (d.modeId) {
    case mode::kPcjr16: v = 50; x = 80; break;
    case mode::kPcjr4: v = 50; x = 160; break;
    case mode::kCga4: v = 2; x = 4; break;
    case mode::kCgaMono: v = 2; x = 8; break;
    case mode::kHercules: v = 4; x = 8; break;
    case mode::kVga256: v = 2; x = 4; break;
    case kDriverModeId: {
      const pc::DriverModeInfo e = driverModeEntry(s, s.video.modeSet.driverMode);
      v = e.panStepY;
      x = e.panStepX;
      break;
    }
    default: break;
  }
  if (d.doubleHeight) v = static_cast<int16_t>(v >> 1);
  if (d.doubleWidth) x = static_cast<int16_t>(x >> 1);
  // A step of 0 (a driver table that gives none) would never reach the edge.
  return {std::max<int16_t>(v, 1), std::max<int16_t>(x, 1)};
}

void pan(const VideoContext& s, uint8_t direction) {
  namespace key = textscreen::key;
  const DisplaySetup& d = s.video.display;
  PanState& p = s.video.pan;
  if (!d.canPan) return;
  if (direction != key::kUp && direction != key::kDown && direction != key::kLeft &&
      direction != key::kRight) {
    return;
  }
  const PanSteps st = panSteps(s);
  const decode::RowOutputView o = rowOutput(s);
  const uint16_t screenHeight = o.screenHeight();
  const uint16_t screenWidth = o.screenWidth();
  bool atEdge = false;
  for (;;) {
    bool moved = false;
    switch (direction) {
      case key::kUp: moved = step(p.panY, st.vertical, p.panMaxY, false, atEdge); break;
      case key::kDown: moved = step(p.panY, st.vertical, p.panMaxY, true, atEdge); break;
      case key::kLeft: moved = step(p.panX, st.horizontal, p.panMaxX, false, atEdge); break;
      default: moved = step(p.panX, st.horizontal, p.panMaxX, true, atEdge); break;
    }
    if (moved) redrawWindow(s, d.writerKind, screenHeight, screenWidth);
    if (atEdge) return;
    if (textscreen::PollKeys(s.ts)) break;
  }
  decode::StopFlagView(s.pc.bus(), s.decode.mem).set(true);
  textscreen::FlushKeys(s.ts);
}

void redrawWindow(const VideoContext& s, WriterKind kind, uint16_t height, uint16_t width) {
  const WriterOps ops = writerFor(static_cast<uint16_t>(kind));
  if (ops.redraw) ops.redraw(s, height, width);
}

void hardwarePan(const VideoContext& s) {
  const PanState& p = s.video.pan;
  pc::Bus& bus = s.pc.bus();
  const uint16_t crtc = p.crtcPort;
  const auto status = static_cast<uint16_t>(crtc + 6);
  const auto x = static_cast<uint32_t>(std::max<int16_t>(p.panX, 0));
  const auto y = static_cast<uint32_t>(std::max<int16_t>(p.panY, 0));
  const auto start = static_cast<uint16_t>(y * p.virtualStride + x / 8);
  const auto pel = static_cast<uint8_t>(x % 8);
  waitRetrace(bus, status, false);  // the beginning of a retrace, then its end
  waitRetrace(bus, status, true);
  waitRetrace(bus, status, false);
  // The virtual PC takes no interrupts, so nothing comes between the paired writes.
  bus.out8(crtc, 0x0C);
  bus.out8(static_cast<uint16_t>(crtc + 1), static_cast<uint8_t>(start >> 8));
  bus.out8(crtc, 0x0D);
  bus.out8(static_cast<uint16_t>(crtc + 1), static_cast<uint8_t>(start & 0xFF));
  waitRetrace(bus, status, true);
  bus.out8(crtc, 0x08);
  bus.out8(static_cast<uint16_t>(crtc + 1), 0);
  bus.in8(status);  // resets the attribute controller's flip-flop to the index
  bus.out8(kAttrPort, kAttrPelPanning);
  bus.out8(kAttrPort, pel);
}

}  // namespace lumi::video
