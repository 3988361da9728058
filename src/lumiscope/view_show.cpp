// The steered show of `lumiscope view`: see view_show.h.
#include "lumiscope/view_show.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <sstream>
#include <utility>

#include "host/gif_display.h"
#include "host/make_display.h"
#include "host/null_display.h"
#include "host/pc_keys.h"
#include "lumiscope/labelled_screens.h"
#include "lumiscope/picture_start.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/recording.h"
#include "lumiscope/started_show.h"
#include "lumiscope/view_convert.h"
#include "pc/keyboard/keyscript.h"
#include "pc/machine/dos_command_line.h"
#include "pc/machine/machine.h"
#include "pc/speaker.h"
#include "slides/main.h"
#include "slides/show.h"

namespace lumi::lumiscope {

namespace fs = std::filesystem;
namespace pk = host::pckeys;

namespace {

const char* const kPaletteExtensions[] = {".VPX", ".VPV", ".VPW"};
// How long the show waits for a conversion before it looks at the keys again.
constexpr std::chrono::milliseconds kKeyLook{10};
// Pictures converted ahead of the one on show.
constexpr size_t kConvertAhead = 2;

// What the front end was shown last, kept when its PC has gone.
class FrozenScreens final : public host::FrameSource {
 public:
  void take(const host::FrameSource& from) {
    const int count = from.screenCount();
    frames_.assign(static_cast<size_t>(count), {});
    names_.clear();
    generations_.clear();
    for (int s = 0; s < count; ++s) {
      from.renderScreen(s, frames_[static_cast<size_t>(s)]);
      names_.push_back(from.screenName(s));
      generations_.push_back(from.screenGeneration(s));
    }
  }
  int screenCount() const override { return static_cast<int>(frames_.size()); }
  std::string screenName(int screen) const override { return names_[static_cast<size_t>(screen)]; }
  uint64_t screenGeneration(int screen) const override { return generations_[static_cast<size_t>(screen)]; }
  void renderScreen(int screen, host::Frame& out) const override { out = frames_[static_cast<size_t>(screen)]; }

 private:
  std::vector<host::Frame> frames_;
  std::vector<std::string> names_;
  std::vector<uint64_t> generations_;
};

// The front end as the PCs see it. Keys, live and scripted, are view's: one of them ends
// the PC's run at once. The front end sees each PC only from its picture on, in the show's
// time, which runs on from PC to PC (a start-up takes none of it); scripted keys fall due
// in that time. It finishes once, with the show.
class ShowFrontEnd final : public host::Display {
 public:
  ShowFrontEnd(host::Display& inner, std::vector<pc::KeyStep> keys, std::optional<uint64_t> limitNs)
      : inner_(inner), keys_(std::move(keys)), limitNs_(limitNs) {}

  // Before a PC runs: `realAtPicture` hands its clock to real time when its picture shows.
  void begin(pc::Machine& machine, const slides::SlideShow& show, bool realAtPicture, uint64_t run,
             std::string label) {
    machine_ = &machine;
    show_ = &show;
    realAtPicture_ = realAtPicture;
    phase_ = Phase::Start;
    base_ = now_;
    key_ = ViewKey::None;
    shown_ = false;
    changed_ = false;
    labelled_.label(run, std::move(label));
  }
  // While the program runs; keys wait meanwhile.
  void arm(bool on) { armed_ = on; }
  // After the PC's run, while it still exists.
  void end() {
    if (phase_ == Phase::Picture) frozen_.take(labelled_);
    drop();
  }
  // The PC is gone.
  void drop() {
    silence();
    if (phase_ == Phase::Picture) base_ = now_;
    phase_ = Phase::Over;
    armed_ = false;
    machine_ = nullptr;
    show_ = nullptr;
  }
  ViewKey key() const { return key_; }
  bool shown() const { return shown_; }
  // After a run that showed its picture: what it showed last, and for how long of the
  // show's time it stood unchanged.
  const host::FrameSource& lastShown() const { return frozen_; }
  uint64_t stoodNs() const { return base_ - changedAt_; }
  bool limitReached() const { return limitReached_; }

  // Between PCs: the next of view's keys that has come, if any.
  ViewKey nextKey() {
    uint64_t at = now_;
    const ViewKey k = takeKey(now_, at);
    now_ = at;
    return k;
  }
  void finishShow(int exitCode) { inner_.finish(now_, frozen_, exitCode); }

