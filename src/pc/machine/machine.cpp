// The assembled PC: see machine.h.
#include "pc/machine/machine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace lumi::pc {

namespace {

// Polls with nothing else happening in between, before the real clock starts sleeping.
constexpr uint32_t kBusyPollsBeforeSleep = 50;
// Quiet polls (about half a second of 2 ms sleeps) before the sleeps get longer.
constexpr uint32_t kLongQuietPolls = 300;

DosConfig dosConfigFor(const MachineConfig& config) {
  DosConfig dos;
  dos.major = config.dosMajor;
  dos.minor = config.dosMinor;
  dos.country = config.country;
  dos.environment = config.environment;
  dos.programHostPath = config.programHostPath;
  dos.driveRoots = config.driveRoots;
  dos.envSegment = kEnvSegment;
  dos.pspSegment = kPspSegment;
  for (const std::string& word : config.args) dos.commandTail += " " + word;
  return dos;
}

const MachineProfile& profileOrThrow(const std::string& name) {
  const MachineProfile* profile = findProfile(name);
  if (!profile) throw std::invalid_argument("unknown machine profile '" + name + "'");
  return *profile;
}

uint32_t heapOrg(uint32_t memoryKb) {
  const uint32_t kb = memoryKb > kMaxMemoryKb ? kMaxMemoryKb : memoryKb;
  return kHeapTop - kb * 1024;
}

}  // namespace

Machine::Machine(const MachineConfig& config, host::Display& display, std::ostream& out)
    : config_(config),
      display_(display),
      out_(out),
      clock_(config.clock, config.start ? *config.start : hostLocalTime()),
      bus_(clock_),
      speaker_(clock_),
      heap_(heapOrg(config.memoryKb), kHeapTop),
      feeder_(config.keys) {
  const MachineProfile& profile = profileOrThrow(config.profile);
  if (!config.soundLogPath.empty()) {
    // Known before the run, not after it: the log itself is written at the end.
    std::ofstream probe(config.soundLogPath, std::ios::app);
    if (!probe) {
      throw std::runtime_error("cannot write " + config.soundLogPath + ": " + std::system_category().message(errno));
    }
  }
  std::vector<Adapter*> cards;
  bool ps2 = false;
  for (AdapterSpec build : profile.cards) {
    build.phosphor = config.phosphor;
    if (config.ega480 >= 8 && takes480LineCard(build)) build.mode480 = config.ega480;
    cards_.push_back(makeAdapter(bus_, build));
    cards.push_back(cards_.back().get());
    ps2 = ps2 || build.kind == CardKind::Vga || build.kind == CardKind::Mcga;
  }
  video_ = std::make_unique<VideoBios>(bus_, cards, ps2);
  KeyboardBios::Hooks hooks;
  hooks.pump = [this] { pumpKeys(); };
  hooks.idle = [this] { idle(); };
  keyboard_ = std::make_unique<KeyboardBios>(bus_, hooks);
  DosConfig dosConfig = dosConfigFor(config);
  dosConfig.deviceOutput = [this](uint16_t, const uint8_t* data, uint32_t n) {
    out_.write(reinterpret_cast<const char*>(data), n);
  };
  dos_ = std::make_unique<Dos>(bus_, dosConfig);
  console_ = std::make_unique<Console>(bus_, *video_, speaker_);
  speaker_.setOutput([this](uint64_t ns, uint32_t hz) { display_.speaker(ns, hz); });

  video_->powerOn();
  keyboard_->powerOn();
  console_->init();
  clock_.setListener([this](uint64_t now) { onTime(now); });
  updateQuietPolls();
}

Machine::~Machine() { clock_.setListener(nullptr); }

void Machine::feedKeys(std::vector<KeyStep> steps) {
  feeder_ = KeyFeeder(std::move(steps), clock_.now());
  clock_.setQuietUntil(0);
  updateQuietPolls();
}

void Machine::addExitProc(std::function<void()> proc) { exitProcs_.push_back(std::move(proc)); }

void Machine::halt(int code) { throw ProgramExit{code}; }

void Machine::runtimeError(int code) {
  pendingRuntimeError_ = code;
  throw ProgramExit{code};
}

void Machine::runExitProcs() {
  // The limit has done its work once the program ends: the procedures still take
  // machine time (a tone, a delay) and must all run.
  limitOver_ = true;
  while (!exitProcs_.empty()) {
    auto proc = std::move(exitProcs_.back());
    exitProcs_.pop_back();
    try {
      proc();
    } catch (const ProgramExit&) {
      // An exit procedure that ends the program again changes nothing now.
    } catch (const TimeLimitReached&) {
      // Nor one that outlives the limit; the next one still runs.
    }
  }
}

