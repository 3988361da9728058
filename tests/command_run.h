// Programs run as a user runs them: a shell command line started as a child process in a
// process group of its own, with what it prints collected and its exit code, and files
// read back whole. A Child is ended with its whole group when it goes out of scope, so a
// test that fails half-way leaves nothing running behind it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace lumi::testing {

// A shell command line running in a process group of its own.
class Child {
 public:
  Child() = default;
  // Starts `line` under /bin/sh. With captureOutput its standard output comes back through
  // output(); otherwise the child shares the test's.
  explicit Child(const std::string& line, bool captureOutput = false) { start(line, captureOutput); }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool start(const std::string& line, bool captureOutput = false) {
    stop();
    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    const int rc = ::posix_spawn(&pid_, "/bin/sh", &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (captureOutput) {
      ::close(pipeFds[1]);
      out_ = pipeFds[0];
    }
    if (rc != 0) {
      pid_ = -1;
      closeOutput();
      return false;
    }
    group_ = pid_;
    code_ = -1;
    output_.clear();
    return true;
  }

  pid_t pid() const { return pid_; }

  // True while the shell (the group's leader) has not ended.
  bool running() {
    reap(WNOHANG);
    return pid_ > 0;
  }

  // Waits for the shell to end, up to `limit`; its exit code (-1 when killed by a
  // signal), or nothing when it is still running. Captured output is read meanwhile.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      reap(WNOHANG);
      if (pid_ <= 0) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      drain(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    // What is still in the pipe; a leftover member of the group must not hold it open.
    if (group_ > 0) ::kill(-group_, SIGKILL);
    group_ = 0;
    while (out_ >= 0 && drain(1000)) {
    }
    closeOutput();
    return code_;
  }

  const std::string& output() const { return output_; }

  // Waits up to `limit` for the captured output to hold `text`.
  bool awaitOutput(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      if (out_ < 0 || std::chrono::steady_clock::now() >= end) return false;
      drain(50);
    }
    return true;
  }

  // Ends the whole group: SIGTERM, then SIGKILL for what is left when the leader has not
  // ended within a few seconds (a server cleans up its lock files first).
  void stop() {
    if (group_ > 0) {
      ::kill(-group_, SIGTERM);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
        reap(WNOHANG);
        if (pid_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::kill(-group_, SIGKILL);
      if (pid_ > 0) reap(0);
      group_ = 0;
    }
    closeOutput();
  }

 private:
  void reap(int flags) {
    if (pid_ <= 0) return;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, flags);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      code_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
  }
  // Reads what the child wrote within `ms`; false at the end of its output.
  bool drain(int ms) {
    if (out_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return false;
    }
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) {
      closeOutput();
      return false;
    }
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
  void closeOutput() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  pid_t pid_ = -1;       // the shell, until reaped
  pid_t group_ = 0;      // its process group, until ended
  int out_ = -1;         // read end of the output pipe
  int code_ = -1;        // exit code once reaped
  std::string output_;   // captured standard output
};

struct CommandRun {
  int code = -1;       // exit code; -1 when it did not exit normally or did not start
  std::string output;  // what it printed on standard output ("2>&1" adds errors)
};

// Runs a shell command line to its end. One that is still running after `limit` (hung)
// is ended with its group and reported with code -1.
inline CommandRun runCommand(const std::string& line,
                             std::chrono::milliseconds limit = std::chrono::minutes(5)) {
  CommandRun r;
  Child child;
  if (!child.start(line, true)) return r;
  r.code = child.wait(limit).value_or(-1);
  child.stop();
  r.output = child.output();
  return r;
}

// A word quoted for the shell.
inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Waits up to `limit` for check() to hold, looking again every 50 ms.
template <typename F>
bool waitFor(F check, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return check();
}

// A directory of its own under TMPDIR (mkdtemp), removed with the object, so that trees
// running the suite at once never share one.
struct UniqueDir {
  UniqueDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumiTestXXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~UniqueDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  UniqueDir(const UniqueDir&) = delete;
  UniqueDir& operator=(const UniqueDir&) = delete;
  std::filesystem::path path;  // empty when it could not be made
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lumi::testing
