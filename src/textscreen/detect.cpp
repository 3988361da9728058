// Adapter detection and snow-free copy: see detect.h.
#include "textscreen/detect.h"

#include <algorithm>
#include <vector>

#include "pc/machine/machine.h"
#include "textscreen/services.h"

namespace lumi::textscreen {

namespace {

constexpr uint16_t kCgaStatus = 0x3DA;
constexpr uint16_t kCgaModeControl = 0x3D8;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayInactive = 0x01;
constexpr uint32_t kCgaSecondPage = 0xB8000 + 4096;

// Display code by EGA switch setting div 2.
constexpr uint8_t kEgaSwitchDisplay[8] = {2, 3, 1, 2, 3, 1, 0, 0};

// (subsystem, display) by PS/2 display combination code 0..12.
constexpr DisplayEntry kCombination[13] = {
    {0, 0}, {1, 1}, {2, 2}, {0, 0}, {4, 3}, {4, 1}, {0, 0},
    {6, 4}, {6, 5}, {0, 0}, {5, 3}, {5, 4}, {5, 5},
};

DisplayEntry combination(uint8_t code) { return code <= 12 ? kCombination[code] : DisplayEntry{}; }

void store(DisplayPair& pair, DisplayEntry found) {
  (pair.primary.subsystem == 0 ? pair.primary : pair.secondary) = found;
}

bool crtcAnswers(pc::Bus& bus, uint16_t index) {
  const auto data = static_cast<uint16_t>(index + 1);
  bus.out8(index, 0x0F);
  const uint8_t old = bus.in8(data);
  bus.out8(data, 0x66);
  // The 256 empty loop turns of a real probe take no measurable time here.
  const uint8_t seen = bus.in8(data);
  bus.out8(data, old);
  return seen == 0x66;
}

DisplayEntry monoCard(pc::Bus& bus) {
  const uint8_t first = bus.in8(0x3BA) & 0x80;
  for (int i = 0; i < 32768; ++i) {
    if ((bus.in8(0x3BA) & 0x80) != first) {
      switch (bus.in8(0x3BA) >> 4 & 7) {
        case 0: return {subsystem::kHercules, 1};
        case 1: return {subsystem::kHerculesPlus, 1};
        default: return {subsystem::kInColor, 3};
      }
    }
  }
  return {subsystem::kMda, 1};
}

bool retraceNow(pc::Bus& bus) { return (bus.in8(kCgaStatus) & kVerticalRetrace) != 0; }

// Copies n bytes at once (the block move of a real copy).
void copyBytes(pc::Bus& bus, const uint8_t* src, uint32_t dst, uint32_t n) {
  bus.writeBlock(dst, src, n);
}

// The largest byte count (in ten halving passes) that can be copied from the start of a
// vertical retrace so that `samples` status reads after it all show a bit of mask.
// A count kept signed: halving from 512 can pass below zero, which would turn into a
// 64 KB copy in 16 bits; such a pass copies nothing instead.
uint16_t measure(pc::Bus& bus, uint8_t mask, int samples) {
  static const std::vector<uint8_t> junk(2048, 0);
  int count = 512;
  int step = 512;
  std::vector<uint8_t> seen(static_cast<size_t>(samples));
  while (step > 0) {
    while (retraceNow(bus)) {
    }
    while (!retraceNow(bus)) {
    }
    copyBytes(bus, junk.data(), kCgaSecondPage, static_cast<uint32_t>(std::clamp(count, 0, 2047)));
    for (auto& s : seen) s = bus.in8(kCgaStatus);
    const bool fits = std::all_of(seen.begin(), seen.end(), [mask](uint8_t s) { return (s & mask) != 0; });
    count += fits ? step : -step;
    step /= 2;
  }
  return static_cast<uint16_t>(std::max(count, 0));
}

void measureRetrace(TextServices& ts) {
  pc::Bus& bus = ts.pc.bus();
  bus.out8(kCgaModeControl, 0x01);
  const uint16_t n1 = measure(bus, kVerticalRetrace, 1);
  const uint16_t n2 = measure(bus, kVerticalRetrace | kDisplayInactive, 16);
  ts.screen.retraceBurst = n2;
  ts.screen.retraceTail = n2 >= n1 ? static_cast<uint16_t>(n2 - n1) : uint16_t{1};
  bus.out8(kCgaModeControl, 0x29);
}

}  // namespace

void DetectAdapters(TextServices& ts) {
  pc::Machine& pc = ts.pc;
  pc::Bus& bus = pc.bus();
  DisplayPair pair;
  bool egaProbe = true, cgaProbe = true, monoProbe = true;

  const pc::DisplayCombination dcc = pc.video().readDisplayCombination();
  if (dcc.al == 0x1A) {
    pair.primary = combination(dcc.active);
    if (dcc.alternate != 0) pair.secondary = combination(dcc.alternate);
    egaProbe = cgaProbe = monoProbe = false;
    // The PS/2 BIOS cannot tell an MDA from a Hercules card: the mono probe can.
    for (DisplayEntry* e : {&pair.primary, &pair.secondary}) {
      if (e->subsystem == subsystem::kMda) {
        *e = {};
        monoProbe = true;
      }
    }
  }
  if (egaProbe) {
    const pc::EgaInfo info = pc.video().egaInfo();
    if (info.bl != 0x10) {
      const unsigned index = info.cl / 2u;
      const uint8_t display = index < 8 ? kEgaSwitchDisplay[index] : 0;
      store(pair, {info.bl == 3 ? subsystem::kEga : subsystem::kEgaSmall, display});
      (display == 1 ? monoProbe : cgaProbe) = false;
    }
  }
  if (cgaProbe && crtcAnswers(bus, 0x3D4)) store(pair, {subsystem::kCga, 2});
  if (monoProbe && crtcAnswers(bus, 0x3B4)) store(pair, monoCard(bus));

  if (pair.secondary.subsystem != 0 && static_cast<int8_t>(pair.primary.subsystem) < 5 &&
      static_cast<int8_t>(pair.secondary.subsystem) < 5) {
    const uint8_t mode = pc.video().getMode().mode;
    const bool monoMode = (mode & 7) == 7;
    const bool swap = monoMode ? pair.primary.display != 1 : pair.primary.display == 1;
    if (swap) std::swap(pair.primary, pair.secondary);
  }
  ts.screen.pair = pair;
  if (pair.primary.subsystem == subsystem::kCga) measureRetrace(ts);
}

void SnowFreeCopy(TextServices& ts, const uint8_t* src, uint32_t dst, uint16_t count) {
  pc::Bus& bus = ts.pc.bus();
  if (ts.screen.pair.primary.subsystem != subsystem::kCga) {
    copyBytes(bus, src, dst, count & ~1u);
    return;
  }
  uint32_t left = count;
  auto copy = [&](uint32_t n) {
    copyBytes(bus, src, dst, n);
    src += n;
    dst += n;
    left -= n;
  };
  if (retraceNow(bus)) {
    copy(std::min<uint32_t>(left, ts.screen.retraceTail));
  }
  while (left > 0) {
    uint8_t status = bus.in8(kCgaStatus);
    if (status & kVerticalRetrace) {
      copy(std::min<uint32_t>(left, ts.screen.retraceBurst));
      continue;
    }
    // Let the horizontal retrace under way pass; a vertical one starting meanwhile
    // takes the burst above.
    while (status & kDisplayInactive) {
      status = bus.in8(kCgaStatus);
      if (status & kVerticalRetrace) break;
    }
    if (status & kVerticalRetrace) continue;
    while (!(bus.in8(kCgaStatus) & kDisplayInactive)) {
    }
    copy(1);
  }
}

}  // namespace lumi::textscreen
