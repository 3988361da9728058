// Window key translation: see sdl_keys.h.
#include "host/sdl_keys.h"

#include "host/pc_keys.h"

namespace lumi::host {

namespace {

namespace pk = pckeys;

WindowKeyAction keys(std::vector<HostKey> k) { return {WindowKeyAction::Kind::Keys, std::move(k)}; }
WindowKeyAction press(uint8_t scan, uint8_t ch) { return keys({pk::press(scan, ch)}); }
// Carries no keys as well as kind None: pumpEvents appends the keys of a key-up action without
// looking at its kind.
WindowKeyAction nothing() { return {}; }

// The shift-state bit an SDL modifier key stands for, 0 for other keys.
uint8_t shiftBit(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: return pk::kLeftShiftFlag;
    case SDLK_RSHIFT: return pk::kRightShiftFlag;
    // Left and right share one bit here and for Alt, so pressing the second of a pair reports
    // nothing new.
    case SDLK_LCTRL: case SDLK_RCTRL: return pk::kCtrlFlag;
    case SDLK_LALT: case SDLK_RALT: return pk::kAltFlag;
    default: return 0;
  }
}

// The grey cursor keys and the keypad without Num Lock: (plain scan, Ctrl scan or 0).
struct Nav {
  uint8_t scan;  // plain
  uint8_t ctrl;  // with Ctrl; 0 when the BIOS has no code for it
};

// Leaves out untouched when it returns false. Keypad keys share the entries of the grey keys, so
// Num Lock must be dealt with before calling.
bool navKey(SDL_Keycode sym, Nav& out) {
  switch (sym) {
    case SDLK_HOME: case SDLK_KP_7: out = {pk::kHome, pk::kCtrlHome}; return true;
    case SDLK_UP: case SDLK_KP_8: out = {pk::kUp, 0}; return true;
    case SDLK_PAGEUP: case SDLK_KP_9: out = {pk::kPgUp, pk::kCtrlPgUp}; return true;
    case SDLK_LEFT: case SDLK_KP_4: out = {pk::kLeft, pk::kCtrlLeft}; return true;
    case SDLK_KP_5: out = {pk::kPad5, 0}; return true;
    case SDLK_RIGHT: case SDLK_KP_6: out = {pk::kRight, pk::kCtrlRight}; return true;
    case SDLK_END: case SDLK_KP_1: out = {pk::kEnd, pk::kCtrlEnd}; return true;
    case SDLK_DOWN: case SDLK_KP_2: out = {pk::kDown, 0}; return true;
    case SDLK_PAGEDOWN: case SDLK_KP_3: out = {pk::kPgDn, pk::kCtrlPgDn}; return true;
    case SDLK_INSERT: case SDLK_KP_0: out = {pk::kIns, 0}; return true;
    case SDLK_DELETE: case SDLK_KP_PERIOD: out = {pk::kDel, 0}; return true;
    default: return false;
  }
}

bool isPadDigit(SDL_Keycode sym) {
  // SDL numbers the keypad digits 1 to 9 and then 0, so this range covers all ten.
  return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

char padChar(SDL_Keycode sym) {
  if (sym == SDLK_KP_PERIOD) return '.';
  // Tested before the arithmetic below, which would turn 0 into '1' + 9, a colon.
  if (sym == SDLK_KP_0) return '0';
  return static_cast<char>('1' + (sym - SDLK_KP_1));
}

}  // namespace

// Sends no key: the caller queues matching Toggle keys itself, as the SdlDisplay constructor does,
// to keep the flags byte in step.
void SdlKeyTranslator::setLocks(bool capsLock, bool numLock) {
  caps_ = capsLock;
  num_ = numLock;
}

// Goes from special to general: shift keys, locks and window keys, function keys, keypad, cursor
// keys, letters, then other printable ASCII. Combinations read shift, Ctrl and Alt from mod; held_
// only records what was reported to the PC.
WindowKeyAction SdlKeyTranslator::down(SDL_Keycode sym, uint16_t mod, bool repeat) {
  if (const uint8_t bit = shiftBit(sym)) {
    // One Hold per press: repeats and a bit already held add nothing.
    if (repeat || (held_ & bit)) return nothing();
    held_ |= bit;
    return keys({pk::flagKey(HostKey::Kind::Hold, bit)});
  }
  const bool shift = mod & KMOD_SHIFT;
  const bool ctrl = mod & KMOD_CTRL;
  const bool alt = mod & KMOD_ALT;
  switch (sym) {
    case SDLK_CAPSLOCK:
      if (repeat) return nothing();
      // Flips together with the Toggle sent, so caps_ matches the flags byte; a repeat let through
      // would flip both back.
      caps_ = !caps_;
      return keys({pk::flagKey(HostKey::Kind::Toggle, pk::kCapsLockFlag)});
    case SDLK_NUMLOCKCLEAR:
      if (repeat) return nothing();
      num_ = !num_;
      return keys({pk::flagKey(HostKey::Kind::Toggle, pk::kNumLockFlag)});
    case SDLK_SCROLLLOCK:
      if (repeat) return nothing();
      return keys({pk::flagKey(HostKey::Kind::Toggle, pk::kScrollLockFlag)});
    case SDLK_F11:
      // Ignoring repeats keeps a held key from switching full screen on and off.
      return repeat ? nothing() : WindowKeyAction{WindowKeyAction::Kind::Fullscreen, {}};
    case SDLK_F12:
      return repeat ? nothing() : WindowKeyAction{WindowKeyAction::Kind::Screenshot, {}};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return repeat ? nothing() : WindowKeyAction{WindowKeyAction::Kind::Fullscreen, {}};
      return press(pk::kEnter, ctrl ? 0x0A : 0x0D);
    case SDLK_ESCAPE: return press(pk::kEsc, 0x1B);
    // Ctrl+Pause is the PC's Ctrl-Break (the BIOS's empty word); Pause alone halts
    // nothing here.
    case SDLK_PAUSE: return ctrl ? press(0, 0) : nothing();
    case SDLK_TAB:
      if (ctrl || alt) return nothing();
      return press(pk::kTab, shift ? 0 : 0x09);
    case SDLK_BACKSPACE: return press(pk::kBackspace, ctrl ? 0x7F : 0x08);
    case SDLK_SPACE: return press(pk::kSpace, ' ');
    case SDLK_KP_PLUS: return press(pk::kPadPlus, '+');
    case SDLK_KP_MINUS: return press(pk::kPadMinus, '-');
    case SDLK_KP_MULTIPLY: return press(pk::kPadStar, '*');
    case SDLK_KP_DIVIDE: return press(0x35, '/');
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = static_cast<int>(sym - SDLK_F1);
    // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Shift+F3 gives kCtrlF1 + 2.
    const uint8_t first = alt ? pk::kAltF1 : ctrl ? pk::kCtrlF1 : shift ? pk::kShiftF1 : pk::kF1;
    return press(static_cast<uint8_t>(first + n), 0);
  }
  // The keypad types digits under Num Lock, as Shift turns them back into cursor keys.
  if (isPadDigit(sym) && num_ != shift && !ctrl && !alt) {
    const char c = padChar(sym);
    Nav nav{};
    // The result can be ignored because navKey has an entry for each key isPadDigit accepts.
    navKey(sym, nav);
    return press(nav.scan, static_cast<uint8_t>(c));
  }
  Nav nav{};
  if (navKey(sym, nav)) {
    if (alt) return nothing();
    if (ctrl) return nav.ctrl ? press(nav.ctrl, 0) : nothing();
    return press(nav.scan, 0);
  }
  // SDL's key codes for letters are lower case whatever the modifiers, so case is worked out here.
  if (sym >= 'a' && sym <= 'z') {
    const uint8_t scan = pk::kLetterScans[static_cast<size_t>(sym - 'a')];
    if (alt) return press(scan, 0);
    // Ctrl+C gives 'c' - 'a' + 1 = 3.
    if (ctrl) return press(scan, static_cast<uint8_t>(sym - 'a' + 1));
    // Shift and Caps Lock cancel each other: both on types lower case.
    const bool upper = shift != caps_;
    return press(scan, static_cast<uint8_t>(upper ? sym - 'a' + 'A' : sym));
  }
  if (sym > ' ' && sym < 0x7F) {
    const auto c = static_cast<uint8_t>(sym);
    const uint8_t scan = pk::scanOfChar(c);
    if (scan == 0) return nothing();
    if (alt) {
      // The digit row runs on from kAlt1: Alt+3 is kAlt1 + 2, and 0, - and = follow 9 as offsets
      // 9, 10 and 11.
      if (c >= '1' && c <= '9') return press(static_cast<uint8_t>(pk::kAlt1 + (c - '1')), 0);
      if (c == '0') return press(pk::kAlt1 + 9, 0);
      if (c == '-') return press(pk::kAlt1 + 10, 0);
      if (c == '=') return press(pk::kAlt1 + 11, 0);
      return nothing();
    }
    if (ctrl) {
      switch (c) {
        // Character 0 with a nonzero scan code, which keeps it distinct from the (0, 0) of
        // Ctrl+Pause.
        case '2': return press(scan, 0x00);
        case '6': return press(scan, 0x1E);
        case '-': return press(scan, 0x1F);
        case '[': return press(scan, 0x1B);
        case ']': return press(scan, 0x1D);
        case '\\': return press(scan, 0x1C);
        default: return nothing();
      }
    }
    // Caps Lock plays no part here, unlike for letters.
    return press(scan, shift ? pk::shiftedChar(c) : c);
  }
  return nothing();
}

WindowKeyAction SdlKeyTranslator::up(SDL_Keycode sym) {
  const uint8_t bit = shiftBit(sym);
  // Releases only what was reported held, so a key-up after releaseAll sends no second Release.
  if (!bit || !(held_ & bit)) return nothing();
  held_ &= static_cast<uint8_t>(~bit);
  return keys({pk::flagKey(HostKey::Kind::Release, bit)});
}

// Clears held_ as well, so the next press of a shift key sends a new Hold.
std::vector<HostKey> SdlKeyTranslator::releaseAll() {
  std::vector<HostKey> out;
  for (uint8_t bit : {pk::kLeftShiftFlag, pk::kRightShiftFlag, pk::kCtrlFlag, pk::kAltFlag}) {
    if (held_ & bit) out.push_back(pk::flagKey(HostKey::Kind::Release, bit));
  }
  held_ = 0;
  return out;
}

}  // namespace lumi::host
