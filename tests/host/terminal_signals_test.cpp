// The terminal front end under signals, in a real terminal (tmux on a server of its own,
// killed on every way out), with a probe program holding the terminal: SIGTERM and
// SIGHUP close it as closing a window does, a second one ends a program deaf to the
// first; a crash reaches the handler that was installed before the front end, with the
// fault's own details; in every case the terminal comes back and the output held back
// while the front end owned it is shown. A storm of resizes leaves the same picture on
// the screen as a quiet run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "command_run.h"

namespace lumi::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::quote;
using testing::waitFor;

const fs::path kProbe = LUMI_BINARY_DIR "/tests/terminal_probe";

// The probe in an 80x25 pane of a tmux server of its own; the server goes with the object.
// atPrompt: typed at an interactive shell, which has job control (else the pane runs it).
class ProbeTerminal {
 public:
  explicit ProbeTerminal(const std::string& mode, bool atPrompt = false) {
    static int serial = 0;
    const std::string name = "lumisig" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    dir_ = fs::temp_directory_path() / name;
    fs::create_directories(dir_);
    socket_ = name;
    const std::string probe = "TERM=xterm-256color " + quote(kProbe.string()) + " " + mode + " " +
                              quote((dir_ / "pid").string());
    if (atPrompt) {
      started_ = tmux("new-session -d -s probe -x 80 -y 25 'bash --norc --noprofile -i'").code == 0 &&
                 tmux("send-keys -t probe -l " + quote(probe)).code == 0 &&
                 tmux("send-keys -t probe Enter").code == 0;
      return;
    }
    const std::string shell = probe + "; echo $? > " + quote((dir_ / "rc").string()) + "; sleep 120";
    started_ = tmux("new-session -d -s probe -x 80 -y 25 " + quote(shell)).code == 0;
  }
  ~ProbeTerminal() {
    tmux("kill-server");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ProbeTerminal(const ProbeTerminal&) = delete;
  ProbeTerminal& operator=(const ProbeTerminal&) = delete;

  testing::CommandRun tmux(const std::string& args) const {
    return testing::runCommand("tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  // Up: its pid is known and the picture is on the screen.
  bool up() {
    return started_ && waitFor([&] {
      pid_ = std::atoi(testing::readFile(dir_ / "pid").c_str());
      // The status line comes under a picture once it is drawn.
      return pid_ > 0 && pane().find("Ctrl-\\ leaves") != std::string::npos;
    });
  }
  void signal(int sig) const { ::kill(pid_, sig); }
  std::string pane(bool colours = false) const {
    return tmux(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t probe").output;
  }
  bool alternateScreen() const { return tmux("display-message -p -t probe '#{alternate_on}'").output != "0\n"; }
  bool ended() const { return !testing::readFile(dir_ / "rc").empty(); }
  // The exit code, or -1 while the probe still runs after 20 s.
  int exitCode() const {
    if (!waitFor([&] { return ended(); })) return -1;
    return std::atoi(testing::readFile(dir_ / "rc").c_str());
  }

 private:
  fs::path dir_;
  std::string socket_;
  bool started_ = false;
  int pid_ = 0;
};

TEST(TerminalSignals, TermAndHupCloseTheProgramAndTheHeldOutputFollows) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    ProbeTerminal t("close");
    ASSERT_TRUE(t.up()) << t.pane();
    t.signal(sig);
    EXPECT_EQ(t.exitCode(), 0) << sig;
    EXPECT_FALSE(t.alternateScreen()) << sig;
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("held while the picture was up"), std::string::npos) << pane;
    EXPECT_NE(pane.find("closed"), std::string::npos) << pane;
  }
}

TEST(TerminalSignals, ASecondCloseEndsADeafProgramAndItsOutputIsShown) {
  ProbeTerminal t("deaf");
  ASSERT_TRUE(t.up()) << t.pane();
  t.signal(SIGTERM);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(t.ended()) << "the first request ended a program deaf to it";
  t.signal(SIGTERM);
  EXPECT_EQ(t.exitCode(), 128 + SIGTERM);
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_NE(t.pane().find("held while the picture was up"), std::string::npos) << t.pane();
}

TEST(TerminalSignals, ACrashReachesTheHandlerThatWasThereBeforeWithTheFaultsAddress) {
  ProbeTerminal t("segv");
  ASSERT_TRUE(t.up()) << t.pane();
  EXPECT_EQ(t.exitCode(), 42);
  EXPECT_FALSE(t.alternateScreen());
  const std::string pane = t.pane();
  EXPECT_NE(pane.find("held while the picture was up"), std::string::npos) << pane;
  EXPECT_NE(pane.find("previous handler: signal 11 at 0x8"), std::string::npos) << pane;
}

// Stopped at a shell (kill -TSTP: Ctrl-Z is a key for the program) the terminal is the
// shell's again; brought back with fg, the full screen returns with the picture on it,
// not only ncurses' text.
TEST(TerminalSignals, StopAndFgBringTheScreenBackWithThePicture) {
  ProbeTerminal t("close", true);
  ASSERT_TRUE(t.up()) << t.pane();
  std::this_thread::sleep_for(3s);  // the bands settle after two seconds
  const std::string expected = t.pane(true);
  ASSERT_TRUE(t.alternateScreen());
  t.signal(SIGTSTP);
  EXPECT_TRUE(waitFor([&] { return !t.alternateScreen() && t.pane().find("Stopped") != std::string::npos; }))
      << t.pane();
  t.tmux("send-keys -t probe fg Enter");
  EXPECT_TRUE(waitFor([&] { return t.alternateScreen() && t.pane(true) == expected; }, 10s))
      << t.pane(true);
  t.signal(SIGTERM);
  EXPECT_TRUE(waitFor([&] { return t.pane().find("closed") != std::string::npos; })) << t.pane();
}

TEST(TerminalSignals, AStormOfResizesLeavesThePictureAQuietRunLeaves) {
  ProbeTerminal quiet("close");
  ASSERT_TRUE(quiet.up()) << quiet.pane();
  std::this_thread::sleep_for(3s);  // the bands settle after two seconds
  const std::string expected = quiet.pane(true);

  ProbeTerminal stormy("close");
  ASSERT_TRUE(stormy.up()) << stormy.pane();
  stormy.tmux("resize-window -t probe -x 100 -y 30");
  for (int i = 0; i < 400; ++i) {
    stormy.signal(SIGWINCH);
    std::this_thread::sleep_for(5ms);
  }
  stormy.tmux("resize-window -t probe -x 80 -y 25");
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(stormy.pane(true), expected);
  stormy.signal(SIGTERM);
  EXPECT_EQ(stormy.exitCode(), 0);
}

}  // namespace
}  // namespace lumi::host
