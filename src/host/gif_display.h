// The gif front end: records a run as one animated GIF that loops. A frame is taken each
// time the screens settle after a change (the rule of the png snapshots) and at the end;
// each is shown for as long as it stood in machine time, at the screens' native
// resolution (two screens one above the other), with a palette of its own colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/safe_file.h"
#include "host/settle.h"

struct GifFileType;

namespace lumi::host {

class GifDisplay : public Display {
 public:
  // Throws std::runtime_error when the file cannot be made. The file appears only when
  // the whole recording is on the disk; until then it is written under a hidden name
  // beside it, removed again when the recording fails.
  explicit GifDisplay(const std::filesystem::path& file);
  ~GifDisplay() override;
  GifDisplay(const GifDisplay&) = delete;
  GifDisplay& operator=(const GifDisplay&) = delete;

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  // Writes the last frame and completes the file; throws std::runtime_error when any
  // write failed, and no file then appears.
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;

 private:
  // The frame waiting for the next one, which decides how long it stands.
  struct Pending {
    bool present = false;
    Frame frame;           // the screens, stacked
    uint64_t startNs = 0;  // when it appeared
  };

  void take(uint64_t startNs, const FrameSource& screens);
  void writePending(uint64_t endNs);
  void writeFrame(const Frame& frame, int delayCs);
  void close();

  std::filesystem::path path_;        // the finished file
  SafeFile file_;                     // the recording until it is complete
  std::FILE* out_ = nullptr;          // file_'s stream
  uint64_t written_ = 0;              // bytes handed to out_
  GifFileType* gif_ = nullptr;        // giflib's writer
  SettleWatch watch_;                 // when a frame is due
  Pending pending_;                   // the last frame taken
  uint64_t writtenCs_ = 0;            // machine time covered by written frames, 1/100 s
  int maxWidth_ = 0, maxHeight_ = 0;  // the largest frame: the animation's size
  std::vector<uint64_t> imageAt_;     // file offsets of the image descriptors
  std::vector<int> imageWidth_, imageHeight_;

  friend int writeOut(GifFileType*, const unsigned char*, int);
};

}  // namespace lumi::host
