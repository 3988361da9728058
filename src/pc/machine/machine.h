// pc/ is the virtual PC, below every program folder and above the front ends' interface
// (host/display.h) only. A Machine is the whole of it: clock, bus, video cards with
// their BIOS, keyboard BIOS, MS-DOS, speaker, the program's heap and text console, and
// the run-time services a DOS program's language library gives it (exit procedures,
// halt, the run-time error report). It is a plain object: tests create as many as they
// like.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/display.h"
#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/dos/dos.h"
#include "pc/heap.h"
#include "pc/keyboard/keyboard_bios.h"
#include "pc/keyboard/keyscript.h"
#include "pc/machine/console.h"
#include "pc/speaker.h"
#include "pc/video/adapter.h"
#include "pc/video/driver_card.h"
#include "pc/video/profiles.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

// Where the PC keeps the program's environment, prefix and heap.
inline constexpr uint16_t kEnvSegment = 0x0100;       // 32 KB environment block
inline constexpr uint16_t kPspSegment = 0x0900;       // program segment prefix
inline constexpr uint32_t kHeapTop = 0xA0000;         // end of conventional memory
inline constexpr uint32_t kMaxMemoryKb = 600;         // what fits above the program
inline constexpr uint32_t kDefaultMemoryKb = 512;     // free heap of a typical 640 KB PC
// The program's own fixed data, between its prefix and the lowest heap origin: data that
// must live in PC memory whatever the memory plan leaves free.
inline constexpr uint16_t kProgramDataSegment = 0x0910;
inline constexpr uint32_t kProgramDataBytes = 0x0F00;
static_assert(uint32_t{kProgramDataSegment} * 16 + kProgramDataBytes <= kHeapTop - kMaxMemoryKb * 1024);

// Everything a run is set up with; the host options fill it.
struct MachineConfig {
  std::string profile = "vga";                 // machine profile name
  ClockKind clock = ClockKind::Virtual;        // real for live front ends
  std::optional<DateTime> start;               // clock start; host local time when unset
  uint32_t timeLimitSec = 600;                 // virtual clock: bound after the key script
  uint32_t memoryKb = kDefaultMemoryKb;        // free conventional memory for the heap
  uint8_t dosMajor = 5;                        // MS-DOS version reported
  uint8_t dosMinor = 0;
  uint16_t country = 1;                        // MS-DOS country code
  std::vector<std::string> environment;        // "NAME=value" strings
  std::string programHostPath;                 // the running program's host file
  std::vector<std::string> args;               // the DOS command line, word by word
  std::vector<std::string> driveRoots;         // host roots of D:, E:, ... the words need
  std::vector<KeyStep> keys;                   // scripted keys
  std::string soundLogPath;                    // tone log file, empty for none
  Phosphor phosphor = Phosphor::White;         // mono monitor colour
  uint8_t ega480 = 0;                          // BIOS number of the 640x480 mode of a 480-line
                                               // board in place of the EGA (8..255), 0 none
};

// Thrown to end the program with an exit code (the run time's Halt).
struct ProgramExit {
  int code;  // process exit code
};

// Thrown when a virtual-clock run outlives its key script by the time limit.
struct TimeLimitReached {};

class Machine : public host::FrameSource {
 public:
  // Throws std::invalid_argument for an unknown profile, std::runtime_error ("cannot
  // write ...") for a tone log that cannot be written.
  Machine(const MachineConfig& config, host::Display& display, std::ostream& out);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Clock& clock() { return clock_; }
  Bus& bus() { return bus_; }
  VideoBios& video() { return *video_; }
  KeyboardBios& keyboard() { return *keyboard_; }
  Dos& dos() { return *dos_; }
  Speaker& speaker() { return speaker_; }
  Heap& heap() { return heap_; }
  Console& console() { return *console_; }
  host::Display& display() { return display_; }
  Adapter& card(int i) { return *cards_[static_cast<size_t>(i)]; }
  DriverCard& driverCard() { return driverCard_; }

  // Run time: the command line, standard output, exit procedures, ends.
  const std::vector<std::string>& args() const { return config_.args; }
  std::ostream& out() { return out_; }
  // Replaces what is left of the key script with `steps`, their waits counted from now
  // (a machine kept for many runs gives each its own keys and time limit).
  void feedKeys(std::vector<KeyStep> steps);
  // Installs a procedure in front of those installed before; all run at every end.
  void addExitProc(std::function<void()> proc);
  [[noreturn]] void halt(int code);
  // Ends with the run time's report of error `code` ("Runtime error N at 0000:0000.").
  [[noreturn]] void runtimeError(int code);

  // FrameSource.
  int screenCount() const override;
  std::string screenName(int screen) const override;
  uint64_t screenGeneration(int screen) const override;
  void renderScreen(int screen, host::Frame& out) const override;

 private:
  friend int runProgram(Machine&, const std::function<void(Machine&)>&, std::ostream&);
  void onTime(uint64_t now);
  void pumpKeys();
  void idle();
  void updateQuietPolls();
  void runExitProcs();
  bool driverShows(int screen) const;

  MachineConfig config_;
  host::Display& display_;
  std::ostream& out_;
  Clock clock_;
  Bus bus_;
  DriverCard driverCard_{bus_};  // the card behind a loaded video driver file
  std::vector<std::unique_ptr<Adapter>> cards_;
  std::unique_ptr<VideoBios> video_;
  std::unique_ptr<KeyboardBios> keyboard_;
  std::unique_ptr<Dos> dos_;
  Speaker speaker_;
  Heap heap_;
  std::unique_ptr<Console> console_;
  KeyFeeder feeder_;
  std::vector<std::function<void()>> exitProcs_;  // run last-installed first
  uint64_t lastIdleActivity_ = ~uint64_t{0};      // bus activity at the last empty poll
  uint32_t quietPolls_ = 0;                       // empty polls with nothing else going on
  bool closed_ = false;                           // the front end was closed
  int pendingRuntimeError_ = 0;                   // report to print after the exit procedures
  bool limitOver_ = false;                        // the program ended: no time limit any more
};

// Runs a program's main on the machine and returns its exit code: the code of halt(),
// a run-time error's number, 3 when the time limit ended it, 0 after a normal return.
// The exit procedures run, the tone log is written and the front end finishes, always.
// The time-limit message goes to diag.
int runProgram(Machine& machine, const std::function<void(Machine&)>& main, std::ostream& diag);

}  // namespace lumi::pc
