// The speaker's sound in the window front end. ToneSynth makes the samples: a square
// wave at the speaker's frequency, rounded off by a low-pass filter and faded in and out
// over a few milliseconds so that tones start and stop without clicks. SpeakerSound
// plays it through an SDL audio device, each change at its machine time. The synth runs
// on SDL's audio thread, so its queue of changes is a ring allocated once, up front:
// nothing there allocates or frees.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumi::host {

class ToneSynth {
 public:
  // volume 0..100.
  ToneSynth(int sampleRate, int volume);

  // Changes waiting at most; more than that many ahead of the sound are merged into the
  // newest (far more than the second of tones the machine may run ahead).
  static constexpr size_t kMaxChanges = 4096;

  // From sample number `at` on, the speaker plays hz (0: silent). Changes must come in
  // order of `at`; one at or before the current position applies at once. With the
  // queue full the newest change takes the new frequency, so the speaker still ends in
  // the state last asked for.
  void schedule(uint64_t at, uint32_t hz);
  // The next n samples, mono, -1..1.
  void render(float* out, int n);
  // Samples rendered so far.
  uint64_t position() const { return position_; }
  // The loudest a sample can be at this volume.
  float peak() const { return amplitude_; }

 private:
  // A speaker change waiting for its sample.
  struct Change {
    uint64_t at;  // sample number
    uint32_t hz;  // new frequency, 0 for off
  };

  int rate_;                   // samples per second
  float amplitude_;            // square-wave level
  float fadeStep_;             // gain change per sample while fading
  float smoothing_;            // low-pass coefficient (0..1, larger is brighter)
  std::vector<Change> ring_;   // waiting changes, kMaxChanges slots, allocated once
  size_t head_ = 0;            // slot of the oldest waiting change
  size_t count_ = 0;           // changes waiting
  uint32_t hz_ = 0;            // frequency now
  double phase_ = 0;           // 0..1 within the current period
  float gain_ = 0;             // fade level 0..1
  float filtered_ = 0;         // low-pass state
  uint64_t position_ = 0;      // samples rendered
};

class SpeakerSound {
 public:
  // Opens the default audio device; without one (or muted) the speaker stays silent.
  SpeakerSound(int volume, bool mute);
  ~SpeakerSound();
  SpeakerSound(const SpeakerSound&) = delete;
  SpeakerSound& operator=(const SpeakerSound&) = delete;

  // The speaker changed at machine time machineNs.
  void speaker(uint64_t machineNs, uint32_t hz);
  bool playing() const { return device_ != 0; }
  // Why there is no sound, when asked for and there is none; else empty.
  const std::string& problem() const { return problem_; }

 private:
  static void callback(void* self, uint8_t* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;  // 0 when silent
  bool subsystem_ = false;        // we started SDL's audio part
  int rate_ = 48000;              // the device's sample rate
  std::unique_ptr<ToneSynth> synth_;  // made before the device opens; shared with the
                                      // audio thread under the device lock
  bool anchored_ = false;         // the machine-time to sample mapping is set
  uint64_t anchorNs_ = 0;         // machine time of anchorSample_
  uint64_t anchorSample_ = 0;     // sample that plays at anchorNs_
  uint64_t lastAt_ = 0;           // sample of the last change scheduled
  std::string problem_;           // why the device did not open
};

}  // namespace lumi::host