  void tick(uint64_t machineNs, const host::FrameSource& screens) override {
    if (!armed_ || phase_ == Phase::Over) return;
    if (phase_ == Phase::Start && pictureAppeared(*machine_, *show_, realAtPicture_)) {
      phase_ = Phase::Picture;
      shown_ = true;
      pictureFrom_ = machineNs;
    }
    const uint64_t t = phase_ == Phase::Picture ? std::max(now_, base_ + (machineNs - pictureFrom_)) : now_;
    uint64_t at = t;
    const ViewKey k = takeKey(t, at);
    now_ = k == ViewKey::None ? t : at;
    if (phase_ == Phase::Picture) {
      uint64_t generation = 0;
      for (int s = 0; s < screens.screenCount(); ++s) generation += screens.screenGeneration(s);
      if (!changed_ || generation != generation_) {
        changed_ = true;
        generation_ = generation;
        changedAt_ = now_;
      }
      labelled_.use(screens);
      inner_.tick(now_, labelled_);
    }
    const std::string& line = show_->show.scriptLine;
    if (k != ViewKey::None || (!line.empty() && std::toupper(static_cast<unsigned char>(line[0])) == 'Q')) {
      stop(k, 0);
    }
    if (limitNs_ && next_ >= keys_.size() && now_ > anchor_ + *limitNs_) {
      limitReached_ = true;
      stop(ViewKey::None, 3);
    }
  }
  void finish(uint64_t, const host::FrameSource&, int) override {}
  void speaker(uint64_t machineNs, uint32_t hz) override {
    if (phase_ == Phase::Picture && machineNs >= pictureFrom_) sound(std::max(now_, base_ + (machineNs - pictureFrom_)), hz);
  }
  // Every tone of the show, in show time, as the tone log has them.
  void writeTones(std::ostream& out) const { tones_.writeLog(out); }
  bool live() const override { return inner_.live(); }
  bool wantsTicks() const override { return true; }

 private:
  enum class Phase : uint8_t {
    Start,    // vpslides' start-up and title: not shown, no show time
    Picture,  // from the picture's mode on: shown, in show time
    Over,     // the run was ended
  };

  // The first of view's keys that has come by show time t: a scripted one at the time it
  // fell due (`at`, never before the show time reached), a live one now.
  ViewKey takeKey(uint64_t t, uint64_t& at) {
    while (next_ < keys_.size()) {
      const pc::KeyStep& step = keys_[next_];
      if (step.kind == pc::KeyStep::Kind::Wait) {
        if (t < anchor_ + step.waitNs) break;
        anchor_ += step.waitNs;
        ++next_;
        continue;
      }
      ++next_;
      anchor_ = std::max(anchor_, now_);
      const ViewKey k = viewKeyFor(step.key);
      if (k != ViewKey::None) {
        at = anchor_;
        return k;
      }
    }
    host::HostKey key;
    while (inner_.givesKeys() && inner_.pollKey(key)) {
      const ViewKey k = viewKeyFor(key);
      if (k != ViewKey::None) {
        at = t;
        return k;
      }
    }
    return ViewKey::None;
  }

  // Ends the PC's run: what the front end saw stays until the next picture.
  [[noreturn]] void stop(ViewKey key, int code) {
    key_ = key;
    silence();
    if (phase_ == Phase::Picture) frozen_.take(labelled_);
    if (phase_ == Phase::Picture) base_ = now_;
    phase_ = Phase::Over;
    armed_ = false;
    throw pc::ProgramExit{code};
  }

  void sound(uint64_t t, uint32_t hz) {
    inner_.speaker(t, hz);
    if (t > toneClock_.now()) toneClock_.charge(t - toneClock_.now());
    if (hz != 0) {
      tones_.on(hz);
    } else {
      tones_.off();
    }
  }
  // A tone the PC leaves sounding ends with its run.
  void silence() {
    if (tones_.hz() != 0) sound(now_, 0);
  }

