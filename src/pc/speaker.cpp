// PC speaker: see speaker.h.
#include "pc/speaker.h"

namespace lumi::pc {

namespace {

// Machine time in ms with three decimals, rounded to the microsecond.
void writeMs(std::ostream& out, uint64_t ns) {
  // Rounds half up: 1234567 ns is 1235 us, written as 1.235.
  const uint64_t us = ns / 1000 + (ns % 1000 >= 500 ? 1 : 0);
  const uint64_t frac = us % 1000;
  out << us / 1000 << '.' << static_cast<char>('0' + frac / 100)
      << static_cast<char>('0' + frac / 10 % 10) << static_cast<char>('0' + frac % 10);
}

}  // namespace

Speaker::Speaker(Clock& clock) : clock_(clock) {}

void Speaker::on(uint32_t hz) {
  // Repeating the frequency must not split the tone into two log entries; 0 Hz while silent also
  // ends here.
  if (hz == hz_) return;
  const uint64_t now = clock_.now();
  // Logs the old tone, so it has to come before hz_ and startNs_ are overwritten.
  close(now);
  hz_ = hz;
  startNs_ = now;
  if (output_) output_(now, hz);
}

void Speaker::off() {
  // Makes a second off, or finish after off, add no entry and report no change.
  if (hz_ == 0) return;
  const uint64_t now = clock_.now();
  close(now);
  hz_ = 0;
  if (output_) output_(now, 0);
}

void Speaker::finish() { off(); }

void Speaker::close(uint64_t nowNs) {
  if (hz_ == 0) return;
  log_.push_back(Tone{startNs_, hz_, nowNs - startNs_});
}

void Speaker::writeLog(std::ostream& out) const {
  out << "# start_ms hz duration_ms\n";
  for (const Tone& t : log_) {
    writeMs(out, t.startNs);
    out << ' ' << t.hz << ' ';
    writeMs(out, t.durationNs);
    out << '\n';
  }
}

}  // namespace lumi::pc
