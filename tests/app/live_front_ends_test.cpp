// The programs as a person uses them: vpsetup driven through a full edit in a terminal
// (tmux) and vpslides in a window (Xvfb), checked where the person would look: the
// terminal's text and colours, the window's picture, the saved settings file, the exit;
// and where no display answers, a clear refusal or the next front end, never a hang. A
// start-up message outlives the window or terminal it was shown in. Every program, server
// and terminal session a test starts is ended with its process group in TearDown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "rgb_image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kApps = LUMI_BINARY_DIR "/src/app";

using lumi::testing::Child;
using lumi::testing::quote;
using lumi::testing::readFile;
using lumi::testing::waitFor;

std::string run(const std::string& cmd) { return lumi::testing::runCommand(cmd + " 2>&1").output; }

int exitCode(const std::string& cmd) { return lumi::testing::runCommand(cmd + " >/dev/null 2>&1").code; }

bool haveTool(const std::string& name) { return exitCode("command -v " + name + " >/dev/null 2>&1") == 0; }

// CPU seconds a process has used so far (user and system), or -1.
double cpuSeconds(const std::string& pid) {
  std::istringstream stat(readFile("/proc/" + pid + "/stat"));
  std::string field;
  const std::string all = stat.str();
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  if (f.size() < 13) return -1;
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process running `exe` (a path unique to the test), or "".
std::string pidOf(const fs::path& exe) {
  std::string out = run("pgrep -f -n " + quote("^" + exe.string()));
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.find_first_not_of("0123456789") == std::string::npos ? out : "";
}

// Waiting for a key must leave the host's cores alone: a generous bound over 3 s, once
// the program has settled (used no CPU for half a second).
void expectQuietWhileWaiting(const fs::path& exe) {
  const std::string pid = pidOf(exe);
  ASSERT_FALSE(pid.empty()) << "no process for " << exe;
  double last = cpuSeconds(pid);
  ASSERT_TRUE(waitFor([&] {
    std::this_thread::sleep_for(500ms);
    const double now = cpuSeconds(pid);
    const bool settled = now - last < 0.01;
    last = now;
    return settled;
  })) << "the program never settled";
  const double before = cpuSeconds(pid);
  std::this_thread::sleep_for(3s);
  const double used = cpuSeconds(pid) - before;
  EXPECT_LT(used, 0.6) << "CPU seconds used in 3 s of waiting for a key";
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the programs keep DOS paths of at most 78 characters.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / ("lumi_live_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::hash<std::string>{}(test) % 100000));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "BIN");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A private copy of a program, so its settings file lands in the scratch folder.
  fs::path install(const std::string& program, const std::string& folder = "BIN") {
    fs::create_directories(dir_ / folder);
    const fs::path exe = dir_ / folder / program;
    fs::copy_file(kApps / program, exe, fs::copy_options::overwrite_existing);
    return exe;
  }
  fs::path dir_;
};

// A display name no X server serves.
std::string deadDisplay() {
  for (int n = 700;; ++n) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
}

// How a run ended: its exit code, what it printed on each stream.
struct Ending {
  int code = -1;
  std::string out;
  std::string err;
};

// SDL unloads the X11 and D-Bus libraries it opened when it quits or fails to start,
// leaving their own allocations behind where a leak checker can no longer name them; the
// processes that try a window run without leak detection (every other test keeps it).
std::string withoutLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + quote(std::string(asan ? asan : "") + ":detect_leaks=0");
}

// Runs vpslides in dir with standard input not a terminal.
Ending runSlides(const fs::path& dir, const std::string& env, const std::string& args) {
  const lumi::testing::CommandRun r = lumi::testing::runCommand(
      "cd " + quote(dir.string()) + " && env -u WAYLAND_DISPLAY " + env + " " + withoutLeakCheck() +
          " SDL_AUDIODRIVER=dummy " +
          quote((kApps / "vpslides").string()) + " " + args + " </dev/null 2>err.log",
      60s);
  return {r.code, r.output, readFile(dir / "err.log")};
}

// ---- no display ----

using NoDisplay = Scratch;

// Asked for a window where none can open: one line saying why, code 2, no hang.
TEST_F(NoDisplay, WindowIsRefusedWithOneLineAndTheDefaultFallsBackToThePrintedScreen) {
  for (const std::string& env : {std::string("-u DISPLAY"), "DISPLAY=" + deadDisplay()}) {
    SCOPED_TRACE(env);
    const Ending refused = runSlides(dir_, env, "--display=window MISSING");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err.find("vpslides: cannot open a window"), 0u) << refused.err;
    EXPECT_NE(refused.err.find("(SDL: "), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(refused.out, "");
    // Without --display the same run shows its screen as printed text, and the start-up
    // message, a failure, goes to standard error.
    const Ending fallback = runSlides(dir_, env, "MISSING");
    EXPECT_EQ(fallback.code, 2);
    EXPECT_NE(fallback.err.find("Slide Show Version 8.21"), std::string::npos) << fallback.err;
    EXPECT_NE(fallback.err.find("Script File not found!\n"), std::string::npos) << fallback.err;
    EXPECT_EQ(fallback.out, "");
  }
}

// ---- terminal ----

class Terminal : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    if (!haveTool("tmux")) {
#ifdef __SANITIZE_ADDRESS__
      GTEST_SKIP() << "tmux is missing (Debian package tmux)";
#else
      FAIL() << "tmux is missing: install the Debian package tmux (scripts/deps.sh)";
#endif
    }
  }
  void TearDown() override {
    // The pane's shell leads the process group of everything started in it.
    stop();
    Scratch::TearDown();
  }
  // Starts `command` in an 80x25 terminal of type `term`; its exit code goes to the file rc.
  void start(const std::string& command, const std::string& term = "xterm-256color") {
    // A server of our own, so that ending it ends nobody else's sessions; a new one for
    // each terminal, since a server killed a moment ago may still hold its socket.
    tmux_ = "tmux -L lumi-test-" + std::to_string(::getpid()) + "-" + std::to_string(++servers_) + " -f /dev/null ";
    const std::string shell = "TERM=" + term + " " + command + "; echo $? > " +
                              quote((dir_ / "rc").string()) + "; exec sleep 600";
    ASSERT_EQ(exitCode(tmux_ + "new-session -d -s main -x 80 -y 25 " + quote(shell)), 0);
    const std::string ids = run(tmux_ + "display-message -p -t main '#{pid} #{pane_pid}'");
    std::istringstream(ids) >> serverPid_ >> panePid_;
    ASSERT_GT(panePid_, 0) << ids;
  }
  // Ends the terminal and what runs in it.
  void stop() {
    if (panePid_ > 0) ::kill(-panePid_, SIGKILL);
    if (serverPid_ > 0) {
      exitCode(tmux_ + "kill-server");
      ::kill(serverPid_, SIGKILL);
    }
    panePid_ = serverPid_ = 0;
    fs::remove(dir_ / "rc");
  }
  // Types keys, then waits until the screen or the cursor shows them taken (a key that
  // changes nothing visible costs a second).
  void keys(const std::string& args) {
    const std::string before = view();
    exitCode(tmux_ + "send-keys -t main " + args);
    waitFor([&] { return view() != before; }, 1s);
  }
  void text(const std::string& s) { keys("-l " + quote(s)); }
  std::string screen(bool colours = false) {
    return run(tmux_ + "capture-pane -p " + std::string(colours ? "-e " : "") + "-t main");
  }
  std::string view() { return screen() + run(tmux_ + "display-message -p -t main '#{cursor_x},#{cursor_y}'"); }
  bool shows(const std::string& s) {
    return waitFor([&] { return screen().find(s) != std::string::npos; });
  }
  std::string exitStatus() {
    waitFor([&] { return fs::exists(dir_ / "rc") && !readFile(dir_ / "rc").empty(); });
    return readFile(dir_ / "rc");
  }
  std::string tmux_;    // the tmux command with our server's socket
  int servers_ = 0;     // servers started so far
  pid_t serverPid_ = 0; // the tmux server
  pid_t panePid_ = 0;   // the shell in the pane
};

