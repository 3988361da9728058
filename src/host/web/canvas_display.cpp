// The page's front end: see canvas_display.h.
#include "host/web/canvas_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace lumi::host {

namespace {

// The element that holds the screens' canvases and takes their keys.
constexpr const char* kKeyTarget = "#screens";
// Looks at the screens at most this often (ms of page time); the browser shows them at
// its next frame anyway.
constexpr double kFrameMs = 16;
// A program busy for longer than this (a decoder at work) gives the browser its turn, so
// the page keeps drawing and taking keys.
constexpr double kTurnMs = 30;

PageKey pageKeyOf(const EmscriptenKeyboardEvent& e) {
  PageKey k;
  k.code = e.code;
  k.key = e.key;
  k.shift = e.shiftKey;
  k.ctrl = e.ctrlKey;
  k.alt = e.altKey;
  k.repeat = e.repeat;
  return k;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
  return static_cast<CanvasDisplay*>(self)->keyDown(pageKeyOf(*e));
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void* self) {
  static_cast<CanvasDisplay*>(self)->keyUp(pageKeyOf(*e));
  return false;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<CanvasDisplay*>(self)->blur();
  return false;
}

}  // namespace

CanvasDisplay::CanvasDisplay(const FrontEndOptions&) {
  emscripten_set_keydown_callback(kKeyTarget, this, false, onKeyDown);
  emscripten_set_keyup_callback(kKeyTarget, this, false, onKeyUp);
  emscripten_set_blur_callback(kKeyTarget, this, true, onBlur);
}

CanvasDisplay::~CanvasDisplay() {
  emscripten_set_keydown_callback(kKeyTarget, nullptr, false, nullptr);
  emscripten_set_keyup_callback(kKeyTarget, nullptr, false, nullptr);
  emscripten_set_blur_callback(kKeyTarget, nullptr, true, nullptr);
  lumi_page_speaker(0);
}

void CanvasDisplay::draw(const FrameSource& screens) {
  const int count = screens.screenCount();
  generations_.resize(static_cast<size_t>(count), ~uint64_t{0});
  for (int i = 0; i < count; ++i) {
    const uint64_t generation = screens.screenGeneration(i);
    if (generation == generations_[static_cast<size_t>(i)]) continue;
    generations_[static_cast<size_t>(i)] = generation;
    screens.renderScreen(i, frame_);
    const bool usable = frame_.width > 0 && frame_.height > 0 &&
                        frame_.pixels.size() >= static_cast<size_t>(frame_.width) * frame_.height;
    if (!usable) continue;
    lumi_page_frame(i, screens.screenName(i).c_str(), frame_.width, frame_.height,
                    frame_.pixels.data(), frame_.mode.c_str());
  }
}

void CanvasDisplay::tick(uint64_t, const FrameSource& screens) {
  const double now = emscripten_get_now();
  if (now - lastDraw_ >= kFrameMs) {
    lastDraw_ = now;
    draw(screens);
  }
  if (now - lastTurn_ >= kTurnMs) {
    emscripten_sleep(0);
    lastTurn_ = emscripten_get_now();
  }
}

void CanvasDisplay::finish(uint64_t, const FrameSource& screens, int) {
  draw(screens);
  lumi_page_speaker(0);
}

bool CanvasDisplay::pollKey(HostKey& out) {
  if (!stopped_ && lumi_page_stop_requested()) {
    stopped_ = true;
    HostKey close;
    close.kind = HostKey::Kind::Close;
    waiting_.push_back(close);
  }
  if (waiting_.empty()) return false;
  out = waiting_.front();
  waiting_.pop_front();
  return true;
}

void CanvasDisplay::speaker(uint64_t, uint32_t hz) { lumi_page_speaker(hz); }

bool CanvasDisplay::keyDown(const PageKey& key) {
  const WindowKeyAction action = keys_.down(key);
  switch (action.kind) {
    case WindowKeyAction::Kind::Keys:
      waiting_.insert(waiting_.end(), action.keys.begin(), action.keys.end());
      return true;
    case WindowKeyAction::Kind::Fullscreen:
      lumi_page_fullscreen();
      return true;
    case WindowKeyAction::Kind::Screenshot:
      lumi_page_screenshot();
      return true;
    case WindowKeyAction::Kind::None:
      break;
  }
  // Keys the PC ignores still belong to it while the screen has the focus (Tab would
  // move the focus away), except the browser's own with Ctrl or Alt.
  return !key.ctrl && !key.alt;
}

void CanvasDisplay::keyUp(const PageKey& key) {
  const WindowKeyAction action = keys_.up(key);
  waiting_.insert(waiting_.end(), action.keys.begin(), action.keys.end());
}

void CanvasDisplay::blur() {
  const std::vector<HostKey> released = keys_.releaseAll();
  waiting_.insert(waiting_.end(), released.begin(), released.end());
}

}  // namespace lumi::host
