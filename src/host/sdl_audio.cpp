// The speaker's sound: see sdl_audio.h.
#include "host/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace lumi::host {

namespace {

// Loudest level at volume 100: a square wave is loud for its amplitude.
constexpr float kFullLevel = 0.35f;
constexpr double kFadeSeconds = 0.003;
constexpr double kCutoffHz = 4500;
// How far behind the machine the sound runs, so changes land on their sample.
constexpr double kLatencySeconds = 0.06;

// alsa-lib reports every device it fails to open on standard error, line after line,
// whatever SDL makes of it; its handler is set through the library SDL itself loads, so
// that nothing links it where it is not installed.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsa);
  // Kept loaded: the handler must outlive every use SDL makes of the library.
}

}  // namespace

ToneSynth::ToneSynth(int sampleRate, int volume)
    : rate_(std::max(sampleRate, 8000)),
      amplitude_(kFullLevel * static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f),
      fadeStep_(static_cast<float>(1.0 / (kFadeSeconds * rate_))),
      smoothing_(static_cast<float>(1.0 - std::exp(-2.0 * M_PI * kCutoffHz / rate_))),
      ring_(kMaxChanges) {}

void ToneSynth::schedule(uint64_t at, uint32_t hz) {
  // A tone above what the rate can carry would only alias: it plays as silence.
  if (hz >= static_cast<uint32_t>(rate_ / 2)) hz = 0;
  if (count_ > 0) {
    Change& newest = ring_[(head_ + count_ - 1) % kMaxChanges];
    if (at < newest.at) at = newest.at;
    if (count_ == kMaxChanges) {
      newest.hz = hz;
      return;
    }
  }
  ring_[(head_ + count_) % kMaxChanges] = {at, hz};
  ++count_;
}

void ToneSynth::render(float* out, int n) {
  for (int i = 0; i < n; ++i) {
    while (count_ > 0 && ring_[head_].at <= position_) {
      hz_ = ring_[head_].hz;
      head_ = (head_ + 1) % kMaxChanges;
      --count_;
    }
    const float target = hz_ != 0 ? 1.0f : 0.0f;
    if (gain_ < target) gain_ = std::min(target, gain_ + fadeStep_);
    if (gain_ > target) gain_ = std::max(target, gain_ - fadeStep_);
    float raw = 0;
    if (gain_ > 0 && hz_ != 0) {
      raw = (phase_ < 0.5 ? amplitude_ : -amplitude_) * gain_;
      phase_ += static_cast<double>(hz_) / rate_;
      phase_ -= std::floor(phase_);
    } else if (gain_ == 0) {
      phase_ = 0;
    }
    filtered_ += smoothing_ * (raw - filtered_);
    if (std::fabs(filtered_) < 1e-6f) filtered_ = 0;
    out[i] = filtered_;
    ++position_;
  }
}

SpeakerSound::SpeakerSound(int volume, bool mute) {
  if (mute || volume <= 0) return;
  silenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem_ = SDL_GetError();
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SpeakerSound::callback;
  want.userdata = this;
  // The synth is whole before the device can call it; SDL converts to the device's own
  // rate, so the rate asked for is the one the synth makes.
  rate_ = want.freq;
  synth_ = std::make_unique<ToneSynth>(rate_, volume);
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    problem_ = SDL_GetError();
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SpeakerSound::~SpeakerSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  synth_.reset();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerSound::callback(void* self, uint8_t* stream, int bytes) {
  auto* sound = static_cast<SpeakerSound*>(self);
  sound->synth_->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SpeakerSound::speaker(uint64_t machineNs, uint32_t hz) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  const uint64_t now = synth_->position();
  const auto latency = static_cast<uint64_t>(kLatencySeconds * rate_);
  uint64_t at = 0;
  if (anchored_ && machineNs >= anchorNs_) {
    at = anchorSample_ + (machineNs - anchorNs_) * static_cast<uint64_t>(rate_) / 1'000'000'000u;
  }
  // Late (the first change, a stall) or far ahead (a clock faster than real time):
  // start the mapping again from here.
  if (!anchored_ || machineNs < anchorNs_ || at < now || at > now + 4 * latency + rate_) {
    anchored_ = true;
    anchorNs_ = machineNs;
    anchorSample_ = std::max(now + latency, lastAt_);
    at = anchorSample_;
  }
  lastAt_ = at;
  synth_->schedule(at, hz);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace lumi::host
