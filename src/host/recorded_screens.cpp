// The rules of a recording of pictures: see recorded_screens.h.
#include "host/recorded_screens.h"

#include <algorithm>
#include <unordered_map>

#include "host/placement.h"

namespace lumi::host {

namespace {

// The screen as it is kept: palette indices where it has at most 256 colours.
RecordedScreen keep(const Frame& f) {
  RecordedScreen s;
  s.width = f.width;
  s.height = f.height;
  s.pixels.resize(f.pixels.size());
  std::unordered_map<uint32_t, uint8_t> index;
  uint32_t last = 0;
  uint8_t lastIndex = 0;
  bool any = false;
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    // The top byte is dropped, so pixels that differ only there share one palette entry.
    const uint32_t c = f.pixels[i] & 0xFFFFFF;
    // A run of one colour reuses the last index without a lookup; any keeps the first pixel from
    // matching the initial last of 0.
    if (!any || c != last) {
      auto at = index.find(c);
      if (at == index.end()) {
        // The 257th colour has no index that fits a byte, so the whole screen is redone as packed
        // RGB over the indices written so far. The palette must end up empty, as frameOf tells the
        // two layouts apart by that.
        if (s.palette.size() == 256) {
          s.palette.clear();
          s.pixels.resize(f.pixels.size() * 3);
          for (size_t k = 0; k < f.pixels.size(); ++k) {
            s.pixels[k * 3] = static_cast<uint8_t>(f.pixels[k] >> 16);
            s.pixels[k * 3 + 1] = static_cast<uint8_t>(f.pixels[k] >> 8);
            s.pixels[k * 3 + 2] = static_cast<uint8_t>(f.pixels[k]);
          }
          return s;
        }
        at = index.emplace(c, static_cast<uint8_t>(s.palette.size())).first;
        s.palette.push_back(c);
      }
      any = true;
      last = c;
      lastIndex = at->second;
    }
    s.pixels[i] = lastIndex;
  }
  return s;
}

}  // namespace

std::vector<uint32_t> frameDelaysCs(uint64_t fromMs, uint64_t stoodMs) {
  // Three screens of 4 ms each get 0, 1 and 0, which add up to the 12 ms rounded once.
  const uint64_t cs = (fromMs + stoodMs + 5) / 10 - (fromMs + 5) / 10;
  // At least one part, so a screen whose time rounds to 0 still gets a frame.
  const uint64_t parts = std::max<uint64_t>(1, (cs + kMaxFrameCs - 1) / kMaxFrameCs);
  std::vector<uint32_t> out;
  // The first cs % parts frames take one more: 131071 gives 43691, 43690, 43690.
  for (uint64_t i = 0; i < parts; ++i) out.push_back(static_cast<uint32_t>(cs / parts + (i < cs % parts ? 1 : 0)));
  return out;
}

bool recordScreen(RecordedScreens& recorded, const Frame& screen, uint64_t stoodMs) {
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() != static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height)) {
    // Counts as success, but its stoodMs is not added to the running total.
    return true;
  }
  uint64_t fromMs = 0;
  for (const RecordedScreen& s : recorded.screens) fromMs += s.stoodMs;
  const size_t frames = frameDelaysCs(fromMs, stoodMs).size();
  // Checked before anything is stored, so a refused screen leaves the recording unchanged.
  if (recorded.frames + frames > kMaxRecordedFrames) return false;
  recorded.screens.push_back(keep(screen));
  recorded.screens.back().stoodMs = stoodMs;
  recorded.frames += frames;
  return true;
}

void recordingSize(const RecordedScreens& recorded, int& width, int& height) {
  int w = 640, h = 480;
  for (const RecordedScreen& s : recorded.screens) {
    w = std::max(w, s.width);
    h = std::max(h, s.height);
  }
  fourThreeSize(w, h, width, height);
}

Frame frameOf(const RecordedScreen& s) {
  Frame f;
  f.width = s.width;
  f.height = s.height;
  const size_t n = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  f.pixels.resize(n);
  // Relies on pixels holding one or three bytes per pixel, which recordScreen ensures by its size
  // check.
  for (size_t i = 0; i < n; ++i) {
    if (s.palette.empty()) {
      f.pixels[i] = uint32_t{s.pixels[i * 3]} << 16 | uint32_t{s.pixels[i * 3 + 1]} << 8 | s.pixels[i * 3 + 2];
    } else {
      f.pixels[i] = s.palette[s.pixels[i]];
    }
  }
  return f;
}

}  // namespace lumi::host
