// Machine clock: see clock.h.
#include "pc/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace lumi::pc {

namespace {

// Nanoseconds from an arbitrary origin on a clock that never runs backwards. Only the difference
// of two readings has a meaning, so hostStartNs_ is kept to be subtracted later.
uint64_t hostMonotonicNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

int64_t toEpochSeconds(const DateTime& t) {
  using namespace std::chrono;
  const sys_days days{year{t.year} / month{t.month} / day{t.day}};
  // Widened before multiplying, as days times 86400 outgrows 32 bits in 2038. 1990-01-01 is day
  // 7305, so its midnight gives 631152000.
  return static_cast<int64_t>(days.time_since_epoch().count()) * 86400 + t.hour * 3600 +
         t.minute * 60 + t.second;
}

DateTime fromEpochSeconds(int64_t s, uint8_t hundredths) {
  using namespace std::chrono;
  int64_t dayCount = s / 86400;
  int64_t rest = s % 86400;
  // Division truncates towards zero, so times before 1970 need a floor: -1 gives day 0 and rest
  // -1, which become day -1 and 86399, that is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --dayCount;
  }
  const sys_days days{std::chrono::days{dayCount}};
  const year_month_day ymd{days};
  const weekday wd{days};
  DateTime t;
  t.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
  t.month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<uint8_t>(rest / 3600);
  t.minute = static_cast<uint8_t>(rest / 60 % 60);
  t.second = static_cast<uint8_t>(rest % 60);
  t.hundredths = hundredths;
  t.weekday = static_cast<uint8_t>(wd.c_encoding());
  return t;
}

DateTime hostLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime t;
  t.year = static_cast<uint16_t>(local.tm_year + 1900);
  t.month = static_cast<uint8_t>(local.tm_mon + 1);
  t.day = static_cast<uint8_t>(local.tm_mday);
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  t.second = static_cast<uint8_t>(local.tm_sec);
  t.weekday = static_cast<uint8_t>(local.tm_wday);
  return t;
}

Clock::Clock(ClockKind kind, const DateTime& start)
    : kind_(kind), startEpoch_(toEpochSeconds(start)), hostStartNs_(hostMonotonicNs()) {}

uint64_t Clock::realNow() {
  uint64_t t = virtualNs_ + (hostMonotonicNs() - hostStartNs_);
  if (t < lastNow_) t = lastNow_;
  lastNow_ = t;
  return t;
}

// virtualNs_ stays as the base to which realNow adds host time: switched at 5 s, the clock reads 7
// s two host seconds later. A repeated call must do nothing, since a new hostStartNs_ would drop
// the host time already counted.
void Clock::becomeReal() {
  if (kind_ == ClockKind::Real) return;
  kind_ = ClockKind::Real;
  hostStartNs_ = hostMonotonicNs();
  lastNow_ = virtualNs_;
}

void Clock::wait(uint64_t ns) {
  // Listeners see the moment the wait starts, so that what the program drew just before
  // it is seen as drawn then (a front end times its snapshots from it).
  notify();
  if (kind_ == ClockKind::Virtual) {
    virtualNs_ += ns;
  } else {
    const uint64_t until = now() + ns;
    for (;;) {
      const uint64_t t = now();
      if (t >= until) break;
      // Sleeps at most 10 ms at a time: a wait of 25 ms takes steps of 10, 10 and about 5. Each
      // round reads the clock again, so oversleeping shortens what remains.
      const uint64_t step = until - t > 10 * kNsPerMs ? 10 * kNsPerMs : until - t;
      std::this_thread::sleep_for(std::chrono::nanoseconds(step));
      if (listener_ && !inListener_) notify();  // keep front ends alive in long waits
    }
  }
  notify();
}

DateTime Clock::dateTime() {
  const uint64_t t = now();
  const int64_t secs = startEpoch_ + static_cast<int64_t>(t / kNsPerSec);
  // The part below a second in units of 10 ms, hence 0..99: 61.23 s of machine time adds 61
  // seconds and gives 23 hundredths.
  return fromEpochSeconds(secs, static_cast<uint8_t>(t % kNsPerSec / (10 * kNsPerMs)));
}

void Clock::notify() {
  if (!listener_ || inListener_) return;
  const uint64_t t = now();
  if (t < quietUntil_) return;
  inListener_ = true;
  // The destructor clears the flag even when the listener throws; left set, it would silence every
  // later notification.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inListener_};
  listener_(t);
}

}  // namespace lumi::pc
