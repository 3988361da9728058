// Programs in the terminal front end, on a pseudo-terminal, ending when they should: one
// whose terminal goes away (the other end closed) ends soon after, as at SIGHUP, whether
// the terminal was the program's controlling terminal (SIGHUP comes) or not (reads and
// writes only fail): lumiscope view, its scratch directory gone with it, vpslides and
// vpsetup alike; and view ends at q while a picture that takes minutes converts, its
// scratch directory gone, with no word of the picture it gave up.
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
  void send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  // Reads until nothing more comes for quietMs: what is left once the program has ended,
  // or what it draws until it waits.
  void drain(int quietMs = 200) {
    char buf[65536];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (master_ < 0 || poll(&p, 1, quietMs) <= 0) return;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<size_t>(n));
    }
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

// An 8-bit grey TIFF of width x height black pixels in PackBits runs, one row a strip and
// every strip the same bytes: a few megabytes that take minutes to decode.
void writeHugeTiff(const fs::path& path, uint32_t width, uint32_t height) {
  std::string row;
  for (uint32_t left = width; left > 0;) {
    const uint32_t run = std::min<uint32_t>(left, 128);
    row += static_cast<char>(run == 1 ? 0 : 257 - run);  // a literal byte, or a repeat run
    row += '\0';
    left -= run;
  }
  std::string out = std::string("II*") + '\0';
  auto u16 = [&](uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t entries = 9, ifd = 8, offsets = ifd + 2 + entries * 12 + 4, counts = offsets + 4 * height,
                 data = counts + 4 * height;
  u32(ifd);
  u16(entries);
  // Tag, type (3 short, 4 long), count, value: size, 8 bits, PackBits, black is zero,
  // strip offsets, one sample, a row a strip, strip sizes.
  const uint32_t tags[][4] = {{256, 4, 1, width}, {257, 4, 1, height},         {258, 3, 1, 8},
                              {259, 3, 1, 32773}, {262, 3, 1, 1},              {273, 4, height, offsets},
                              {277, 3, 1, 1},     {278, 4, 1, 1},              {279, 4, height, counts}};
  for (const auto& t : tags) {
    u16(t[0]);
    u16(t[1]);
    u32(t[2]);
    u32(t[3]);
  }
  u32(0);
  for (uint32_t y = 0; y < height; ++y) u32(data);
  for (uint32_t y = 0; y < height; ++y) u32(static_cast<uint32_t>(row.size()));
  out += row;
  std::ofstream(path, std::ios::binary) << out;
}

TEST(ViewQuits, AtQWhileAPictureConverts) {
  const UniqueDir scratch;
  const fs::path dir = scratch.path / "a show";
  const fs::path tmp = scratch.path / "tmp";
  fs::create_directories(dir);
  fs::create_directories(tmp);
  writeHugeTiff(dir / "huge.tif", 200064, 200000);
  PtyProgram run("cd " + quote(dir.string()) + " && TERM=xterm-256color TMPDIR=" + quote(tmp.string()) + " exec " +
                     quote((kApps / "lumiscope").string()) +
                     " view --display=terminal --mute --max-pixels=100000000000 huge.tif",
                 true);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.shows("\x1b[?1049h")) << "the terminal taken";
  // Its questions to the terminal go unanswered: a key is read once it has stopped asking.
  run.drain(1000);
  run.send("q");
  EXPECT_TRUE(run.ends());
  EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch directory is left";
  run.drain();
  EXPECT_EQ(run.output().find("skipped"), std::string::npos) << run.output();
  EXPECT_EQ(run.output().find("huge.tif"), std::string::npos) << run.output();
}

}  // namespace
}  // namespace lumi::testing
