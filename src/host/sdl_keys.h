// Window keys in PC terms: SDL's key events become the BIOS's (scan code, character)
// pairs as a US keyboard's BIOS would make them, with the shift keys held and released
// and the lock keys toggled in the flags byte. A few keys belong to the window itself:
// Alt+Enter and F11 switch full screen, F12 takes a screenshot.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/display.h"

namespace lumi::host {

// What a key event does in the window.
struct WindowKeyAction {
  enum class Kind : uint8_t { None, Keys, Fullscreen, Screenshot };
  Kind kind = Kind::None;      // what to do
  std::vector<HostKey> keys;   // for the PC (Keys)
};

class SdlKeyTranslator {
 public:
  // The lock states the keyboard had when the window opened.
  void setLocks(bool capsLock, bool numLock);
  // Lock states as the flags byte holds them after the keys so far.
  bool capsLock() const { return caps_; }
  bool numLock() const { return num_; }

  // A key went down (repeat: held down long enough to repeat); mod is SDL's modifier state.
  WindowKeyAction down(SDL_Keycode sym, uint16_t mod, bool repeat);
  // A key came up: only the shift keys matter.
  WindowKeyAction up(SDL_Keycode sym);
  // The window lost the keyboard: every shift key held counts as released.
  std::vector<HostKey> releaseAll();

 private:
  bool caps_ = false;   // Caps Lock on
  bool num_ = false;    // Num Lock on
  uint8_t held_ = 0;    // shift-state bits we reported held
};

}  // namespace lumi::host