TEST_F(Terminal, FullEditOfTheSettingsTypedByHandMatchesTheScriptedOne) {
  const fs::path exe = install("vpsetup");
  start(quote(exe.string()) + " --display=terminal");
  ASSERT_TRUE(shows("Color Install and Configuration Control")) << screen();
  ASSERT_TRUE(shows("SCREEN TOP:    Background Color")) << screen();
  // The title band in its colours: bright white on blue.
  EXPECT_NE(screen(true).find("\x1b[44m"), std::string::npos);
  expectQuietWhileWaiting(exe);
  // Ctrl-C is the program's key (it beeps in a field), not the end of the process.
  keys("C-c");
  EXPECT_TRUE(pidOf(exe) != "") << "Ctrl-C ended the program";

  text("1");
  keys("Enter");
  keys("Enter");
  keys("Enter");
  text("0");
  for (int i = 0; i < 6; ++i) keys("Enter");
  ASSERT_TRUE(shows("Force video mode")) << screen();
  text("c");
  keys("Enter");
  text("2");
  keys("Enter");
  keys("Enter");
  text("j");
  keys("Enter");
  text("s");
  keys("Enter");
  keys("C-y");
  text("64");
  keys("Enter");
  text("*.RLE");
  keys("Enter");
  keys("Enter");
  keys("BSpace");
  text("y");
  keys("Enter");
  text("C:\\TEMP");
  keys("Enter");
  ASSERT_TRUE(shows("[F4] Directory mask ______ *.RLE")) << screen();
  EXPECT_NE(screen().find("C:\\TEMP"), std::string::npos) << screen();
  keys("Enter");
  EXPECT_EQ(exitStatus(), "0\n");
  // The terminal is back as it was: the program's screen is gone.
  EXPECT_EQ(screen().find("Force video mode"), std::string::npos) << screen();

  // The same keys from a script give the same file.
  const fs::path scripted = install("vpsetup", "SCRIPTED");
  const std::string script =
      "\"1\" Enter Enter Enter \"0\" Enter Enter Enter Enter Enter Enter"
      " \"c\" Enter \"2\" Enter Enter \"j\" Enter \"s\" Enter"
      " Ctrl-Y \"64\" Enter \"*.RLE\" Enter Enter Backspace \"y\" Enter"
      " \"C:\\\\TEMP\" Enter Enter";
  ASSERT_EQ(exitCode(quote(scripted.string()) + " --display=none --keys=" + quote(script)), 0);
  const std::string typed = readFile(dir_ / "BIN" / "VUPIX.CFG");
  EXPECT_EQ(typed.size(), 183u);
  EXPECT_EQ(typed, readFile(dir_ / "SCRIPTED" / "VUPIX.CFG"));
}

