// vpslides in a pseudo-terminal, read back byte for byte as a terminal would get them:
// sixel pictures decoded by ImageMagick and kitty pictures decoded by hand equal the
// png snapshot of the same screen once the scale is undone; mosaics without colours
// have no colour sequences; two screens share a wide terminal; tones ring the bell;
// the terminal's settings are back after SIGTERM and SIGHUP.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "rgb_image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path kApps = LUMI_BINARY_DIR "/src/app";

// A program on the slave side of a pseudo-terminal of a given size; its output is
// collected from the master side. The program is killed on every way out.
class PtyRun {
 public:
  PtyRun(const fs::path& dir, const std::vector<std::string>& args,
         const std::vector<std::string>& env, winsize size) {
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      close(master_);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> argv, envp;
      std::vector<std::string> a = args, e = env;
      for (std::string& s : a) argv.push_back(s.data());
      for (std::string& s : e) envp.push_back(s.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads until done(output) holds or `limit` passes, answering the terminal's queries
  // from `replies` on the way.
  bool readUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    while (!done(out_)) {
      if (Clock::now() > end || readSome(100) < 0) return done(out_);
    }
    return true;
  }
  // Reads until nothing has come for `quiet`.
  void readUntilQuiet(std::chrono::milliseconds quiet) {
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (readSome(static_cast<int>(quiet.count())) <= 0) return;
    }
  }
  void send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  void signal(int sig) { kill(pid_, sig); }
  // The exit code, reading on meanwhile; -1 when it did not end within the limit.
  int exitCode() {
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (!running()) {
        while (readSome(50) > 0) {
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
      }
      readSome(50);
    }
    return -1;
  }
  bool running() {
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }
  const termios& before() const { return before_; }
  termios now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const std::string& output() const { return out_; }
  std::map<std::string, std::string> replies;  // query -> answer

 private:
  // 1 when something came, 0 when nothing came for ms, -1 at the end.
  int readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, ms);
    if (r == 0) return 0;
    if (r < 0) return errno == EINTR ? 0 : -1;
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return -1;
    const size_t from = out_.size();
    out_.append(buf, static_cast<size_t>(n));
    for (const auto& [query, answer] : replies) {
      if (out_.find(query, from >= query.size() ? from - query.size() : 0) != std::string::npos) {
        send(answer);
      }
    }
    return 1;
  }
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;  // as waitpid gave it, once exited_
  termios before_{};
  std::string out_;
};

using Image = lumi::testing::RgbImage;
using lumi::testing::colourSequences;
using lumi::testing::quote;
using lumi::testing::readPng;

// Channels of `shown` (the native picture enlarged to boxW x boxH at its top left, each
// pixel taking the native one its position falls in) that differ from `native` by more
// than `tolerance`: the scale undone by taking the first pixel of each native one.
int differences(const Image& shown, int boxW, int boxH, const Image& native, int tolerance) {
  int bad = 0;
  for (int y = 0; y < native.height; ++y) {
    const int sy = (y * boxH + native.height - 1) / native.height;
    for (int x = 0; x < native.width; ++x) {
      const int sx = (x * boxW + native.width - 1) / native.width;
      for (int c = 0; c < 3; ++c) {
        bad += std::abs(shown.at(sx, sy)[c] - native.at(x, y)[c]) > tolerance;
      }
    }
  }
  return bad;
}

std::string base64Decode(const std::string& in) {
  std::string out;
  int bits = 0, value = 0;
  for (char ch : in) {
    const char* p =
        std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", ch);
    if (!p || ch == 0) break;  // the padding
    value =
        value << 6 |
        static_cast<int>(p - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(value >> bits & 255);
    }
  }
  return out;
}

class TerminalPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / ("lumi_pty_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::hash<std::string>{}(test) % 100000));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(kApps / "SHAPES.GIF", dir_ / "SHAPES.GIF");
    // A 16-colour picture at 320x200 (its colours survive the sixel palette exactly).
    std::ofstream(dir_ / "SHOW.SCR") << "FSHAPES.GIF\nM5\nW\nQ\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // vpslides on a terminal of cols x lines cells of cellW x cellH pixels (0: unknown).
  std::unique_ptr<PtyRun> start(const std::vector<std::string>& options,
                                const std::vector<std::string>& env, int cols, int lines, int cellW,
                                int cellH, const std::string& script = "SHOW.SCR") {
    std::vector<std::string> args = {(kApps / "vpslides").string(), "--display=terminal"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(script);
    std::vector<std::string> environment = {"LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), env.begin(), env.end());
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      environment.push_back(std::string("ASAN_OPTIONS=") + asan);
    const winsize size{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols),
                       static_cast<unsigned short>(cols * cellW),
                       static_cast<unsigned short>(lines * cellH)};
    auto run = std::make_unique<PtyRun>(dir_, args, environment, size);
    EXPECT_TRUE(run->started());
    return run;
  }
  // The png snapshot of the picture the show settles on.
  Image snapshot() {
    const auto r =
        lumi::testing::runCommand("cd " + quote(dir_.string()) + " && " +
                                  quote((kApps / "vpslides").string()) +
                                  " --display=png:shots --keys='wait:3000 Esc' SHOW.SCR 2>&1");
    EXPECT_EQ(r.code, 0) << r.output;
    for (int n = 1; n < 20; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.png", n);
      const Image img = readPng(dir_ / "shots" / name);
      if (img.width == 320 && img.height == 200) return img;
    }
    ADD_FAILURE() << "no 320x200 snapshot";
    return {};
  }
  // Shows the picture, waits for it to settle, and leaves with Esc.
  void showAndLeave(PtyRun& run, const std::string& settledMark) {
    ASSERT_TRUE(run.readUntil([&](const std::string& o) {
      return o.find(settledMark) != std::string::npos;
    })) << run.output().substr(0, 2000);
    // Shorter than a second: the title screen's clock ticks on the other screen.
    run.readUntilQuiet(700ms);
    run.send("\x1b");
    EXPECT_EQ(run.exitCode(), 0);
  }
  fs::path dir_;
};

// The last sixel image in out, decoded by ImageMagick; empty when there is none yet.
Image lastSixel(const std::string& out, const fs::path& dir) {
  for (size_t at = out.rfind("\x1bP"); at != std::string::npos;
       at = at ? out.rfind("\x1bP", at - 1) : std::string::npos) {
    const size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) continue;
    std::ofstream(dir / "shown.six", std::ios::binary) << out.substr(at, end + 2 - at);
    const auto r = lumi::testing::runCommand("convert " + quote("sixel:" + (dir / "shown.six").string()) +
                                             " " + quote("png:" + (dir / "shown.png").string()) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.output;
    return readPng(dir / "shown.png");
  }
  return {};
}

// The last complete kitty image in out, its chunks decoded; empty when there is none.
Image lastKitty(const std::string& out) {
  for (size_t begin = out.rfind("\x1b_Ga=T"); begin != std::string::npos;
       begin = begin ? out.rfind("\x1b_Ga=T", begin - 1) : std::string::npos) {
    Image img;
    if (std::sscanf(out.c_str() + begin, "\x1b_Ga=T,f=32,s=%d,v=%d", &img.width, &img.height) != 2)
      continue;
    // The image comes in chunks, each encoded on its own; the one with m=0 is the last.
    std::string rgba;
    bool complete = false;
    for (size_t at = out.find("\x1b_G", begin + 1); at != std::string::npos && !complete;
         at = out.find("\x1b_G", at + 1)) {
      const size_t semi = out.find(';', at);
      const size_t end = out.find("\x1b\\", at);
      if (end == std::string::npos) break;
      if (semi != std::string::npos && semi < end)
        rgba += base64Decode(out.substr(semi + 1, end - semi - 1));
      complete = out.compare(at, 6, "\x1b_Gm=0") == 0;
    }
    if (!complete || rgba.size() != static_cast<size_t>(img.width) * img.height * 4) continue;
    for (size_t i = 0; i < rgba.size(); i += 4)
      img.rgb.insert(img.rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    return img;
  }
  return {};
}

// Reads until the last picture shown, of boxW x boxH, is `native` scaled; the show
// draws a picture as it decodes it, so earlier ones are parts of it.
void waitForPicture(PtyRun& run, const std::function<Image(const std::string&)>& last,
                    const Image& native, int boxW, int boxH, int tolerance) {
  size_t seen = 0;
  int bad = -1;
  Image shown;
  const bool settled = run.readUntil([&](const std::string& o) {
    if (o.size() == seen) return false;
    seen = o.size();
    shown = last(o);
    if (shown.width != boxW || shown.height != boxH) return false;
    bad = differences(shown, boxW, boxH, native, tolerance);
    return bad == 0;
  });
  if (!settled) {
    run.readUntilQuiet(1000ms);
    shown = last(run.output());
    bad = shown.width == boxW && shown.height == boxH
              ? differences(shown, boxW, boxH, native, tolerance)
              : -1;
  }
  EXPECT_EQ(shown.width, boxW);
  EXPECT_EQ(shown.height, boxH);
  EXPECT_EQ(bad, 0) << "channels that differ from the snapshot";
}

TEST_F(TerminalPictures, SixelPictureIsTheSnapshotScaledToFourByThree) {
  const Image native = snapshot();
  ASSERT_EQ(native.width, 320);
  // 100x40 cells of 8x16: 800x624 pixels above the status line, room for twice across.
  auto run = start({"--terminal-graphics=sixel"}, {"TERM=xterm-256color"}, 100, 40, 8, 16);
  // Sixel colours are in percent: within 3 of 255.
  waitForPicture(
      *run, [&](const std::string& o) { return lastSixel(o, dir_); }, native, 640, 480, 3);
  run->send("\x1b");
  EXPECT_EQ(run->exitCode(), 0);
  // The picture is centred above the status line, which names the way it is shown.
  EXPECT_NE(run->output().find("\x1b[5;11H\x1bP"), std::string::npos);
  EXPECT_NE(run->output().find("320x200 graphics, sixel x2"), std::string::npos);
}

TEST_F(TerminalPictures, KittyPictureIsTheSnapshotScaledToFourByThree) {
  const Image native = snapshot();
  ASSERT_EQ(native.width, 320);
  // Cells of 10x20 the terminal tells when asked (the window size has no pixels):
  // 50x16 cells are 500x300 pixels above the status line, room for the picture once.
  auto run = start({"--terminal-graphics=kitty"}, {"TERM=xterm-256color"}, 50, 16, 0, 0);
  run->replies["\x1b[16t"] = "\x1b[6;20;10t";
  run->replies["\x1b[c"] = "\x1b[?62;4c";
  waitForPicture(*run, lastKitty, native, 320, 240, 0);
  const size_t before = run->output().size();
  run->send("\x1b");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_NE(run->output().find("\x1b_Ga=T,f=32,s=320,v=240,c=32,r=12"), std::string::npos);
  // Leaving takes kitty's pictures away: text drawn over them would not.
  EXPECT_NE(run->output().find("\x1b_Ga=d,", before), std::string::npos);
}

// A terminal that says its cells are larger than any font's (or than its text area
// holds) gets pictures of the size its real cells take, not of gigabytes.
TEST_F(TerminalPictures, KittyPicturesKeepToTheCellsATerminalCanHave) {
  const Image native = snapshot();
  ASSERT_EQ(native.width, 320);
  struct Case {
    const char* cell;    // the answer to the cell size
    const char* area;    // the answer to the text area, "" for none
    const char* placed;  // the picture as sent: its size and cells
  };
  const Case cases[] = {
      // Not believed, nor anything else said: the small cell every terminal has.
      {"\x1b[6;100;100t", "", "s=320,v=240,c=40,r=15"},
      // The text area of 500x320 pixels shared among 50x16 cells: 10x20.
      {"\x1b[6;999;999t", "\x1b[4;320;500t", "s=320,v=240,c=32,r=12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed);
    auto run = start({"--terminal-graphics=kitty"}, {"TERM=xterm-256color"}, 50, 16, 0, 0);
    run->replies["\x1b[16t"] = c.cell;
    if (*c.area) run->replies["\x1b[14t"] = c.area;
    run->replies["\x1b[c"] = "\x1b[?62;4c";
    waitForPicture(*run, lastKitty, native, 320, 240, 0);
    run->send("\x1b");
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_NE(run->output().find(std::string("\x1b_Ga=T,f=32,") + c.placed), std::string::npos);
  }
}

// Answers the terminal gives long after they were asked for come in where keys do; not
// one of them is a key (the Esc they start with would end vpsetup on its first field).
TEST_F(TerminalPictures, LateAnswersOfTheTerminalAreNoKeys) {
  std::vector<std::string> args = {(kApps / "vpsetup").string(), "--display=terminal"};
  PtyRun run(dir_, args, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"},
             winsize{25, 80, 0, 0});
  ASSERT_TRUE(run.readUntil(
      [](const std::string& o) { return o.find("Background Color") != std::string::npos; }));
  run.readUntilQuiet(500ms);
  // The cell size, the text area and the device attributes, a colour ended by BEL and
  // by ST, a setting (DCS), kitty's answer (APC), one answer cut in two.
  for (const char* answer :
       {"\x1b[6;20;10t", "\x1b[4;500;800t\x1b[?62;4c", "\x1b]11;rgb:0000/0000/0000\a",
        "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", "\x1bP1$r0m\x1b\\", "\x1b_Gi=1;OK\x1b\\", "\x1b[>41;3",
        "80;0c"}) {
    run.send(answer);
    std::this_thread::sleep_for(5ms);
  }
  run.readUntilQuiet(1000ms);
  EXPECT_TRUE(run.running()) << "an answer ended the program";
  // Keys still come through: Esc on the first field quits.
  run.send("\x1b");
  EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(TerminalPictures, MosaicsWithoutColoursHaveNoColourSequences) {
  auto run =
      start({"--terminal-graphics=symbols"}, {"TERM=xterm-256color", "NO_COLOR=1"}, 100, 40, 0, 0);
  showAndLeave(*run, "graphics, symbols");
  EXPECT_EQ(colourSequences(run->output()), 0);
  // Block elements make up the picture.
  EXPECT_NE(run->output().find("\u2580"), std::string::npos);
  // With colours, the same picture has them.
  auto coloured = start({"--terminal-graphics=symbols"}, {"TERM=xterm-256color"}, 100, 40, 0, 0);
  showAndLeave(*coloured, "graphics, symbols");
  EXPECT_GT(colourSequences(coloured->output()), 100);
}

// Mosaics are as 4:3 as pictures: cells of 10x16 pixels, told by the window size or
// answered when asked, take 83 columns of the 100 for the 39 rows above the status
// line (cells of 8x16 would take all 100), so the rows start in column 9.
TEST_F(TerminalPictures, MosaicsTakeTheShapeOfTheTerminalsCells) {
  struct Case {
    int cellW, cellH;   // in the window size; 0 when it has no pixels
    const char* reply;  // the answer to the cell size, "" for none
  };
  for (const Case& c : {Case{10, 16, ""}, Case{0, 0, "\x1b[6;16;10t"}}) {
    SCOPED_TRACE(c.cellW);
    auto run = start({"--terminal-graphics=symbols"}, {"TERM=xterm-256color"}, 100, 40, c.cellW, c.cellH);
    if (*c.reply) run->replies["\x1b[16t"] = c.reply;
    run->replies["\x1b[c"] = "\x1b[?62;4c";
    showAndLeave(*run, "graphics, symbols");
    EXPECT_NE(run->output().find("\x1b[1;9H"), std::string::npos);
    EXPECT_NE(run->output().find("\x1b[39;9H"), std::string::npos);
  }
}

// Without a sound card, the sound library's complaints (eight lines of alsa-lib's) stay
// off the terminal; one line says there is no sound.
TEST_F(TerminalPictures, NoSoundCardIsOneLineNotTheSoundLibrarysOwn) {
  std::vector<std::string> args = {(kApps / "vpslides").string(), "--display=terminal",
                                   "--terminal-graphics=symbols", "SHOW.SCR"};
  PtyRun run(dir_, args, {"TERM=xterm-256color", "LANG=C.UTF-8"}, winsize{40, 100, 0, 0});
  run.replies["\x1b[c"] = "\x1b[?62;4c";
  showAndLeave(run, "graphics, symbols");
  EXPECT_EQ(run.output().find("ALSA lib"), std::string::npos) << run.output().substr(0, 2000);
  const size_t said = run.output().find("no sound");
  if (said != std::string::npos) {
    EXPECT_EQ(run.output().find("no sound", said + 1), std::string::npos);
  }
}

TEST_F(TerminalPictures, TwoScreensSideBySideWhenWideElseShiftF12Switches) {
  std::ofstream(dir_ / "DUAL.SCR") << "FSHAPES.GIF\nM5\nW\nQ\n";
  // 170 columns: the script listing at the left, the picture at the right.
  auto wide = start({"--machine=mda+vga", "--terminal-graphics=sixel"}, {"TERM=xterm-256color"},
                    170, 30, 8, 16, "DUAL.SCR");
  showAndLeave(*wide, "sixel");
  const std::string& out = wide->output();
  EXPECT_NE(out.find("FSHAPES.GIF"), std::string::npos);
  // The right pane starts at column 85; the picture is centred in it.
  const size_t image = out.rfind("\x1bP");
  ASSERT_NE(image, std::string::npos);
  const size_t move = out.rfind("\x1b[", image);
  int row = 0, col = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + move, "\x1b[%d;%dH", &row, &col), 2);
  EXPECT_GT(col, 85);
  EXPECT_EQ(out.find("Shift-F12"), std::string::npos);

  // 100 columns: one at a time, the picture rather than the listing beside it;
  // Shift-F12 shows the listing.
  auto narrow = start({"--machine=mda+vga", "--terminal-graphics=sixel"}, {"TERM=xterm-256color"},
                      100, 40, 8, 16, "DUAL.SCR");
  ASSERT_TRUE(narrow->readUntil([](const std::string& o) {
    return o.find("colour: 320x200 graphics, sixel x2") != std::string::npos;
  })) << narrow->output().substr(0, 2000);
  narrow->readUntilQuiet(1500ms);
  EXPECT_NE(narrow->output().find("Shift-F12 other screen"), std::string::npos);
  const size_t before = narrow->output().size();
  narrow->send("\x1b[24;2~");
  EXPECT_TRUE(narrow->readUntil([&](const std::string& o) {
    return o.find("FSHAPES.GIF", before) != std::string::npos &&
           o.find("mono: 80x25 text", before) != std::string::npos;
  })) << narrow->output().substr(before);
  narrow->send("\x1b");
  EXPECT_EQ(narrow->exitCode(), 0);
}

TEST_F(TerminalPictures, TonesRingTheBellWhereNoSoundDeviceReachesTheUser) {
  // Over ssh: a refused key beeps (Ctrl-C in a field of vpsetup) and the bell rings.
  std::vector<std::string> args = {(kApps / "vpsetup").string(), "--display=terminal"};
  PtyRun run(dir_, args,
             {"TERM=xterm-256color", "LANG=C.UTF-8", "SSH_CONNECTION=10.0.0.1 22 10.0.0.2 22"},
             winsize{25, 80, 0, 0});
  ASSERT_TRUE(run.readUntil(
      [](const std::string& o) { return o.find("Background Color") != std::string::npos; }));
  run.readUntilQuiet(500ms);
  const size_t before = run.output().size();
  run.send("\x03");
  EXPECT_TRUE(run.readUntil(
      [&](const std::string& o) { return o.find('\a', before) != std::string::npos; }, 5s));
  run.send("\x1c");
  EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(TerminalPictures, TerminalSettingsAreBackAfterSigtermAndSighup) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    auto run = start({"--terminal-graphics=sixel"}, {"TERM=xterm-256color"}, 100, 40, 8, 16);
    ASSERT_TRUE(run->readUntil(
        [](const std::string& o) { return o.find("sixel x2") != std::string::npos; }));
    // The program has the terminal in raw mode now.
    EXPECT_NE(run->now().c_lflag & ICANON, run->before().c_lflag & ICANON);
    run->signal(sig);
    run->exitCode();
    const termios a = run->before();
    const termios b = run->now();
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(0, std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc));
    // The full screen is left too.
    EXPECT_NE(run->output().rfind("\x1b[?1049l"), std::string::npos);
  }
}

}  // namespace
