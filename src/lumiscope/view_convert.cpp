// Background conversions of view: see view_convert.h.
#include "lumiscope/view_convert.h"

#include <algorithm>

#include "lumiscope/convert.h"

namespace lumi::lumiscope {

// Runs picture conversions one at a time on a worker thread, while the show replaces the queue
// through want and polls outcome. The queue, the target in hand and the results share lock_, and
// changed_ signals both new work and finished work.
BackgroundConverter::BackgroundConverter(uint64_t maxPixels)
    : maxPixels_(maxPixels), worker_([this] { work(); }) {}

BackgroundConverter::~BackgroundConverter() {
  {
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep.
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    queue_.clear();
  }
  cancelled_ = true;
  changed_.notify_all();
  worker_.join();
}

void BackgroundConverter::want(const std::vector<ConvertJob>& jobs) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    for (const ConvertJob& job : jobs) {
      if (job.target == inHand_ || done_.count(job.target)) continue;
      const bool queued = std::any_of(queue_.begin(), queue_.end(),
                                      [&](const ConvertJob& q) { return q.target == job.target; });
      if (!queued) queue_.push_back(job);
    }
  }
  changed_.notify_all();
}

std::optional<ConvertOutcome> BackgroundConverter::outcome(const std::string& target,
                                                           std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait_for(hold, wait, [&] { return done_.count(target) > 0; });
  const auto found = done_.find(target);
  if (found == done_.end()) return std::nullopt;
  return found->second;
}

void BackgroundConverter::work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const ConvertJob job = queue_.front();
    queue_.pop_front();
    // Named under the same hold of the lock that took the job off the queue, so want finds each
    // job queued, in hand or done, with no gap in which it could be queued twice.
    inHand_ = job.target;
    hold.unlock();
    ConvertOutcome result;
    result.ok = convertPicture(job.file, maxPixels_, job.target, result.error, &cancelled_);
    hold.lock();
    inHand_.clear();
    // Failures are kept as well, so a target that failed is not tried again.
    done_[job.target] = std::move(result);
    changed_.notify_all();
  }
}

}  // namespace lumi::lumiscope
