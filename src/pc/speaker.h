// The PC speaker. A program turns a tone on and off; the speaker notes each tone with
// its machine start time and length, so a run can leave a log of what it played, and
// passes every change to a front end that can make it audible.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "pc/clock.h"

namespace lumi::pc {

// One tone that has ended.
struct Tone {
  uint64_t startNs = 0;     // machine time the tone began
  uint32_t hz = 0;          // frequency
  uint64_t durationNs = 0;  // how long it sounded
};

class Speaker {
 public:
  explicit Speaker(Clock& clock);

  // Starts a tone (0 Hz is silence). The same frequency again just keeps sounding.
  void on(uint32_t hz);
  void off();
  // Closes a tone still sounding at the end of the run.
  void finish();

  // What is sounding now, 0 when silent.
  uint32_t hz() const { return hz_; }
  const std::vector<Tone>& log() const { return log_; }
  // "# start_ms hz duration_ms", then one line per tone, times in ms with 3 decimals.
  void writeLog(std::ostream& out) const;

  // Told of every change, with hz 0 for silence.
  void setOutput(std::function<void(uint64_t ns, uint32_t hz)> output) {
    output_ = std::move(output);
  }

 private:
  void close(uint64_t nowNs);

  Clock& clock_;                                    // machine time of changes
  uint32_t hz_ = 0;                                 // sounding frequency, 0 silent
  uint64_t startNs_ = 0;                            // when the sounding tone began
  std::vector<Tone> log_;                           // ended tones, in order
  std::function<void(uint64_t, uint32_t)> output_;  // front end, may be empty
};

}  // namespace lumi::pc
