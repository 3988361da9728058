// The scratch directory: see scratch_dir.h. A signal handler can only reach static data
// and call async-signal-safe functions: the path is copied where it can read it, and the
// directory is emptied through getdents64 and unlinkat, which allocate nothing.
#include "lumiscope/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace lumi::lumiscope {

namespace {

namespace fs = std::filesystem;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The armed directory, for the handler: one at a time in a process.
char g_rescuePath[PATH_MAX] = {};
volatile sig_atomic_t g_rescueArmed = 0;

void emptyAndRemove(const char* path) {
  const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir >= 0) {
    alignas(8) char buf[4096];
    // Again from the start until nothing is left: names removed meanwhile shift the rest.
    for (int pass = 0; pass < 64; ++pass) {
      bool removed = false;
      ::lseek(dir, 0, SEEK_SET);
      for (long n; (n = ::syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0;) {
        for (long at = 0; at < n;) {
          const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
          at += e->d_reclen;
          if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
          removed = ::unlinkat(dir, e->d_name, 0) == 0 || removed;
        }
      }
      if (!removed) break;
    }
    ::close(dir);
  }
  ::rmdir(path);
}

void onEndSignal(int sig) {
  if (g_rescueArmed) {
    g_rescueArmed = 0;
    emptyAndRemove(g_rescuePath);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

ScratchDir::ScratchDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "lumiscope-XXXXXX").string();
  if (pattern.size() >= sizeof g_rescuePath || !::mkdtemp(pattern.data())) return;
  dir_ = pattern;
  if (g_rescueArmed) return;  // another one holds the handler; this one goes at its end
  std::memcpy(g_rescuePath, dir_.c_str(), dir_.size() + 1);
  g_rescueArmed = 1;
  armed_ = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_handler = onEndSignal;
  for (int i = 0; i < kSignals; ++i) {
    sigaction(kEndSignals[i], nullptr, &old_[i]);
    if (old_[i].sa_handler != SIG_IGN) sigaction(kEndSignals[i], &sa, nullptr);
  }
}

ScratchDir::~ScratchDir() {
  if (armed_) {
    for (int i = 0; i < kSignals; ++i) sigaction(kEndSignals[i], &old_[i], nullptr);
    g_rescueArmed = 0;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

}  // namespace lumi::lumiscope
