// lumiscope view's recordings: the pictures of a show as one animated GIF that loops, each
// picture's settled screen for as long as it stood, at the monitor's 4:3 shape as the
// window shows it (scale.h), reduced to a palette by libvips. The screens are kept at
// their own size until the end, one byte a pixel where they have at most 256 colours (as
// the adapters' screens have); they are scaled and quantized one at a time as the file is
// written. The file appears only when whole (host/safe_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/display.h"
#include "host/safe_file.h"

namespace lumi::lumiscope {

// The most frames a recording holds. They stand one above another in one image for the
// writer, which libvips allows ten million rows: 10000 frames of up to 999 rows.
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

struct Recording {
  host::SafeFile file;                  // the GIF under a hidden name until it is whole
  std::vector<RecordedScreen> screens;  // in the order they stood
  size_t frames = 0;                    // GIF frames they take
};

// Starts the recording that will be `target`. The file is made at once, under a hidden
// name beside it, so that a place that cannot be written is known before the show.
std::error_code startRecording(Recording& recording, const std::filesystem::path& target);

// Adds a screen that stood stoodMs milliseconds. False when the recording is full
// (kMaxRecordedFrames) and the screen was left out. An empty frame adds nothing.
bool recordScreen(Recording& recording, const host::Frame& screen, uint64_t stoodMs);

// The animation's size: the smallest 4:3 area of at least 640x480 that is as wide and as
// high as every screen recorded. No screen is shrunk, so no pixel of one is lost, and
// the 320 and 640 pixel wide modes are enlarged by whole pixels, as a window of that size
// shows them.
void recordingSize(const Recording& recording, int& width, int& height);

// Writes the GIF and gives it its name. False with the message ("cannot write NAME:
// reason") when nothing was recorded or anything failed; no file is left then. Needs the
// image library started (startImageLibrary).
bool finishRecording(Recording& recording, std::string& error);

}  // namespace lumi::lumiscope
