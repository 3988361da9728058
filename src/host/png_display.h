// The png front end: leaves a numbered picture of the screens on disk each time they have
// settled after a change, and once more at the end of the run, so that a scripted run can
// be checked afterwards. Text screens also get their characters as a UTF-8 text file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/settle.h"

namespace lumi::host {

// Writes the frame as an 8-bit RGB PNG (an empty frame as one black pixel); throws
// std::runtime_error naming the file when it cannot be written.
void writePng(const std::filesystem::path& path, const Frame& frame);

class PngDisplay : public Display {
 public:
  static constexpr uint64_t kSettleNs = SettleWatch::kSettleNs;

  // Creates dir when missing; throws std::runtime_error when that is impossible.
  explicit PngDisplay(const std::filesystem::path& dir);

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;

  // Snapshots written so far; the next one gets number snapshots() + 1.
  int snapshots() const { return taken_; }

 private:
  // Renders every screen and writes them unless they equal the previous snapshot.
  void snapshot(const FrameSource& screens);

  std::filesystem::path dir_;          // where the files go
  SettleWatch watch_;                  // when a snapshot is due
  std::vector<Frame> lastFrames_;      // the previous snapshot, to skip identical ones
  int taken_ = 0;                      // snapshots written
};

}  // namespace lumi::host
