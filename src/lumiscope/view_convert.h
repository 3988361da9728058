// Conversions for `lumiscope view`, made in a thread of their own while the show plays:
// the picture the show waits for first, then the one or two it will need next, so that
// the first picture shows without waiting for the others.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lumiscope/view_plan.h"

namespace lumi::lumiscope {

// A converted picture to be written: the planned file and where it goes.
struct ConvertJob {
  PreparedFile file;
  std::string target;  // host path of the GIF, unique per job
};

// Whether a conversion succeeded, with the reason when not.
struct ConvertOutcome {
  bool ok = false;
  std::string error;
};

class BackgroundConverter {
 public:
  explicit BackgroundConverter(uint64_t maxPixels);
  // Stops the conversion in hand, if any, and waits for it to give up; what is still
  // queued is dropped.
  ~BackgroundConverter();
  BackgroundConverter(const BackgroundConverter&) = delete;
  BackgroundConverter& operator=(const BackgroundConverter&) = delete;

  // The jobs to do, in this order, in place of those still queued; jobs done or in hand
  // are not done again.
  void want(const std::vector<ConvertJob>& jobs);
  // The outcome of the job with this target, once it is done; waits up to `wait`.
  std::optional<ConvertOutcome> outcome(const std::string& target, std::chrono::milliseconds wait);

 private:
  void work();

  const uint64_t maxPixels_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<ConvertJob> queue_;                   // still to do
  std::string inHand_;                             // target being converted, "" for none
  std::map<std::string, ConvertOutcome> done_;     // by target
  bool stopping_ = false;
  std::atomic<bool> cancelled_{false};             // the conversion in hand is not wanted
  std::thread worker_;                             // started last
};

}  // namespace lumi::lumiscope
