// When a recording front end takes a picture: once every screen that changed has stayed
// unchanged for 100 ms of machine time, and at the end of the run. Watching costs one
// integer comparison per screen per tick; screens are rendered only when a picture is due.
#pragma once

#include <cstdint>
#include <vector>

#include "host/display.h"

namespace lumi::host {

class SettleWatch {
 public:
  // How long (machine time) a changed screen must stay unchanged before it is taken.
  static constexpr uint64_t kSettleNs = 100'000'000;

  // Notes generation changes; true when a changed screen has settled.
  bool observe(uint64_t machineNs, const FrameSource& screens);
  // True when something changed since the last picture, or none was taken.
  bool pending() const;
  // A picture of every screen is being taken now.
  void taken();
  int screens() const { return static_cast<int>(states_.size()); }
  // Machine time the newest change of the screens now pending was first seen.
  uint64_t changedAt() const;

 private:
  // What we know of one screen.
  struct ScreenState {
    bool known = false;       // seen at least once
    uint64_t seen = 0;        // generation last seen
    uint64_t changedAt = 0;   // machine time that generation was first seen
    bool shot = false;        // a picture has been taken (or found identical) since
    uint64_t shotGen = 0;     // generation the last picture covered
  };
  std::vector<ScreenState> states_;  // one per screen
  bool anyTaken_ = false;            // a picture was taken
};

// Same pixels and, on text screens, the same characters.
bool samePicture(const Frame& a, const Frame& b);

}  // namespace lumi::host
