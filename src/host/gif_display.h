// The gif front end: records a run as one animated GIF that loops. A frame is taken each
// time the screens settle after a change (the rule of the png snapshots) and at the end;
// each is shown for as long as it stood in machine time, at the screens' native
// resolution (two screens one above the other), with a palette of its own colours.
// With ",aspect" after the file's name it records the pictures only, at the monitor's
// shape, by the rules of every recording of pictures (recorded_screens.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/gif_target.h"
#include "host/recorded_screens.h"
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

// The pictures of a run only: each graphics screen that settles (stays unchanged for the
// settling time of the png snapshots) on a picture (not black), for as long as it stood, from when it was complete to when it began to go;
// text screens and the time between pictures are left out. Each is scaled as the window
// shows it (window_scale.h) to the recording's 4:3 size and reduced to a palette of its
// own, by giflib's quantizer where the smooth step made more than 256 colours. A program
// that starts again from the top (a slide show's script) is recorded for one round and
// then ends. The screens are kept until the end, when the size is known and the file is
// written; it appears only when whole.
class GifPicturesDisplay : public Display {
 public:
  // Throws std::runtime_error when the file cannot be made. `program` names the command
  // in messages.
  GifPicturesDisplay(const std::filesystem::path& file, std::string program);

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  // Writes the file; throws std::runtime_error when nothing was recorded or a write
  // failed, and no file then appears.
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;
  bool roundDone(uint64_t machineNs, const FrameSource& screens) override;

 private:
  // The picture on show, until it goes.
  struct Showing {
    bool present = false;
    Frame frame;
    int screen = 0;                 // the screen it is on
    uint64_t generation = 0;        // that screen's when it was taken
    uint64_t fromNs = 0;            // when it was complete
    std::optional<uint64_t> leftNs; // when its screen first changed after
  };

  // What is known of one screen.
  struct Seen {
    uint64_t generation = 0;  // last seen
    uint64_t taken = 0;       // the generation last looked at for a picture
    uint64_t changedAt = 0;   // when `generation` came
  };

  void look(uint64_t machineNs, const FrameSource& screens);
  void take(uint64_t machineNs, const FrameSource& screens, int screen);
  void end(uint64_t endNs);
  void stop(uint64_t machineNs, const FrameSource& screens);
  void write();
  [[noreturn]] void failWrite(const std::string& why);

  std::filesystem::path path_;
  std::string program_;
  SafeFile file_;
  std::vector<Seen> seen_;  // by screen
  Showing showing_;
  RecordedScreens recorded_;
  bool over_ = false;  // the round is over or the run ended: nothing more is taken
  bool full_ = false;  // a screen was left out for want of frames
};

}  // namespace lumi::host
