// The machine clock. Machine time counts nanoseconds from power-on. With the virtual
// clock it moves only when the program waits or touches something that takes time
// (a delay, a tone, an empty keyboard poll, a status-port read, a slow video-memory
// access), so runs are deterministic and as fast as the host allows. With the real
// clock it follows the host's monotonic clock; bus costs charged by devices are added
// on top, so that loops timed against the hardware see the same figures either way.
#pragma once

#include <cstdint>
#include <functional>

namespace lumi::pc {

enum class ClockKind : uint8_t { Real, Virtual };

// A civil date and time as MS-DOS reports it.
struct DateTime {
  uint16_t year = 1990;      // full year
  uint8_t month = 1;         // 1..12
  uint8_t day = 1;           // 1..31
  uint8_t hour = 0;          // 0..23
  uint8_t minute = 0;        // 0..59
  uint8_t second = 0;        // 0..59
  uint8_t hundredths = 0;    // 0..99
  uint8_t weekday = 1;       // 0 Sunday .. 6 Saturday
};

// Seconds since 1970-01-01 00:00:00 of a civil date and time (no time zone), and back.
int64_t toEpochSeconds(const DateTime& t);
DateTime fromEpochSeconds(int64_t s, uint8_t hundredths = 0);
// The host's local date and time now.
DateTime hostLocalTime();

inline constexpr uint64_t kNsPerUs = 1000;
inline constexpr uint64_t kNsPerMs = 1000000;
inline constexpr uint64_t kNsPerSec = 1000000000;

class Clock {
 public:
  Clock(ClockKind kind, const DateTime& start);

  ClockKind kind() const { return kind_; }
  // Machine time since power-on. The virtual clock only ever moves forward, so it is its
  // own latest reading; it is read at every keyboard poll, hence inline.
  uint64_t now() { return kind_ == ClockKind::Virtual ? virtualNs_ : realNow(); }
  // Charge time that the hardware would have taken (bus cost, polling cost). A decoder
  // charges an empty keyboard poll per row, nearly always in the listener's quiet spell,
  // so that case returns at once.
  void charge(uint64_t ns) {
    virtualNs_ += ns;
    if (kind_ == ClockKind::Virtual && virtualNs_ < quietUntil_) return;
    notify();
  }
  // Charges `ns` at once when charging it in parts could not call the listener (the
  // virtual clock in a quiet spell), so that a run of slow accesses costs one step;
  // otherwise charges nothing and returns false, and the caller charges part by part.
  bool chargeQuietly(uint64_t ns) {
    if (kind_ != ClockKind::Virtual || virtualNs_ + ns >= quietUntil_) return false;
    virtualNs_ += ns;
    return true;
  }
  // A timed wait of the program: sleeps on the real clock.
  void wait(uint64_t ns);
  // A virtual clock becomes real: machine time goes on from where it stands and follows
  // the host's clock from now on (a start-up run without waiting, then watched live).
  void becomeReal();
  // The wall-clock date and time now, from the start date and machine time.
  DateTime dateTime();
  // Called after every change of machine time, with the new time; the machine uses it
  // to deliver scripted keys, refresh front ends and enforce the time limit.
  void setListener(std::function<void(uint64_t)> listener) {
    listener_ = std::move(listener);
    quietUntil_ = 0;
  }
  // Said by the listener when it has nothing to do before machine time `ns`: until
  // then changes of time do not call it (status-port polls charge time in tight loops).
  void setQuietUntil(uint64_t ns) { quietUntil_ = ns; }

 private:
  uint64_t realNow();
  void notify();

  ClockKind kind_;             // real or virtual
  int64_t startEpoch_;         // machine time 0 as seconds since 1970 (civil)
  uint64_t virtualNs_ = 0;     // virtual: the time; real: charged bus costs
  uint64_t hostStartNs_ = 0;   // real: host monotonic time at power-on
  uint64_t lastNow_ = 0;       // real: the latest reading, never gone back from
  bool inListener_ = false;    // the listener may itself read or charge time
  uint64_t quietUntil_ = 0;    // the listener is not called before this time
  std::function<void(uint64_t)> listener_;
};

}  // namespace lumi::pc