void Machine::onTime(uint64_t now) {
  feeder_.pump(now, *keyboard_);
  updateQuietPolls();
  display_.tick(now, *this);
  const bool limited = clock_.kind() == ClockKind::Virtual && feeder_.exhausted() && !limitOver_;
  const uint64_t limitAt = feeder_.exhaustedAt() + uint64_t{config_.timeLimitSec} * kNsPerSec;
  if (limited && now > limitAt) throw TimeLimitReached{};
  // Nothing to do before the next key falls due or the limit comes, unless the front
  // end wants every tick. A key held back by a full buffer is due now, so it is retried.
  uint64_t quiet = now;
  if (!display_.wantsTicks()) {
    quiet = UINT64_MAX;
    if (const std::optional<uint64_t> due = feeder_.nextDueNs()) quiet = std::min(quiet, *due);
    if (limited) quiet = std::min(quiet, limitAt + 1);
  }
  clock_.setQuietUntil(quiet);
}

// An empty keyboard poll on the virtual clock, with no front-end keys and no script
// left, only charges its millisecond (see idle()); the BIOS then does that itself.
void Machine::updateQuietPolls() {
  const bool quiet = clock_.kind() == ClockKind::Virtual && !display_.givesKeys() &&
                     feeder_.exhausted() && !closed_;
  keyboard_->setQuietPolls(quiet ? &clock_ : nullptr);
}

void Machine::pumpKeys() {
  feeder_.pump(clock_.now(), *keyboard_);
  updateQuietPolls();
  // Keys stay with the front end while the BIOS buffer is full, so type-ahead and pasted
  // text are not lost the way a real keyboard would lose them.
  host::HostKey key;
  while (!keyboard_->full() && display_.pollKey(key)) {
    if (key.kind == host::HostKey::Kind::Close) {
      closed_ = true;
      keyboard_->press(0x01, 0x1B);  // as Esc at a key wait
      continue;
    }
    keyboard_->apply(key);
  }
}

void Machine::idle() {
  // A closed front end answers every key wait with Esc, so a program that needs more
  // than one Esc to leave (a form that steps back first) still ends, never saving.
  if (closed_ && keyboard_->buffered() == 0) keyboard_->press(0x01, 0x1B);
  if (clock_.kind() == ClockKind::Virtual) {
    clock_.charge(kNsPerMs);
    return;
  }
  // Real clock: a program that only polls gets put to sleep; one that does work
  // between polls (a decoder polls once per row) never does. A long quiet spell
  // sleeps longer, still well within a key's reaction time.
  if (bus_.activity() == lastIdleActivity_) {
    ++quietPolls_;
    if (quietPolls_ > kLongQuietPolls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (quietPolls_ > kBusyPollsBeforeSleep) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    quietPolls_ = 0;
  }
  lastIdleActivity_ = bus_.activity();
  display_.tick(clock_.now(), *this);
}

int Machine::screenCount() const { return static_cast<int>(cards_.size()); }

std::string Machine::screenName(int screen) const {
  if (cards_.size() < 2) return "";
  return cards_[static_cast<size_t>(screen)]->monochrome() ? "mono" : "colour";
}

// The driver card shares the colour monitor: while one of its modes is on, the colour
// screen shows its frame instead of the standard card's.
bool Machine::driverShows(int screen) const {
  return driverCard_.active() && !cards_[static_cast<size_t>(screen)]->monochrome();
}

uint64_t Machine::screenGeneration(int screen) const {
  const uint64_t card = cards_[static_cast<size_t>(screen)]->generation();
  return driverShows(screen) ? card + driverCard_.generation() + (uint64_t{1} << 62) : card;
}

void Machine::renderScreen(int screen, host::Frame& out) const {
  if (driverShows(screen)) {
    driverCard_.render(out);
  } else {
    cards_[static_cast<size_t>(screen)]->render(out);
  }
}

int runProgram(Machine& machine, const std::function<void(Machine&)>& main, std::ostream& diag) {
  int code = 0;
  try {
    main(machine);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const TimeLimitReached&) {
    code = 3;
    diag << "time limit reached: " << machine.config().timeLimitSec
         << " s of machine time passed after the last scripted key\n";
  }
  machine.runExitProcs();
  machine.clock_.setListener(nullptr);
  if (machine.pendingRuntimeError_ != 0) {
    machine.out() << "Runtime error " << machine.pendingRuntimeError_ << " at 0000:0000.\n";
  }
  machine.out().flush();
  machine.speaker().finish();
  if (!machine.config().soundLogPath.empty()) {
    std::ofstream log(machine.config().soundLogPath);
    machine.speaker().writeLog(log);
    log.close();
    if (!log) {
      diag << "cannot write " << machine.config().soundLogPath << "\n";
      if (code == 0) code = 2;
    }
  }
  machine.display().finish(machine.clock().now(), machine, code);
  return code;
}

}  // namespace lumi::pc
