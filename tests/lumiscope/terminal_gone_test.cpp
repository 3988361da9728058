// A program in the terminal front end whose terminal goes away (the other end of its
// pseudo-terminal closed) ends soon after, as at SIGHUP, whether the terminal was the
// program's controlling terminal (SIGHUP comes) or not (reads and writes only fail):
// lumiscope view, its scratch directory gone with it, vpslides and vpsetup alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A shell command line on the slave side of a pseudo-terminal, in a session of its own;
// killed on every way out.
class PtyProgram {
 public:
  PtyProgram(const std::string& line, bool controlling) {
    winsize size{25, 80, 0, 0};
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      if (controlling) ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
      close(master_);
      close(slave);
      execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(slave);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    closeTerminal();
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads what the program draws until it holds `text`, up to 60 s.
  bool shows(const std::string& text) {
    const auto end = Clock::now() + 60s;
    while (out_.find(text) == std::string::npos && Clock::now() < end && master_ >= 0) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out_.append(buf, static_cast<size_t>(n));
    }
    return out_.find(text) != std::string::npos;
  }
  void closeTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // True once the program has ended, waiting up to 60 s.
  bool ends() {
    const auto end = Clock::now() + 60s;
    while (!ended_ && Clock::now() < end) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
      if (!ended_) std::this_thread::sleep_for(50ms);
    }
    return ended_;
  }
  bool started() const { return pid_ > 0; }
  const std::string& output() const { return out_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string out_;
};

TEST(TerminalGone, TheProgramEndsAndViewsScratchDirectoryGoes) {
  const UniqueDir scratch;
  const fs::path dir = scratch.path / "a show";
  fs::create_directories(dir);
  ASSERT_EQ(runCommand("cd " + quote(dir.string()) + " && convert -size 320x240 gradient:red-blue photo.png").code, 0);
  fs::copy_file(kApps / "PLASMA.GIF", dir / "PLASMA.GIF");
  // A show that goes round for ever.
  std::ofstream(dir / "SHOW.SCR") << "FPLASMA.GIF\r\nM8\r\nD 1\r\n";
  const struct Case {
    const char* program;
    std::string line;
    const char* drawn;  // what it shows once it is up
  } cases[] = {
      {"view", quote((kApps / "lumiscope").string()) + " view --display=terminal --mute --delay=30 photo.png PLASMA.GIF",
       "Ctrl-\\ leaves"},
      {"vpslides", quote((kApps / "vpslides").string()) + " --display=terminal --mute SHOW", "Ctrl-\\ leaves"},
      {"vpsetup", quote((kApps / "vpsetup").string()) + " --display=terminal --mute", "Text Colors A - P"},
  };
  for (const Case& c : cases) {
    for (const bool controlling : {false, true}) {
      const std::string name = std::string(c.program) + (controlling ? ", SIGHUP" : ", no SIGHUP");
      SCOPED_TRACE(name);
      const fs::path tmp = scratch.path / name;
      fs::create_directories(tmp);
      PtyProgram run("cd " + quote(dir.string()) + " && TERM=xterm-256color TMPDIR=" + quote(tmp.string()) + " exec " +
                         c.line,
                     controlling);
      ASSERT_TRUE(run.started());
      ASSERT_TRUE(run.shows(c.drawn)) << run.output();
      run.closeTerminal();
      EXPECT_TRUE(run.ends());
      EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch directory is left";
    }
  }
}

}  // namespace
}  // namespace lumi::testing
