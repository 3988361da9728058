// lumiscope view's recordings: the pictures of a show as one animated GIF that loops, each
// picture's settled screen for as long as it stood, at the monitor's 4:3 shape as the
// window shows it (scale.h), reduced to a palette by libvips, by the rules every recorder
// of pictures keeps (host/recorded_screens.h). The screens are scaled and quantized one
// at a time as the file is written. The file appears only when whole (host/safe_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/display.h"
#include "host/recorded_screens.h"
#include "host/safe_file.h"

namespace lumi::lumiscope {

using host::kMaxFrameCs;
using host::kMaxRecordedFrames;
using host::RecordedScreen;

// The screens recorded (host/recorded_screens.h) and the file they go to.
struct Recording : host::RecordedScreens {
  host::SafeFile file;  // the GIF under a hidden name until it is whole
};

// Starts the recording that will be `target`. The file is made at once, under a hidden
// name beside it, so that a place that cannot be written is known before the show.
std::error_code startRecording(Recording& recording, const std::filesystem::path& target);

// Adds a screen that stood stoodMs milliseconds. False when the recording is full
// (kMaxRecordedFrames) and the screen was left out. An empty frame adds nothing.
bool recordScreen(Recording& recording, const host::Frame& screen, uint64_t stoodMs);

// Writes the GIF and gives it its name. False with the message ("cannot write NAME:
// reason") when nothing was recorded or anything failed; no file is left then. Needs the
// image library started (startImageLibrary).
bool finishRecording(Recording& recording, std::string& error);

}  // namespace lumi::lumiscope
