// The window front end (SDL2): one window per screen, each showing its adapter's picture
// live in a 4:3 area as the monitors of the time did, scaled sharply (whole-pixel
// enlargement first, a smooth last step to the exact size). Resizable; Alt+Enter or F11
// switch full screen; F12 writes a PNG of the screen at its native resolution into the
// current directory. The title names the program and the mode. Keys go to the PC as
// BIOS keys, the speaker plays through the sound card, and closing a window ends the
// program as Esc at its key waits would.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/make_display.h"
#include "host/placement.h"
#include "host/sdl_audio.h"
#include "host/sdl_keys.h"

namespace lumi::host {

class SdlDisplay final : public Display {
 public:
  // Throws std::runtime_error when no window can be opened.
  explicit SdlDisplay(const FrontEndOptions& options);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;
  bool pollKey(HostKey& out) override;
  bool givesKeys() const override { return true; }
  void speaker(uint64_t machineNs, uint32_t hz) override;
  bool live() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Screen;

  void openWindows(const FrameSource& screens);
  void pumpEvents();
  void show(Screen& screen, const Frame& frame);
  void present(Screen& screen);
  void screenshot(Screen& screen);
  void close();
  Screen* screenOfWindow(uint32_t windowId);

  FrontEndOptions options_;                    // program name for titles and screenshots
  std::vector<std::unique_ptr<Screen>> screens_;  // one window per screen of the PC
  SdlKeyTranslator translator_;                // key events to BIOS keys
  std::unique_ptr<SpeakerSound> sound_;        // the speaker
  std::deque<HostKey> keys_;                   // waiting for the PC
  bool closed_ = false;                        // the user closed a window
  Clock::time_point lastPump_{};               // last look at SDL's events
  Clock::time_point lastShow_{};               // last look at the screens' generations
};

}  // namespace lumi::host
