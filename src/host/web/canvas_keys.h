// Page keys in PC terms. A key event of the page (its `code`, `key` and modifiers) is
// turned into the key the window front end would have seen, so the window's own
// translation (host/sdl_keys.h) makes the BIOS keys: the same names, the same mapping.
// Letters follow the user's layout, as in the window; other characters typed (also
// those a test types without holding Shift, such as '*') become the US key that types
// them; keys without a character go by their place on the keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl_keys.h"

namespace lumi::host {

// What the page reports of a key event.
struct PageKey {
  std::string code;     // the key's place, e.g. "KeyA", "Numpad4", "ArrowLeft"
  std::string key;      // what it types or its name, e.g. "a", "*", "Enter"
  bool shift = false;   // modifiers held
  bool ctrl = false;
  bool alt = false;
  bool repeat = false;  // held down long enough to repeat
};

// The window's key and modifiers for a page key, with the PC's Caps Lock as given;
// sym 0 when it has none.
struct WindowKey {
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
};
WindowKey windowKeyOf(const PageKey& key, bool capsLock);

class PageKeyTranslator {
 public:
  WindowKeyAction down(const PageKey& key);
  WindowKeyAction up(const PageKey& key);
  std::vector<HostKey> releaseAll() { return window_.releaseAll(); }

 private:
  SdlKeyTranslator window_;  // the window's translation, state and all
};

}  // namespace lumi::host
