// The png front end: leaves a numbered picture of the screens on disk each time they have
// settled after a change, and once more at the end of the run, so that a scripted run can
// be checked afterwards. Text screens also get their characters as a UTF-8 text file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display.h"

namespace lumi::host {

// Writes the frame as an 8-bit RGB PNG (an empty frame as one black pixel); throws
// std::runtime_error naming the file when it cannot be written.
void writePng(const std::filesystem::path& path, const Frame& frame);

// The characters of a text screen: `rows` lines of `cols` characters, each ended by "\n",
// CP437 as UTF-8 with code 0 as a blank.
std::string screenText(const TextCells& cells);

class PngDisplay : public Display {
 public:
  // How long (machine time) a changed screen must stay unchanged before it is taken.
  static constexpr uint64_t kSettleNs = 100'000'000;

  // Creates dir when missing; throws std::runtime_error when that is impossible.
  explicit PngDisplay(const std::filesystem::path& dir);

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;

  // Snapshots written so far; the next one gets number snapshots() + 1.
  int snapshots() const { return taken_; }

 private:
  // What we know of one screen.
  struct ScreenState {
    bool known = false;       // seen at least once
    uint64_t seen = 0;        // generation last seen
    uint64_t changedAt = 0;   // machine time that generation was first seen
    bool shot = false;        // a snapshot has been taken (or found identical) since
    uint64_t shotGen = 0;     // generation the last snapshot covered
  };

  // Notes generation changes; true when a changed screen has settled.
  bool observe(uint64_t machineNs, const FrameSource& screens);
  // Renders every screen and writes them unless they equal the previous snapshot.
  void snapshot(const FrameSource& screens);

  std::filesystem::path dir_;          // where the files go
  std::vector<ScreenState> states_;    // one per screen
  std::vector<Frame> lastFrames_;      // the previous snapshot, to skip identical ones
  int taken_ = 0;                      // snapshots written
};

}  // namespace lumi::host
