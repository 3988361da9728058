// A command's private scratch directory (made by mkdtemp under $TMPDIR, else /tmp),
// removed with what is in it on every way out: when it goes out of scope, and when
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE ends the process (`view ... | true`), after
// which the signal takes its default course. A signal the process ignores stays ignored.
// The directory holds files and links, no directories.
#pragma once

#include <signal.h>

#include <string>

namespace lumi::lumiscope {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // False when no directory could be made.
  bool ok() const { return !dir_.empty(); }
  const std::string& path() const { return dir_; }

 private:
  static constexpr int kSignals = 5;
  std::string dir_;
  bool armed_ = false;
  struct sigaction old_[kSignals] = {};
};

}  // namespace lumi::lumiscope
