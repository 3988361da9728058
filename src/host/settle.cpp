// The settle rule of the recording front ends: see settle.h.
#include "host/settle.h"

#include <algorithm>

namespace lumi::host {

bool SettleWatch::observe(uint64_t machineNs, const FrameSource& screens) {
  const int count = std::max(screens.screenCount(), 0);
  // Added screens start with known false, so their first generation counts as a change, even 0.
  if (states_.size() != static_cast<size_t>(count)) states_.resize(static_cast<size_t>(count));
  bool due = false;
  for (int s = 0; s < count; ++s) {
    ScreenState& st = states_[static_cast<size_t>(s)];
    const uint64_t gen = screens.screenGeneration(s);
    if (!st.known || gen != st.seen) {
      st.known = true;
      st.seen = gen;
      st.changedAt = machineNs;
    }
    const bool waiting = !st.shot || st.shotGen != st.seen;
    // The first comparison keeps the unsigned subtraction from wrapping. A change seen at 50 ms is
    // due from 150 ms, and stays due until taken() or a newer change.
    if (waiting && machineNs >= st.changedAt && machineNs - st.changedAt >= kSettleNs) due = true;
  }
  return due;
}

bool SettleWatch::pending() const {
  // Before the first picture this is true even with no screens.
  bool p = !anyTaken_;
  for (const ScreenState& st : states_) p = p || !st.shot || st.shotGen != st.seen;
  return p;
}

void SettleWatch::taken() {
  for (ScreenState& st : states_) {
    st.shot = true;
    // Covers the generation observe() last saw; a later one becomes pending at the next observe().
    st.shotGen = st.seen;
  }
  anyTaken_ = true;
}

uint64_t SettleWatch::changedAt() const {
  // Stays 0 when no screen is pending.
  uint64_t at = 0;
  for (const ScreenState& st : states_) {
    if (!st.shot || st.shotGen != st.seen) at = std::max(at, st.changedAt);
  }
  return at;
}

bool samePicture(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height || a.pixels != b.pixels) return false;
  if (a.text.has_value() != b.text.has_value()) return false;
  return !a.text || screenText(*a.text) == screenText(*b.text);
}

}  // namespace lumi::host
