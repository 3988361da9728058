// The web page's front end: each screen drawn on a canvas of the page, keys from the
// page's key events (emscripten's html5.h), the speaker through Web Audio. The page's
// script (web/lumiscope.js, reached through web/lumi_page_library.js) draws and sounds;
// this side decides when, and gives the browser its turn while the program runs: the
// build runs the program under Asyncify, so a pause here lets the page draw, take keys
// and play.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "host/display.h"
#include "host/make_display.h"
#include "host/web/canvas_keys.h"

// The page's side (web/lumi_page_library.js).
extern "C" {
// Shows a frame of 0x00RRGGBB pixels on the canvas of screen `screen`; name is "",
// "mono" or "colour", mode the frame's short description.
void lumi_page_frame(int screen, const char* name, int width, int height, const uint32_t* pixels,
                     const char* mode);
// The speaker: hz = 0 silent.
void lumi_page_speaker(uint32_t hz);
// 1 once the page asked the running program to end (as closing the window does).
int lumi_page_stop_requested();
// F11 and F12 in the page: full screen and a screenshot of the screen shown.
void lumi_page_fullscreen();
void lumi_page_screenshot();
}

namespace lumi::host {

class CanvasDisplay final : public Display {
 public:
  explicit CanvasDisplay(const FrontEndOptions& options);
  ~CanvasDisplay() override;
  CanvasDisplay(const CanvasDisplay&) = delete;
  CanvasDisplay& operator=(const CanvasDisplay&) = delete;

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;
  bool pollKey(HostKey& out) override;
  bool givesKeys() const override { return true; }
  void speaker(uint64_t machineNs, uint32_t hz) override;
  bool live() const override { return true; }

  // From the page's key events.
  bool keyDown(const PageKey& key);
  void keyUp(const PageKey& key);
  void blur();

 private:
  void draw(const FrameSource& screens);

  std::vector<uint64_t> generations_;  // generation shown on each screen
  Frame frame_;                        // rendered into, reused
  double lastDraw_ = 0;                // page time (ms) of the last look at the screens
  double lastTurn_ = 0;                // page time the browser last had its turn
  PageKeyTranslator keys_;             // page keys in PC terms
  std::deque<HostKey> waiting_;        // keys for the PC
  bool stopped_ = false;               // the page asked to end the run
};

}  // namespace lumi::host