  host::Display& inner_;
  pc::Clock toneClock_{pc::ClockKind::Virtual, pc::DateTime{}};  // show time, for the tones
  pc::Speaker tones_{toneClock_};        // the tones of every picture
  std::vector<pc::KeyStep> keys_;        // the key script, in show time
  size_t next_ = 0;                      // first step not yet taken
  uint64_t anchor_ = 0;                  // show time of the last key plus the waits since
  std::optional<uint64_t> limitNs_;      // virtual clock: the show ends this long after the script
  pc::Machine* machine_ = nullptr;       // the PC running, if any
  const slides::SlideShow* show_ = nullptr;
  bool realAtPicture_ = false;
  bool armed_ = false;
  Phase phase_ = Phase::Over;
  uint64_t pictureFrom_ = 0;             // machine time the picture appeared
  uint64_t base_ = 0;                    // show time when this PC's picture appeared
  uint64_t now_ = 0;                     // show time now
  ViewKey key_ = ViewKey::None;          // the key that ended the run
  bool shown_ = false;                   // the run showed its picture
  bool changed_ = false;                 // the picture's screens were seen
  uint64_t generation_ = 0;              // their generations, added up, when last seen
  uint64_t changedAt_ = 0;               // show time they last changed
  bool limitReached_ = false;
  LabelledScreens labelled_;
  FrozenScreens frozen_;
};

// One machine of Tab's list, as vpslides starts on it.
struct ShowMachine {
  explicit ShowMachine(MachineChoice from) : choice(std::move(from)) {}
  MachineChoice choice;
  bool tried = false;         // prepared (or found unusable)
  bool usable = false;
  pc::MachineConfig config;   // DOS words made ready, the script's name last
  ShowFacts facts;
  char mode = 0;              // the GIF mode letter
  std::string name;           // "pcjr #J", for the status line
};

std::string machineName(const MachineChoice& choice) {
  std::string name = choice.machine;
  for (const std::string& w : choice.dosWords) name += " " + w;
  return name;
}

// The screen a picture is on: the first in a graphics mode (the other screen of two keeps
// DOS's text).
host::Frame pictureOf(const host::FrameSource& screens) {
  host::Frame frame;
  for (int s = 0; s < screens.screenCount(); ++s) {
    screens.renderScreen(s, frame);
    if (!frame.text) return frame;
  }
  if (screens.screenCount() > 0) screens.renderScreen(0, frame);
  return frame;
}

// A picture planned for one machine: its script lines and the file they open.
struct PlannedPicture {
  PreparedFile file;     // dosName: the show's own name for it
  std::string target;    // its host path in the show's directory
};

}  // namespace

ViewKey viewKeyFor(const host::HostKey& key) {
  if (key.kind == host::HostKey::Kind::Close) return ViewKey::Quit;
  if (key.kind != host::HostKey::Kind::Press) return ViewKey::None;
  // Cursor keys come with no character (0, or 0xE0 from the grey keys); with Num Lock the
  // keypad's give digits, which are no keys of view's.
  const bool extended = key.ch == 0 || key.ch == 0xE0;
  switch (key.scan) {
    case pk::kRight: case pk::kPgDn: if (extended) return ViewKey::Next; break;
    case pk::kLeft: case pk::kPgUp: if (extended) return ViewKey::Previous; break;
    case pk::kHome: if (extended) return ViewKey::First; break;
    case pk::kEnd: if (extended) return ViewKey::Last; break;
    case pk::kSpace: if (key.ch == ' ') return ViewKey::Next; break;
    case pk::kBackspace: if (key.ch == 0x08) return ViewKey::Previous; break;
    case pk::kTab: return key.ch == 0x09 ? ViewKey::NextMachine : ViewKey::PreviousMachine;
    default: break;
  }
  // q, Esc, Ctrl-C, and Ctrl-\ as the window types it (the terminal's is a Close).
  switch (key.ch) {
    case 'q': case 'Q': case 0x1B: case 0x03: case 0x1C: return ViewKey::Quit;
    default: return ViewKey::None;
  }
}

ShowPosition stepShow(ShowPosition at, ViewKey key, size_t count, size_t machines, bool once) {
  if (count == 0 || machines == 0) {
    at.ended = true;
    return at;
  }
  switch (key) {
    case ViewKey::Quit:
      at.ended = true;
      break;
    case ViewKey::None:
    case ViewKey::Next:
      if (at.picture + 1 < count) {
        ++at.picture;
      } else if (once) {
        at.ended = true;
      } else {
        at.picture = 0;
      }
      break;
    case ViewKey::Previous:
      at.picture = at.picture == 0 ? count - 1 : at.picture - 1;
      break;
    case ViewKey::First:
      at.picture = 0;
      break;
    case ViewKey::Last:
      at.picture = count - 1;
      break;
    case ViewKey::NextMachine:
      at.machine = (at.machine + 1) % machines;
      break;
    case ViewKey::PreviousMachine:
      at.machine = (at.machine + machines - 1) % machines;
      break;
  }
  return at;
}

int runViewShow(const ViewShow& show) {
  const std::string& me = show.me;
  const launch::HostOptions& host = show.host;
  const fs::path dir = show.scratchDir;
  const size_t count = show.pictures.size();

  // Every PC starts from the host options; the keys, the time limit and the tone log are
  // the show's. Its start-up runs on the virtual clock; a real clock takes over at the
  // picture.
  pc::MachineConfig base = host.machine;
  base.keys.clear();
  base.timeLimitSec = std::numeric_limits<uint32_t>::max();
  base.soundLogPath.clear();
  base.clock = kStartUpClock;

  std::ostringstream ignored;
  auto prepare = [&](ShowMachine& m, bool first) {
    m.tried = true;
    pc::MachineConfig c = base;
    c.profile = m.choice.machine;
    c.args = m.choice.dosWords;
    for (const std::string& w : host.machine.args) {
      if (std::find(c.args.begin(), c.args.end(), w) == c.args.end()) c.args.push_back(w);
    }
    pc::prepareDosCommandLine(c, me, first ? std::cerr : ignored, launch::isHostOptionName);
    m.name = machineName(m.choice);
    m.facts = startShow(c);
    std::string why;
    if (!m.facts.started) {
      why = "vpslides does not start on this machine: " + m.facts.startMessage;
    } else {
      m.mode = m.choice.mode ? m.choice.mode : defaultMode(m.facts);
      if (!modeScreen(m.mode, m.facts)) why = std::string("mode ") + m.mode + " shows no GIF picture on this machine";
    }
    if (!why.empty()) {
      std::cerr << me << ": " << (first ? "" : m.name + " left out of --machines: ") << why << "\n";
      return;
    }
    c.args.push_back(kViewScriptName);
    m.config = std::move(c);
    m.usable = true;
  };
  ShowMachine first(MachineChoice{host.machine.profile, show.options.mode, {}});
  prepare(first, true);
  if (!first.usable) return 2;
  // The show starts on the machine of the command line, where the list has it, else in
  // front of the list.
  std::vector<ShowMachine> machines;
  size_t start = show.machines.size();
  for (const MachineChoice& choice : show.machines) {
    if (start == show.machines.size() && choice.machine == first.choice.machine &&
        (choice.mode ? choice.mode : defaultMode(first.facts)) == first.mode) {
      start = machines.size();
      machines.push_back(first);
    } else {
      machines.emplace_back(choice);
    }
  }
  if (start == show.machines.size()) {
    machines.insert(machines.begin(), first);
    start = 0;
  }

  if (!host.machine.soundLogPath.empty() && !std::ofstream(host.machine.soundLogPath, std::ios::app)) {
    std::cerr << me << ": cannot write " << quoteName(host.machine.soundLogPath) << ": "
              << std::generic_category().message(errno) << "\n";
    return 2;
  }
  // The show's files: one name per picture and screen it is converted for (one per
  // picture shown as it is), made when first needed.
  std::map<std::string, std::string> names;
  std::set<std::string> linked;
  auto planFor = [&](size_t picture, const ShowMachine& m) {
    ViewOptions options = show.options;
    options.mode = m.mode;
    options.once = true;
    PreparedFile f = planView({show.pictures[picture]}, options, m.facts).files.front();
    const Placement& p = f.place;
    std::ostringstream key;
    key << picture;
    if (f.convert) key << ":" << p.canvasWidth << "x" << p.canvasHeight << "+" << p.x << "+" << p.y << ":" << p.width << "x" << p.height;
    auto [found, made] = names.emplace(key.str(), "");
    if (made) {
      char name[16];
      std::snprintf(name, sizeof name, "P%07zu", names.size());
      found->second = name + fs::path(f.dosName).extension().string();
    }
    f.lines.replace(1, f.dosName.size(), found->second);
    f.dosName = found->second;
    return PlannedPicture{f, (dir / f.dosName).string()};
  };
  // The first picture converts while the front end starts (a terminal may take a moment
  // to answer its questions).
  BackgroundConverter converter(show.maxPixels);
  if (const PlannedPicture p = planFor(0, machines[start]); p.file.convert) converter.want({{p.file, p.target}});

  std::string error;
  host::FrontEndOptions frontEndOptions = host.frontEnd;
  frontEndOptions.program = "lumiscope";
  frontEndOptions.printLastScreen = false;
  // A GIF of the show records its pictures only (with ",aspect" or without), each as it
  // stood at last, for one round: the PCs run unseen and the recording takes each
  // picture when its run ends.
  const bool recording = host.display.rfind("gif:", 0) == 0;
  Recording record;
  std::unique_ptr<host::Display> display;
  if (recording) {
    const std::optional<host::GifTarget> target = host::parseGifTarget(host.display.substr(4), error);
    if (!target) {
      std::cerr << me << ": " << error << "\n";
      return 2;
    }
    const fs::path file = target->file;
    if (const std::error_code ec = startRecording(record, file)) {
      std::cerr << me << ": " << host::writeFailure(file, ec) << "\n";
      return 2;
    }
    display = std::make_unique<host::NullDisplay>();
  } else {
    display = host::makeDisplay(host.display, frontEndOptions, error);
  }
  if (!display) {
    std::cerr << me << ": " << error << "\n";
    return 2;
  }
  const bool once = show.options.once || recording;
  const bool turnsReal = realAtPicture(host, display->live());
  // A virtual-clock show that would go round for ever is ended by the time limit; a
  // recording's one round ends by itself.
  std::optional<uint64_t> limitNs;
  if (!turnsReal && !recording) {
    limitNs = uint64_t{host.machine.timeLimitSec} * pc::kNsPerSec;
  }
  ShowFrontEnd frontEnd(*display, host.machine.keys, limitNs);

  // A picture shown as it is goes into the show's directory as a link, with the palette
  // files the show reads by its name.
  auto link = [&](const PlannedPicture& p, std::string& why) {
    if (linked.count(p.target)) return true;
    std::error_code ec;
    fs::create_symlink(p.file.source, p.target, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    for (const char* ext : kPaletteExtensions) {
      std::string lower = ext;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      for (const std::string& e : {std::string(ext), lower}) {
        const fs::path palette = fs::path(p.file.source).replace_extension(e);
        if (fs::is_regular_file(palette, ec)) {
          fs::create_symlink(palette, fs::path(p.target).replace_extension(ext), ec);
          break;
        }
      }
    }
    linked.insert(p.target);
    return true;
  };

  ShowPosition at{0, start, false};
  ViewKey moved = ViewKey::None;  // how the show came to this picture: skips go on that way
  bool quit = false;
  auto move = [&](ViewKey key) {
    at = stepShow(at, key, count, machines.size(), once);
    moved = key;
    quit = quit || key == ViewKey::Quit;
  };
  std::set<std::pair<size_t, size_t>> failed;  // (picture, machine) that could not be shown
  size_t failedInARow = 0;
  bool shownAny = false;
  uint64_t runs = 0;
  int code = 0;
  auto skip = [&](const std::string& why) {
    if (!why.empty()) {
      std::cerr << me << ": skipped " << quoteName(show.pictures[at.picture].source) << ": " << quoteName(why) << "\n";
    }
    failed.emplace(at.picture, at.machine);
    if (++failedInARow >= count) {
      at.ended = true;
      return;
    }
    const bool back = moved == ViewKey::Previous || moved == ViewKey::Last;
    at = stepShow(at, back ? ViewKey::Previous : ViewKey::None, count, machines.size(), once);
  };

  while (!at.ended) {
    if (const ViewKey k = frontEnd.nextKey(); k != ViewKey::None) {
      move(k);
      continue;
    }
    ShowMachine& m = machines[at.machine];
    if (!m.tried) prepare(m, false);
    if (!m.usable) {
      move(moved == ViewKey::PreviousMachine ? ViewKey::PreviousMachine : ViewKey::NextMachine);
      continue;
    }
    if (failed.count({at.picture, at.machine})) {
      skip("");
      continue;
    }
    const PlannedPicture picture = planFor(at.picture, m);
    // This picture first, then the next ones for the same machine.
    std::vector<ConvertJob> jobs;
    for (size_t ahead = 0; ahead <= kConvertAhead && ahead < count; ++ahead) {
      const size_t i = (at.picture + ahead) % count;
      if (ahead > 0 && i < at.picture && once) break;
      const PlannedPicture next = ahead == 0 ? picture : planFor(i, m);
      if (next.file.convert) jobs.push_back({next.file, next.target});
    }
    converter.want(jobs);
    std::string why;
    if (picture.file.convert) {
      std::optional<ConvertOutcome> outcome;
      ViewKey k = ViewKey::None;
      while (!(outcome = converter.outcome(picture.target, kKeyLook)) && (k = frontEnd.nextKey()) == ViewKey::None) {
      }
      if (!outcome) {
        move(k);
        continue;
      }
      if (!outcome->ok) why = outcome->error;
    } else {
      link(picture, why);
    }
    if (!why.empty()) {
      skip(why);
      continue;
    }
    {
      std::ofstream script(dir / kViewScriptName, std::ios::binary | std::ios::trunc);
      script << picture.file.lines << "Q\r\n";
      if (!script.flush()) {
        std::cerr << me << ": cannot write the script in " << quoteName(dir.string()) << "\n";
        code = 2;
        break;
      }
    }
    const std::string label = pictureLabel(fs::path(show.pictures[at.picture].source).filename().string(),
                                           at.picture + 1, count, m.name, picture.file.lines);
    int runCode = 0;
    try {
      pc::Machine machine(m.config, frontEnd, std::cout);
      machine.dos().setCurrentDirectory(machine.dos().dosPath(dir.string()));
      slides::SlideShow slides(machine);
      frontEnd.begin(machine, slides, turnsReal, ++runs, label);
      runCode = pc::runProgram(machine,
                               [&](pc::Machine&) {
                                 frontEnd.arm(true);
                                 try {
                                   slides::Main(slides);
                                 } catch (...) {
                                   frontEnd.arm(false);
                                   throw;
                                 }
                                 frontEnd.arm(false);
                               },
                               std::cerr);
      frontEnd.end();
    } catch (const std::exception& e) {
      frontEnd.drop();
      std::cerr << me << ": " << quoteName(e.what()) << "\n";
      code = 2;
      break;
    }
    if (frontEnd.limitReached()) {
      std::cerr << "time limit reached: " << host.machine.timeLimitSec
                << " s of machine time passed after the last scripted key\n";
      code = 3;
      break;
    }
    if (frontEnd.shown()) {
      shownAny = true;
      failedInARow = 0;
      // A picture stands for its delay (the pause ends on a clock tick, a little later);
      // a key may cut it short.
      uint64_t stoodMs = uint64_t{static_cast<uint32_t>(show.options.delaySeconds)} * 1000;
      if (frontEnd.key() != ViewKey::None) stoodMs = std::min(stoodMs, (frontEnd.stoodNs() + 500'000) / 1'000'000);
      if (recording && !recordScreen(record, pictureOf(frontEnd.lastShown()), stoodMs)) {
        std::cerr << me << ": a recording holds at most " << kMaxRecordedFrames << " frames: it ends here\n";
        break;
      }
    }
    const ViewKey k = frontEnd.key();
    if (k == ViewKey::None && runCode != 0) {
      code = runCode;
      break;
    }
    if (k == ViewKey::None && !frontEnd.shown()) {
      skip("vpslides shows nothing of it on " + m.name);
      continue;
    }
    move(k);
  }
  if (!shownAny && !quit && code == 0) {
    std::cerr << me << ": nothing to show\n";
    code = 2;
  }
  frontEnd.finishShow(code);
  if (recording && !record.screens.empty()) {
    if (!finishRecording(record, error)) {
      std::cerr << me << ": " << error << "\n";
      if (code == 0) code = 2;
    }
  } else if (recording) {
    record.file.abandon();
  }
  if (!host.machine.soundLogPath.empty()) {
    std::ofstream log(host.machine.soundLogPath);
    frontEnd.writeTones(log);
    log.close();
    if (!log) {
      std::cerr << me << ": cannot write " << quoteName(host.machine.soundLogPath) << "\n";
      if (code == 0) code = 2;
    }
  }
  return code;
}

}  // namespace lumi::lumiscope