TEST_F(Terminal, CtrlBackslashLeavesWithoutSavingAndDumbTerminalsAreRefused) {
  const fs::path exe = install("vpsetup");
  start(quote(exe.string()) + " --display=terminal");
  ASSERT_TRUE(shows("Color Install and Configuration Control")) << screen();
  text("1");
  keys("Enter");
  keys("'C-\\'");
  EXPECT_EQ(exitStatus(), "0\n");
  EXPECT_FALSE(fs::exists(dir_ / "BIN" / "VUPIX.CFG"));

  const std::string out =
      run("{ TERM=dumb " + quote((kApps / "pcdemo").string()) + " --display=terminal 2>&1; echo rc=$?; }");
  EXPECT_NE(out.find("TERM is dumb"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

// The colours of one line of `capture-pane -e`, cell by cell: (foreground, background,
// bold), each colour an ANSI number or -1 for the terminal's own.
struct CellColours {
  int fg = -1;
  int bg = -1;
  bool bold = false;
};
std::vector<CellColours> lineColours(const std::string& line) {
  std::vector<CellColours> cells;
  CellColours now;
  for (size_t i = 0; i < line.size();) {
    if (line.compare(i, 2, "\x1b[") == 0) {
      const size_t end = line.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') {
        std::istringstream params(line.substr(i + 2, end - i - 2));
        std::string p;
        std::vector<int> codes;
        while (std::getline(params, p, ';')) codes.push_back(p.empty() ? 0 : std::atoi(p.c_str()));
        if (codes.empty()) codes.push_back(0);
        for (size_t k = 0; k < codes.size(); ++k) {
          const int c = codes[k];
          if (c == 0) now = {};
          else if (c == 1) now.bold = true;
          else if (c == 22) now.bold = false;
          else if (c >= 30 && c <= 37) now.fg = c - 30;
          else if (c == 39) now.fg = -1;
          else if (c >= 40 && c <= 47) now.bg = c - 40;
          else if (c == 49) now.bg = -1;
          else if (c >= 90 && c <= 97) now.fg = c - 90 + 8;
          else if (c >= 100 && c <= 107) now.bg = c - 100 + 8;
          else if ((c == 38 || c == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            (c == 38 ? now.fg : now.bg) = codes[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    // One cell a character (UTF-8 continuation bytes belong to the one before).
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) cells.push_back(now);
    ++i;
  }
  return cells;
}

// On terminals of 8 colours and 64 colour pairs, vpsetup's grid of 16 text colours on 8
// backgrounds needs every pair there is: each letter in its own colours (the bright ones
// bold), and, once drawn, not a byte more while the program waits for a key but the
// clock's seconds.
TEST_F(Terminal, ColourGridIsRightAndAKeyWaitQuietOnTerminalsOfSixtyFourPairs) {
  const fs::path exe = install("vpsetup");
  // CGA colour numbers as ANSI numbers.
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (const char* term : {"xterm", "linux", "screen"}) {
    SCOPED_TRACE(term);
    start("LANG=C.UTF-8 " + quote(exe.string()) + " --display=terminal", term);
    ASSERT_TRUE(shows("[ Text Colors A - P ]")) << screen();
    ASSERT_TRUE(shows("7  A   B   C   D   E   F   G   H   I   J   K   L   M   N   O   P")) << screen();
    std::this_thread::sleep_for(500ms);
    std::vector<std::string> lines;
    std::istringstream capture(screen(true));
    for (std::string l; std::getline(capture, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 23u);
    std::string wrong;
    for (int b = 0; b < 8; ++b) {
      const std::vector<CellColours> cells = lineColours(lines[static_cast<size_t>(15 + b)]);
      for (int f = 0; f < 16; ++f) {
        const size_t col = static_cast<size_t>(16 + 4 * f);
        ASSERT_LT(col, cells.size());
        const CellColours& c = cells[col];
        if (c.fg != kAnsi[f & 7] || c.bg != kAnsi[b] || c.bold != (f >= 8)) {
          wrong += std::string(" ") + char('A' + f) + std::to_string(b) + "=" + std::to_string(c.fg) +
                   "/" + std::to_string(c.bg) + (c.bold ? "b" : "");
        }
      }
    }
    EXPECT_EQ(wrong, "") << "letter and background = ANSI colours shown";
    // A key wait writes nothing but the clock: two or three ticks of some 60 bytes.
    const fs::path written = dir_ / (std::string("written-") + term);
    ASSERT_EQ(exitCode(tmux_ + "pipe-pane -o -t main " + quote("cat >> " + quote(written.string()))), 0);
    std::this_thread::sleep_for(2s);
    const std::string bytes = readFile(written);
    EXPECT_LT(bytes.size(), 400u) << "bytes written in 2 s of a key wait: " << bytes.substr(0, 400);
    keys("'C-\\'");
    EXPECT_EQ(exitStatus(), "0\n");
    stop();
  }
}

// No window opens here, so the terminal takes the run; the start-up message is still
// there once the terminal is restored.
TEST_F(Terminal, StartUpMessageStaysAfterTheTerminalIsRestored) {
  start(withoutLeakCheck() + " DISPLAY=" + deadDisplay() + " " + quote((kApps / "vpslides").string()) +
        " --machine=mda");
  EXPECT_EQ(exitStatus(), "2\n");
  EXPECT_NE(screen().find("Graphics monitor required!"), std::string::npos) << screen();
}

// lumiscope view leaves the terminal as it was: no title screen of the show's is printed
// after it.
TEST_F(Terminal, ViewLeavesTheTerminalAsItWas) {
  start(withoutLeakCheck() + " DISPLAY=" + deadDisplay() +
        " SDL_AUDIODRIVER=dummy " + quote((kApps / "lumiscope").string()) + " view --once --delay=1 " +
        quote((kApps / "PLASMA.GIF").string()));
  EXPECT_EQ(exitStatus(), "0\n");
  EXPECT_EQ(screen().find("Slide Show"), std::string::npos) << screen();
}

// lumiscope view's keys act at once in the terminal, not when a picture's pause ends (an
// hour here): the status line names each picture (its name escaped), its number, the
// machine and the mode, Tab shows the same picture on the next machine of the list, and
// Ctrl-\ ends the show.
TEST_F(Terminal, ViewAnswersItsKeysAtOnceAndNamesThePicture) {
  fs::create_directories(dir_ / "pics");
  fs::copy_file(kApps / "PLASMA.GIF", dir_ / "pics" / "a\x1b]0;title\x07.gif");
  fs::copy_file(kApps / "SHAPES.GIF", dir_ / "pics" / "b.gif");
  fs::copy_file(kApps / "SKYLINE.GIF", dir_ / "pics" / "c.gif");
  const std::string view = withoutLeakCheck() + " DISPLAY=" + deadDisplay() + " SDL_AUDIODRIVER=dummy " +
                           quote((kApps / "lumiscope").string()) + " view --terminal-graphics=symbols --delay=3600 " +
                           "--machines=cga:1,herc,vga " + quote((dir_ / "pics").string());
  start(view);
  ASSERT_TRUE(shows("'a'$'\\033'']0;title'$'\\a''.gif'  1 of 3  vga M8")) << screen();
  const std::pair<const char*, const char*> steps[] = {
      {"Right", "b.gif  2 of 3  vga M8"},  {"Tab", "b.gif  2 of 3  cga M1"}, {"BTab", "b.gif  2 of 3  vga M8"},
      {"BTab", "b.gif  2 of 3  herc MH"},  {"End", "c.gif  3 of 3  herc MH"}, {"Home", "1 of 3  herc MH"},
  };
  for (const auto& [key, status] : steps) {
    keys(key);
    ASSERT_TRUE(shows(status)) << key << "\n" << screen();
  }
  keys("'C-\\'");
  EXPECT_EQ(exitStatus(), "0\n");
  stop();
  // q ends it too.
  start(view);
  ASSERT_TRUE(shows("1 of 3  vga M8")) << screen();
  keys("q");
  EXPECT_EQ(exitStatus(), "0\n");
}

// A terminal that cannot show the run (TERM=dumb) is named, with exit code 2, rather than
// a show of nothing; so is a text screen the terminal was too small for.
TEST_F(Terminal, ATerminalThatCannotShowTheRunSaysSo) {
  start(withoutLeakCheck() + " DISPLAY=" + deadDisplay() +
            " SDL_AUDIODRIVER=dummy " + quote((kApps / "lumiscope").string()) + " view --once --delay=1 " +
            quote((kApps / "PLASMA.GIF").string()),
        "dumb");
  EXPECT_EQ(exitStatus(), "2\n");
  EXPECT_NE(screen().find("TERM is dumb"), std::string::npos) << screen();
  stop();
  // The terminal says it has 60x20 cells.
  const fs::path exe = install("vpsetup");
  start("stty rows 20 cols 60; " + withoutLeakCheck() + " SDL_AUDIODRIVER=dummy " + quote(exe.string()) +
        " --display=terminal --keys='wait:1500 Esc'");
  EXPECT_EQ(exitStatus(), "0\n");
  EXPECT_NE(screen().find("too small"), std::string::npos) << screen();
}

// ---- window ----

using Image = lumi::testing::RgbImage;
using lumi::testing::readPng;

// Blocks of a 16x10 grid whose mean colour differs between the native picture and the
// window's (which fills a 4:3 window); the clock's cells at the top left are left out, as
// it may tick between the two pictures. Every block counts when either is unreadable.
int blockMismatches(const Image& native, const Image& window) {
  constexpr int bx = 16, by = 10;
  if (native.width == 0 || window.width == 0) return bx * by;
  int wrong = 0;
  for (int j = 0; j < by; ++j) {
    for (int i = 0; i < bx; ++i) {
      if (j == 0 && i < 3) continue;
      const auto a = native.mean(i * native.width / bx, j * native.height / by,
                                 (i + 1) * native.width / bx, (j + 1) * native.height / by);
      const auto b = window.mean(i * window.width / bx, j * window.height / by,
                                 (i + 1) * window.width / bx, (j + 1) * window.height / by);
      for (size_t c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > 12.0) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

class Window : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    for (const auto& [tool, package] : {std::pair{"Xvfb", "xvfb"}, std::pair{"xdotool", "xdotool"},
                                        std::pair{"import", "imagemagick"}}) {
      if (!haveTool(tool)) {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << tool << " is missing (Debian package " << package << ")";
#else
        FAIL() << tool << " is missing: install the Debian package " << package << " (scripts/deps.sh)";
#endif
      }
    }
    // The server picks a free display and writes its number once it accepts clients; it
    // stays up between one client and the next (a reset would refuse the program).
    ASSERT_TRUE(server_.start("exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null", true));
    ASSERT_TRUE(server_.awaitOutput("\n", 30s)) << "Xvfb did not start";
    display_ = ":" + server_.output().substr(0, server_.output().find('\n'));
    // Ready once it has answered a first client (it builds its keymap for the first).
    ASSERT_TRUE(waitFor([&] { return x("xdotool getdisplaygeometry").find("1280 1024") != std::string::npos; }))
        << "Xvfb does not answer";
  }
  void TearDown() override {
    program_.stop();
    server_.stop();
    Scratch::TearDown();
  }
  // An X client run on our display; one that hangs (waiting on a window that went) is
  // ended after a while.
  std::string x(const std::string& command) {
    return lumi::testing::runCommand("DISPLAY=" + display_ + " " + command + " 2>&1", 30s).output;
  }
  // Starts a program in the scratch folder on our display, its output in out.log and
  // err.log.
  void startProgram(const fs::path& exe, const std::string& args) {
    ASSERT_TRUE(program_.start("cd " + quote(dir_.string()) + " && exec env DISPLAY=" + display_ +
                               " " + withoutLeakCheck() + " SDL_AUDIODRIVER=dummy " +
                               quote(exe.string()) + " " + args +
                               " >out.log 2>err.log"));
  }
  // The exit code of the program, once it has ended.
  std::optional<int> programEnd() { return program_.wait(30s); }
  std::string logs() { return readFile(dir_ / "out.log") + readFile(dir_ / "err.log"); }
  Child server_;         // Xvfb
  Child program_;        // the program under test
  std::string display_;  // ":N" of our server
};

TEST_F(Window, ShowsTheScreenLiveTakesScreenshotsAndEndsOnAKey) {
  const fs::path exe = install("vpslides");
  std::ofstream(dir_ / "SHOW.SCR") << "W\nQ\n";
  startProgram(exe, "--display=window SHOW.SCR");

  // The title names the program and the mode.
  std::string id;
  ASSERT_TRUE(waitFor([&] {
    id = x("xdotool search --name '^vpslides - 80x25 text'");
    id = id.substr(0, id.find('\n'));
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  })) << id << logs();
  // The title screen is up once the program waits for a key.
  expectQuietWhileWaiting(exe);
  ASSERT_TRUE(program_.running()) << "ended early: " << logs();
  x("xdotool windowfocus --sync " + id);
  x("xdotool key F12");
  const fs::path shot = dir_ / "vpslides-0001.png";
  ASSERT_TRUE(waitFor([&] { return fs::exists(shot) && readPng(shot).width > 0; })) << x("ls " + quote(dir_.string()));
  // The window may show the picture a moment after the program made it.
  auto windowMatches = [&] {
    x("import -window " + id + " " + quote((dir_ / "window.png").string()));
    return blockMismatches(readPng(shot), readPng(dir_ / "window.png")) == 0;
  };
  waitFor(windowMatches, 10s);

  const Image native = readPng(shot);
  const Image window = readPng(dir_ / "window.png");
  ASSERT_EQ(native.width, 720);  // the VGA text screen at its own resolution
  ASSERT_EQ(native.height, 400);
  ASSERT_GT(window.width, 0);
  // The window is 4:3 and the picture fills it.
  EXPECT_EQ(window.width * 3, window.height * 4);
  EXPECT_EQ(blockMismatches(native, window), 0);
  // The title band is the program's blue.
  const auto band = native.mean(120, 2, 260, 14);
  EXPECT_GT(band[2], 120);
  EXPECT_LT(band[0], 60);

  x("xdotool key Escape");
  EXPECT_EQ(programEnd(), 0) << logs();
}

// lumiscope view in a window: the title names the picture, its number, the machine and
// the mode, and the keys act at once (the pause is an hour).
TEST_F(Window, ViewTitlesThePictureAndAnswersItsKeysAtOnce) {
  startProgram(kApps / "lumiscope", "view --display=window --delay=3600 --machines=ega,vga " +
                                        quote((kApps / "PLASMA.GIF").string()) + " " +
                                        quote((kApps / "SKYLINE.GIF").string()));
  auto window = [&](const std::string& title) {
    std::string id;
    waitFor([&] {
      id = x("xdotool search --name " + quote("^lumiscope - " + title));
      id = id.substr(0, id.find('\n'));
      return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
    });
    return id;
  };
  const std::string id = window("PLASMA.GIF  1 of 2  vga M8 - 320x200 graphics");
  ASSERT_FALSE(id.empty()) << logs();
  x("xdotool windowfocus --sync " + id);
  x("xdotool key space");
  EXPECT_FALSE(window("SKYLINE.GIF  2 of 2  vga M8").empty()) << logs();
  x("xdotool key Tab");
  EXPECT_FALSE(window("SKYLINE.GIF  2 of 2  ega M7 - 640x350 graphics").empty()) << logs();
  x("xdotool key Left");
  EXPECT_FALSE(window("PLASMA.GIF  1 of 2  ega M7").empty()) << logs();
  x("xdotool key Escape");
  EXPECT_EQ(programEnd(), 0) << logs();
}

TEST_F(Window, StartUpMessageGoesToStandardErrorWhenTheWindowCloses) {
  startProgram(kApps / "vpslides", "--display=window MISSING");
  EXPECT_EQ(programEnd(), 2) << logs();
  EXPECT_NE(readFile(dir_ / "err.log").find("Script File not found!\n"), std::string::npos) << logs();
  EXPECT_EQ(readFile(dir_ / "out.log"), "");
}

// A server that takes connections and never answers (here: stopped) is as good as none.
TEST_F(Window, DisplayThatDoesNotAnswerIsRefusedAndTheDefaultFallsBack) {
  ASSERT_EQ(::kill(server_.pid(), SIGSTOP), 0);
  const Ending refused = runSlides(dir_, "DISPLAY=" + display_, "--display=window MISSING");
  const Ending fallback = runSlides(dir_, "DISPLAY=" + display_, "MISSING");
  ::kill(server_.pid(), SIGCONT);
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "vpslides: cannot open a window on DISPLAY=" + display_ +
                             " (the X server does not answer); use --display=terminal,"
                             " --display=png:DIR or --display=none\n");
  EXPECT_EQ(fallback.code, 2);
  EXPECT_NE(fallback.err.find("Script File not found!\n"), std::string::npos) << fallback.err;
}

}  // namespace
