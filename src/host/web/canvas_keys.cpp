// Page key translation: see canvas_keys.h.
#include "host/web/canvas_keys.h"

#include <array>
#include <utility>

#include "host/pc_keys.h"

namespace lumi::host {

namespace {

// Keys without a character, by their place.
SDL_Keycode namedKey(const std::string& code) {
  static const std::array<std::pair<const char*, SDL_Keycode>, 52> kNamed = {{
      {"Enter", SDLK_RETURN}, {"NumpadEnter", SDLK_KP_ENTER}, {"Escape", SDLK_ESCAPE},
      {"Tab", SDLK_TAB}, {"Backspace", SDLK_BACKSPACE}, {"Space", SDLK_SPACE},
      {"CapsLock", SDLK_CAPSLOCK}, {"NumLock", SDLK_NUMLOCKCLEAR}, {"ScrollLock", SDLK_SCROLLLOCK},
      {"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}, {"F5", SDLK_F5},
      {"F6", SDLK_F6}, {"F7", SDLK_F7}, {"F8", SDLK_F8}, {"F9", SDLK_F9}, {"F10", SDLK_F10},
      {"F11", SDLK_F11}, {"F12", SDLK_F12},
      {"Home", SDLK_HOME}, {"End", SDLK_END}, {"PageUp", SDLK_PAGEUP}, {"PageDown", SDLK_PAGEDOWN},
      {"ArrowUp", SDLK_UP}, {"ArrowDown", SDLK_DOWN}, {"ArrowLeft", SDLK_LEFT},
      {"ArrowRight", SDLK_RIGHT}, {"Insert", SDLK_INSERT}, {"Delete", SDLK_DELETE},
      {"Numpad0", SDLK_KP_0}, {"Numpad1", SDLK_KP_1}, {"Numpad2", SDLK_KP_2},
      {"Numpad3", SDLK_KP_3}, {"Numpad4", SDLK_KP_4}, {"Numpad5", SDLK_KP_5},
      {"Numpad6", SDLK_KP_6}, {"Numpad7", SDLK_KP_7}, {"Numpad8", SDLK_KP_8},
      {"Numpad9", SDLK_KP_9}, {"NumpadDecimal", SDLK_KP_PERIOD}, {"NumpadAdd", SDLK_KP_PLUS},
      {"NumpadSubtract", SDLK_KP_MINUS}, {"NumpadMultiply", SDLK_KP_MULTIPLY},
      {"NumpadDivide", SDLK_KP_DIVIDE},
      {"ShiftLeft", SDLK_LSHIFT}, {"ShiftRight", SDLK_RSHIFT}, {"ControlLeft", SDLK_LCTRL},
      {"ControlRight", SDLK_RCTRL}, {"AltLeft", SDLK_LALT}, {"AltRight", SDLK_RALT},
  }};
  for (const auto& [name, sym] : kNamed) {
    if (code == name) return sym;
  }
  return 0;
}

// The unshifted character of a US key by its place ("KeyA" 'a', "Digit1" '1',
// "Minus" '-'); 0 for other places.
char usCharOf(const std::string& code) {
  if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.rfind("Digit", 0) == 0 && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  static const std::array<std::pair<const char*, char>, 11> kPunctuation = {{
      {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},
      {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
  }};
  for (const auto& [name, c] : kPunctuation) {
    if (code == name) return c;
  }
  return 0;
}

// The US key that types printable character c and whether Shift is part of it.
std::pair<char, bool> usKeyTyping(char c) {
  for (char plain : std::string("1234567890-=[];'`\\,./")) {
    if (pckeys::shiftedChar(static_cast<uint8_t>(plain)) == static_cast<uint8_t>(c)) return {plain, true};
  }
  return {c, false};
}

uint16_t modsOf(const PageKey& key, bool shift) {
  uint16_t mod = 0;
  if (shift) mod |= KMOD_LSHIFT;
  if (key.ctrl) mod |= KMOD_LCTRL;
  if (key.alt) mod |= KMOD_LALT;
  return mod;
}

}  // namespace

WindowKey windowKeyOf(const PageKey& key, bool capsLock) {
  // The keypad and the named keys go by place: Num Lock decides what the keypad types.
  if (const SDL_Keycode named = namedKey(key.code)) return {named, modsOf(key, key.shift)};
  const bool typed = key.key.size() == 1 && key.key[0] > ' ' && key.key[0] < 0x7F;
  if (typed && !key.ctrl && !key.alt) {
    const char c = key.key[0];
    // The letter's case is what the user typed; Shift is what gives it under the PC's
    // Caps Lock.
    if (c >= 'a' && c <= 'z') return {c, modsOf(key, capsLock)};
    if (c >= 'A' && c <= 'Z') return {static_cast<char>(c - 'A' + 'a'), modsOf(key, !capsLock)};
    const auto [plain, shifted] = usKeyTyping(c);
    if (pckeys::scanOfChar(static_cast<uint8_t>(plain)) != 0) return {plain, modsOf(key, shifted)};
  }
  if (const char c = usCharOf(key.code)) return {c, modsOf(key, key.shift)};
  return {};
}

WindowKeyAction PageKeyTranslator::down(const PageKey& key) {
  const WindowKey k = windowKeyOf(key, window_.capsLock());
  if (k.sym == 0) return {};
  return window_.down(k.sym, k.mod, key.repeat);
}

WindowKeyAction PageKeyTranslator::up(const PageKey& key) {
  const WindowKey k = windowKeyOf(key, window_.capsLock());
  if (k.sym == 0) return {};
  return window_.up(k.sym);
}

}  // namespace lumi::host
