// Where the electron beam of a monitor is at a given machine time. Every card derives
// its status-port bits from this, so a program polling for a retrace sees the same
// frame rhythm that its CRTC registers describe.
#pragma once

#include <algorithm>
#include <cstdint>

namespace lumi::pc {

// One frame's rhythm in scan lines.
struct BeamTiming {
  uint64_t lineNs = 63695;      // length of one scan line
  uint64_t activeNs = 44800;    // displayed part at the start of each line
  uint32_t totalLines = 262;    // scan lines per frame
  uint32_t displayLines = 200;  // displayed lines at the top of the frame
  uint32_t vsyncStart = 224;    // first line of vertical sync
  uint32_t vsyncLines = 16;     // lines of vertical sync
};

// The beam's state at one instant.
struct BeamState {
  bool displayActive = false;  // the card is reading memory for visible pixels
  bool hblank = false;         // inside the horizontal blank of a line
  bool vblank = false;         // below the displayed lines
  bool vsync = false;          // inside vertical sync
};

inline BeamState beamAt(const BeamTiming& t, uint64_t ns) {
  const uint64_t lineNs = std::max<uint64_t>(t.lineNs, 1);
  const uint64_t total = std::max<uint32_t>(t.totalLines, 1);
  const uint64_t lineIndex = ns / lineNs;
  const uint64_t line = lineIndex % total;
  const uint64_t inLine = ns % lineNs;
  BeamState s;
  s.hblank = inLine >= t.activeNs;
  s.vblank = line >= t.displayLines;
  // Sync may wrap past the end of the frame when the registers say so.
  const uint64_t fromSync = (line + total - t.vsyncStart % total) % total;
  s.vsync = fromSync < t.vsyncLines;
  s.displayActive = !s.hblank && !s.vblank;
  return s;
}

// The first instant after `ns` at which beamAt can give another state: the end of the
// displayed part of the line or the end of the line, whichever comes first.
inline uint64_t beamSteadyUntil(const BeamTiming& t, uint64_t ns) {
  const uint64_t lineNs = std::max<uint64_t>(t.lineNs, 1);
  const uint64_t inLine = ns % lineNs;
  const uint64_t lineStart = ns - inLine;
  return inLine < t.activeNs ? lineStart + t.activeNs : lineStart + lineNs;
}

}  // namespace lumi::pc
