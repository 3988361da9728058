// Runs of vpslides inside the test process: a temporary program directory and working
// directory, a virtual clock fixed at Wednesday 2026-03-04 13:30:00, the png front end
// writing snapshots into the temporary tree, the tone log, and changes a test makes on
// the host at given machine times while the show runs. The SlideShow outlives the run
// so that a test can also look at what the program kept.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/png_display.h"
#include "pc/keyboard/keyscript.h"
#include "pc/machine/machine.h"
#include "slides/main.h"
#include "slides/show.h"

namespace lumi::slides::testing {

namespace fs = std::filesystem;

// One tone of the speaker log.
struct Tone {
  double startMs = 0;     // when it began
  uint32_t hz = 0;        // frequency
  double durationMs = 0;  // how long it sounded
};

// What a run left behind.
struct RunResult {
  int code = -1;                        // exit code
  std::string out;                      // standard output
  std::vector<std::string> texts;       // snapshots' text, single screen or "-mono"
  std::vector<std::string> colourTexts; // "-colour" snapshots of a dual-screen machine
  std::vector<Tone> tones;              // the tone log
  uint64_t endNs = 0;                   // machine time at the end

  const std::string& last() const { return texts.back(); }
  // Line `row` (from 1) of a snapshot's text.
  static std::string line(const std::string& text, int row) {
    std::istringstream in(text);
    std::string l;
    for (int i = 0; i < row && std::getline(in, l); ++i) {
    }
    return l;
  }
  bool anyTextHas(const std::string& what) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(what) != std::string::npos; });
  }
  int countTones(uint32_t hz) const {
    return static_cast<int>(std::count_if(tones.begin(), tones.end(),
                                          [&](const Tone& t) { return t.hz == hz; }));
  }
};

// The png front end, doing each of its actions once when machine time has reached it.
class TimedPngDisplay : public host::Display {
 public:
  using Action = std::pair<uint64_t, std::function<void()>>;  // machine ns, what to do
  TimedPngDisplay(const fs::path& dir, std::vector<Action> actions)
      : png_(dir), actions_(std::move(actions)) {}
  void tick(uint64_t machineNs, const host::FrameSource& screens) override {
    png_.tick(machineNs, screens);
    for (Action& a : actions_) {
      if (!a.second || machineNs < a.first) continue;
      const std::function<void()> action = std::move(a.second);
      a.second = nullptr;
      action();
    }
  }
  void finish(uint64_t machineNs, const host::FrameSource& screens, int exitCode) override {
    png_.finish(machineNs, screens, exitCode);
  }

 private:
  host::PngDisplay png_;
  std::vector<Action> actions_;
};

class SlidesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A valid 8.3 name, so that dosName's plain upper-casing is the DOS form.
    std::string tmpl = (fs::temp_directory_path() / "lsXXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directories(bin());
    fs::create_directories(work());
    oldCwd_ = fs::current_path();
    fs::current_path(work());
  }
  void TearDown() override {
    show_.reset();
    machine_.reset();
    display_.reset();
    fs::current_path(oldCwd_);
    fs::remove_all(root_);
  }

  fs::path bin() const { return root_ / "BIN"; }
  fs::path work() const { return root_ / "WORK"; }
  // The DOS name of a host path.
  static std::string dosName(const fs::path& p) {
    std::string s = "C:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  void writeScript(const std::string& text) { write(work() / "VUPIXS.SCR", text); }

  pc::MachineConfig config(const std::string& profile = "vga") {
    pc::MachineConfig c;
    c.profile = profile;
    c.clock = pc::ClockKind::Virtual;
    c.start = pc::DateTime{2026, 3, 4, 13, 30, 0, 0, 3};
    c.programHostPath = (bin() / "vpslides").string();
    c.soundLogPath = (root_ / "tones.log").string();
    c.timeLimitSec = 60;
    return c;
  }
  static void keys(pc::MachineConfig& c, const std::string& script) {
    c.keys = pc::parseKeyScript(script);
  }
  // Something the next run does on the host once machine time has reached `ms`.
  void atMs(uint64_t ms, std::function<void()> action) {
    actions_.emplace_back(ms * 1'000'000, std::move(action));
  }

  RunResult run(const pc::MachineConfig& c) {
    const fs::path shots = root_ / ("shots" + std::to_string(runs_++));
    show_.reset();
    machine_.reset();
    display_ = std::make_unique<TimedPngDisplay>(shots, std::move(actions_));
    actions_.clear();
    out_.str("");
    machine_ = std::make_unique<pc::Machine>(c, *display_, out_);
    show_ = std::make_unique<SlideShow>(*machine_);
    std::ostringstream diag;
    RunResult r;
    r.code = pc::runProgram(*machine_, [this](pc::Machine&) { Main(*show_); }, diag);
    r.out = out_.str();
    r.endNs = machine_->clock().now();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shots)) {
      if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::ifstream in(f);
      std::stringstream text;
      text << in.rdbuf();
      const std::string stem = f.stem().string();
      (stem.ends_with("-colour") ? r.colourTexts : r.texts).push_back(text.str());
    }
    std::ifstream log(c.soundLogPath);
    std::string l;
    while (std::getline(log, l)) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream in(l);
      Tone t;
      in >> t.startMs >> t.hz >> t.durationMs;
      r.tones.push_back(t);
    }
    return r;
  }

  // The snapshot directory of the last run.
  fs::path lastShots() const { return root_ / ("shots" + std::to_string(runs_ - 1)); }
  SlideShow& show() { return *show_; }
  pc::Machine& machine() { return *machine_; }
  // Attribute of a cell of the colour text screen after the run.
  uint8_t attrAt(int row, int col) {
    return machine_->bus().read8(0xB8000 + static_cast<uint32_t>((row * 80 + col) * 2 + 1));
  }

 private:
  fs::path root_;
  fs::path oldCwd_;
  int runs_ = 0;
  std::ostringstream out_;
  std::vector<TimedPngDisplay::Action> actions_;  // for the next run
  std::unique_ptr<TimedPngDisplay> display_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<SlideShow> show_;
};

}  // namespace lumi::slides::testing
