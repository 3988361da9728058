// Runs of vpsetup inside the test process: a temporary program directory (where
// VUPIX.CFG lives) and working directory, a virtual clock fixed at Wednesday 2026-03-04
// 13:30:00, scripted keys, the png front end's snapshots, and the screen as it stood
// when the run ended or its keys ran out.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_display.h"
#include "pc/keyboard/keyscript.h"
#include "pc/machine/machine.h"
#include "pc/video/ega_vga.h"
#include "setup/editor.h"
#include "setup/field_input.h"
#include "setup/settings_record.h"
#include "textscreen/services.h"

namespace lumi::setup::testing {

namespace fs = std::filesystem;

inline constexpr uint32_t kBeepHz = 1044;
inline constexpr uint32_t kBuzzHz = 50;

// The text screen at the end of a run: characters, attributes, the cursor and the
// border. Captured by memory reads, which cost no machine time on the cards used here.
struct Screen {
  std::array<uint16_t, 80 * 25> cells{};  // character and attribute words
  int cursorRow = 0;                      // hardware cursor, from 0
  int cursorCol = 0;
  uint8_t overscan = 0;                   // VGA border colour

  char ch(int row, int col) const { return static_cast<char>(cells[static_cast<size_t>(row * 80 + col)] & 0xFF); }
  uint8_t attr(int row, int col) const { return static_cast<uint8_t>(cells[static_cast<size_t>(row * 80 + col)] >> 8); }
  std::string text(int row, int col, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(ch(row, col + i));
    return s;
  }
  std::string row(int r) const { return text(r, 0, 80); }
};

// What a run left behind.
struct RunResult {
  int code = -1;                   // exit code
  std::string out;                 // standard output
  std::vector<std::string> texts;  // the snapshots' text, in order
  std::vector<pc::Tone> tones;     // the speaker's tones
  Screen screen;                   // at the end, or when the keys ran out (code 3)

  int count(uint32_t hz) const {
    return static_cast<int>(std::count_if(tones.begin(), tones.end(), [&](const pc::Tone& t) { return t.hz == hz; }));
  }
  int beeps() const { return count(kBeepHz); }
  int buzzes() const { return count(kBuzzHz); }
};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serial{0};
    root_ = fs::temp_directory_path() / ("lset" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(root_);
    fs::create_directories(bin());
    fs::create_directories(work());
    oldCwd_ = fs::current_path();
    fs::current_path(work());
  }
  void TearDown() override {
    editor_.reset();
    machine_.reset();
    display_.reset();
    fs::current_path(oldCwd_);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root() const { return root_; }
  fs::path bin() const { return root_ / "BIN"; }
  fs::path work() const { return root_ / "WORK"; }
  fs::path cfg() const { return programDir_.empty() ? bin() / "VUPIX.CFG" : programDir_ / "VUPIX.CFG"; }
  // Runs the program from another directory (a mount point, say).
  void useProgramDir(const fs::path& dir) { programDir_ = dir; }

  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  static std::string bytesOf(const SettingsRecord& r) {
    const SettingsBytes b = encodeSettings(r);
    return std::string(b.begin(), b.end());
  }
  // The files in a directory, sorted.
  static std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  pc::MachineConfig config(const std::string& keys, const std::string& profile = "vga") {
    pc::MachineConfig c;
    c.profile = profile;
    c.clock = pc::ClockKind::Virtual;
    c.start = pc::DateTime{2026, 3, 4, 13, 30, 0, 0, 3};
    c.programHostPath = ((programDir_.empty() ? bin() : programDir_) / "vpsetup").string();
    c.timeLimitSec = 5;
    c.keys = pc::parseKeyScript(keys);
    return c;
  }

  // The whole program.
  RunResult run(const std::string& keys, const std::string& profile = "vga") {
    return runWith(config(keys, profile), [](SetupEditor& e) { Main(e); });
  }
  // body on an editor whose units have started, as the program's own code finds them.
  RunResult runEditor(const std::string& keys, const std::function<void(SetupEditor&)>& body,
                      const std::string& profile = "vga") {
    return runWith(config(keys, profile), [&body](SetupEditor& e) {
      textscreen::StartTextServices(e.ts);
      InitFieldInput(e);
      body(e);
    });
  }

  RunResult runWith(const pc::MachineConfig& c, const std::function<void(SetupEditor&)>& body) {
    const fs::path shots = root_ / ("shots" + std::to_string(runs_++));
    editor_.reset();
    machine_.reset();
    display_ = std::make_unique<host::PngDisplay>(shots);
    out_.str("");
    machine_ = std::make_unique<pc::Machine>(c, *display_, out_);
    editor_ = std::make_unique<SetupEditor>(*machine_);
    std::ostringstream diag;
    RunResult r;
    r.code = pc::runProgram(*machine_, [&](pc::Machine&) {
      try {
        body(*editor_);
      } catch (...) {
        r.screen = capture();
        throw;
      }
      r.screen = capture();
    }, diag);
    r.out = out_.str();
    r.tones = machine_->speaker().log();
    std::vector<fs::path> files;
    if (fs::exists(shots)) {
      for (const auto& e : fs::directory_iterator(shots)) {
        if (e.path().extension() == ".txt") files.push_back(e.path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) r.texts.push_back(readFile(f));
    return r;
  }

  SetupEditor& editor() { return *editor_; }

 private:
  Screen capture() {
    Screen s;
    pc::Bus& bus = machine_->bus();
    const uint32_t base = uint32_t{editor_->ts.screen.videoSegment} << 4;
    for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = bus.read16(base + static_cast<uint32_t>(2 * i));
    const uint16_t pos = bus.bda16(pc::bda::kCursorPos);
    s.cursorRow = pos >> 8;
    s.cursorCol = pos & 0xFF;
    // Register files are read as they stand: after the time limit any port read that
    // lets time pass would end the capture.
    if (const auto* vga = dynamic_cast<const pc::EgaVgaCard*>(&machine_->card(0))) {
      s.overscan = vga->attribute()[pc::ac::kOverscan];
    }
    return s;
  }

  fs::path root_;
  fs::path oldCwd_;
  fs::path programDir_;
  int runs_ = 0;
  std::ostringstream out_;
  std::unique_ptr<host::PngDisplay> display_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<SetupEditor> editor_;
};

}  // namespace lumi::setup::testing
