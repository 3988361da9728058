// The rules of a recording of pictures, shared by every recorder that writes one (the gif
// front end's --display=gif:FILE,aspect and lumiscope view's recordings): each picture's
// screen for as long as it stood, all at one 4:3 size that shrinks none of them, the
// delays rounded on their running total and shared out where one frame cannot carry
// them, and a bound on the frames. The screens are kept at their own size until the
// file is written, one byte a pixel where they have at most 256 colours (as the
// adapters' screens have).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/display.h"

namespace lumi::host {

// The most frames a recording holds (for libvips' writer they stand one above another in
// one image, which it allows ten million rows: 10000 frames of up to 999 rows).
inline constexpr size_t kMaxRecordedFrames = 10000;
// The longest a GIF frame can stand; a screen that stands longer takes several frames.
inline constexpr uint32_t kMaxFrameCs = 65535;

struct RecordedScreen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;  // its colours (0xRRGGBB) when it has at most 256
  std::vector<uint8_t> pixels;    // a palette index each, or packed RGB without a palette
  uint64_t stoodMs = 0;           // how long it stood
};

struct RecordedScreens {
  std::vector<RecordedScreen> screens;  // in the order they stood
  size_t frames = 0;                    // GIF frames they take
};

// Adds a screen that stood stoodMs milliseconds. False when the recording is full
// (kMaxRecordedFrames) and the screen was left out. An empty frame adds nothing.
bool recordScreen(RecordedScreens& recorded, const Frame& screen, uint64_t stoodMs);

// The delays, in 1/100 s, of the GIF frames of a screen that stood stoodMs after the
// screens before it stood fromMs: the running total is rounded, so that the delays add
// up to the time the screens stood, and a time longer than a frame can carry is shared
// out over several.
std::vector<uint32_t> frameDelaysCs(uint64_t fromMs, uint64_t stoodMs);

// The animation's size: the smallest 4:3 area of at least 640x480 that is as wide and as
// high as every screen recorded. No screen is shrunk, so no pixel of one is lost, and the
// 320 and 640 pixel wide modes are enlarged by whole pixels, as a window of that size
// shows them.
void recordingSize(const RecordedScreens& recorded, int& width, int& height);

// A kept screen as a frame again (0xRRGGBB pixels).
Frame frameOf(const RecordedScreen& screen);

}  // namespace lumi::host
