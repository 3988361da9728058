// The programs as a person uses them: vpsetup driven through a full edit in a terminal
// (tmux) and vpslides in a window (Xvfb), checked where the person would look: the
// terminal's text and colours, the window's picture, the saved settings file, the exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

std::string run(const std::string& cmd) { return lumi::testing::runCommand(cmd + " 2>&1").output; }

int exitCode(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveTool(const std::string& name) { return exitCode("command -v " + name + " >/dev/null 2>&1") == 0; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Waits up to `limit` for check() to hold.
template <typename F>
bool waitFor(F check, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (check()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return check();
}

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

// Waiting for a key must leave the host's cores alone: a generous bound over 3 s.
void expectQuietWhileWaiting(const fs::path& exe) {
  const std::string pid = pidOf(exe);
  ASSERT_FALSE(pid.empty()) << "no process for " << exe;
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
    session_ = "lumi" + std::to_string(::getpid());
  }
  void TearDown() override {
    run("tmux kill-session -t " + session_);
    Scratch::TearDown();
  }
  // Starts `command` in an 80x25 terminal; its exit code goes to the file rc.
  void start(const std::string& command) {
    const std::string shell = "TERM=xterm-256color " + command + "; echo $? > " +
                              (dir_ / "rc").string() + "; sleep 60";
    ASSERT_EQ(exitCode("tmux new-session -d -s " + session_ + " -x 80 -y 25 " + quote(shell)), 0);
  }
  void keys(const std::string& args) {
    exitCode("tmux send-keys -t " + session_ + " " + args);
    std::this_thread::sleep_for(250ms);
  }
  void text(const std::string& s) { keys("-l " + quote(s)); }
  std::string screen(bool colours = false) {
    return run("tmux capture-pane -p " + std::string(colours ? "-e " : "") + "-t " + session_);
  }
  bool shows(const std::string& s) {
    return waitFor([&] { return screen().find(s) != std::string::npos; });
  }
  std::string exitStatus() {
    waitFor([&] { return fs::exists(dir_ / "rc") && !readFile(dir_ / "rc").empty(); });
    return readFile(dir_ / "rc");
  }
  std::string session_;  // tmux session name
};

TEST_F(Terminal, FullEditOfTheSettingsTypedByHandMatchesTheScriptedOne) {
  const fs::path exe = install("vpsetup");
  start(exe.string() + " --display=terminal");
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
  ASSERT_EQ(exitCode(scripted.string() + " --display=none --keys=" + quote(script)), 0);
  const std::string typed = readFile(dir_ / "BIN" / "VUPIX.CFG");
  EXPECT_EQ(typed.size(), 183u);
  EXPECT_EQ(typed, readFile(dir_ / "SCRIPTED" / "VUPIX.CFG"));
}

TEST_F(Terminal, CtrlBackslashLeavesWithoutSavingAndDumbTerminalsAreRefused) {
  const fs::path exe = install("vpsetup");
  start(exe.string() + " --display=terminal");
  ASSERT_TRUE(shows("Color Install and Configuration Control")) << screen();
  text("1");
  keys("Enter");
  keys("'C-\\'");
  EXPECT_EQ(exitStatus(), "0\n");
  EXPECT_FALSE(fs::exists(dir_ / "BIN" / "VUPIX.CFG"));

  const std::string out =
      run("{ TERM=dumb " + (kApps / "pcdemo").string() + " --display=terminal 2>&1; echo rc=$?; }");
  EXPECT_NE(out.find("TERM is dumb"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

// ---- window ----

using Image = lumi::testing::RgbImage;
using lumi::testing::readPng;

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
    for (int n = 90; n < 200 && display_.empty(); ++n) {
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
          !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        display_ = ":" + std::to_string(n);
      }
    }
    ASSERT_FALSE(display_.empty());
    server_ = fork();
    if (server_ == 0) {
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_TRUE(waitFor([&] { return fs::exists("/tmp/.X11-unix/X" + display_.substr(1)); }))
        << "Xvfb did not start";
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    Scratch::TearDown();
  }
  std::string x(const std::string& command) { return run("DISPLAY=" + display_ + " " + command); }
  std::string display_;  // ":N" of our server
  pid_t server_ = 0;     // the Xvfb process
};

TEST_F(Window, ShowsTheScreenLiveTakesScreenshotsAndEndsOnAKey) {
  const fs::path exe = install("vpslides");
  std::ofstream(dir_ / "SHOW.SCR") << "W\nQ\n";
  const std::string rc = (dir_ / "rc").string();
  // SDL unloads the X11 and D-Bus libraries it opened when it quits, leaving their own
  // allocations behind where a leak checker can no longer name them; the window process
  // alone runs without leak detection (every other test keeps it).
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      " ASAN_OPTIONS=" + quote(std::string(asan ? asan : "") + ":detect_leaks=0");
  const std::string cmd = "cd " + quote(dir_.string()) + " && (DISPLAY=" + display_ + noLeakCheck +
                          " SDL_AUDIODRIVER=dummy " + exe.string() + " --display=window SHOW.SCR >out.log 2>&1; echo $? > " +
                          rc + ") &";
  ASSERT_EQ(exitCode(cmd), 0);

  std::string id;
  ASSERT_TRUE(waitFor([&] {
    id = x("xdotool search --name '^vpslides'");
    id = id.substr(0, id.find('\n'));
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  })) << id << readFile(dir_ / "out.log");
  // The title names the program and the mode.
  EXPECT_TRUE(waitFor([&] { return x("xdotool getwindowname " + id).find("vpslides - 80x25 text") == 0; }))
      << x("xdotool getwindowname " + id);
  // Let the title screen settle, then look at the window and take the program's own picture.
  ASSERT_TRUE(waitFor([&] { return x("xdotool getwindowname " + id).find("80x25") != std::string::npos; }));
  std::this_thread::sleep_for(1500ms);
  ASSERT_FALSE(fs::exists(rc)) << "ended early: " << readFile(rc) << readFile(dir_ / "out.log");
  expectQuietWhileWaiting(exe);
  x("xdotool windowfocus --sync " + id);
  x("xdotool key F12");
  const fs::path shot = dir_ / "vpslides-0001.png";
  ASSERT_TRUE(waitFor([&] { return fs::exists(shot); })) << x("ls " + quote(dir_.string()));
  x("import -window " + id + " " + quote((dir_ / "window.png").string()));

  const Image native = readPng(shot);
  const Image window = readPng(dir_ / "window.png");
  ASSERT_EQ(native.width, 720);  // the VGA text screen at its own resolution
  ASSERT_EQ(native.height, 400);
  ASSERT_GT(window.width, 0);
  // The window is 4:3 and the picture fills it: every block of the screen has the colour
  // of the same block of the native picture. The clock may tick between the two
  // pictures, so its cells are left out.
  EXPECT_EQ(window.width * 3, window.height * 4);
  const int bx = 16, by = 10;
  int compared = 0;
  for (int j = 0; j < by; ++j) {
    for (int i = 0; i < bx; ++i) {
      if (j == 0 && i < 3) continue;
      const auto a = native.mean(i * native.width / bx, j * native.height / by,
                                 (i + 1) * native.width / bx, (j + 1) * native.height / by);
      const auto b = window.mean(i * window.width / bx, j * window.height / by,
                                 (i + 1) * window.width / bx, (j + 1) * window.height / by);
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(a[c], b[c], 12.0) << "block " << i << "," << j << " channel " << c;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);
  // The title band is the program's blue.
  const auto band = native.mean(120, 2, 260, 14);
  EXPECT_GT(band[2], 120);
  EXPECT_LT(band[0], 60);

  x("xdotool key Escape");
  ASSERT_TRUE(waitFor([&] { return fs::exists(rc) && !readFile(rc).empty(); })) << readFile(dir_ / "out.log");
  EXPECT_EQ(readFile(rc), "0\n") << readFile(dir_ / "out.log");
}

}  // namespace
