// Page keys in PC terms: what the web page's key events type on the PC, through the
// window's own translation.
#include <gtest/gtest.h>

#include "host/pc_keys.h"
#include "host/web/canvas_keys.h"

namespace lumi::host {
namespace {

namespace pk = pckeys;

PageKey key(const char* code, const char* name, const char* mods = "") {
  PageKey k;
  k.code = code;
  k.key = name;
  const std::string m = mods;
  k.shift = m.find('s') != std::string::npos;
  k.ctrl = m.find('c') != std::string::npos;
  k.alt = m.find('a') != std::string::npos;
  return k;
}

// The (scan code, character) a key stroke puts into the BIOS buffer; {0, 0} for none.
std::pair<int, int> typed(PageKeyTranslator& t, const PageKey& k) {
  const WindowKeyAction a = t.down(k);
  if (a.kind != WindowKeyAction::Kind::Keys || a.keys.size() != 1 ||
      a.keys[0].kind != HostKey::Kind::Press) {
    return {0, 0};
  }
  return {a.keys[0].scan, a.keys[0].ch};
}

TEST(PageKeys, TypeWhatTheWindowTypes) {
  struct Case {
    PageKey key;
    int scan;
    int ch;
  };
  const Case cases[] = {
      {key("KeyA", "a"), 0x1E, 'a'},
      {key("KeyA", "A", "s"), 0x1E, 'A'},
      // A test tool types capitals and shifted signs without holding Shift.
      {key("KeyA", "A"), 0x1E, 'A'},
      {key("Digit8", "*"), 0x09, '*'},
      {key("Digit8", "*", "s"), 0x09, '*'},
      {key("Semicolon", ":", "s"), 0x27, ':'},
      {key("Backslash", "\\"), 0x2B, '\\'},
      // Letters follow the user's layout (an AZERTY A), as in the window.
      {key("KeyQ", "a"), 0x1E, 'a'},
      {key("KeyY", "y", "c"), 0x15, 0x19},
      {key("KeyX", "x", "a"), 0x2D, 0},
      {key("Digit2", "2", "a"), pk::kAlt1 + 1, 0},
      {key("Enter", "Enter"), pk::kEnter, 0x0D},
      {key("NumpadEnter", "Enter"), pk::kEnter, 0x0D},
      {key("Escape", "Escape"), pk::kEsc, 0x1B},
      {key("Tab", "Tab", "s"), pk::kTab, 0},
      {key("Backspace", "Backspace"), pk::kBackspace, 0x08},
      {key("F1", "F1"), pk::kF1, 0},
      {key("F10", "F10", "a"), pk::kAltF1 + 9, 0},
      {key("ArrowLeft", "ArrowLeft", "c"), pk::kCtrlLeft, 0},
      {key("PageDown", "PageDown"), pk::kPgDn, 0},
      {key("Delete", "Delete"), pk::kDel, 0},
      // Num Lock is off at power-on: the keypad moves the cursor.
      {key("Numpad4", "ArrowLeft"), pk::kLeft, 0},
      {key("NumpadAdd", "+"), pk::kPadPlus, '+'},
      {key("MetaLeft", "Meta"), 0, 0},
  };
  for (const Case& c : cases) {
    PageKeyTranslator t;
    EXPECT_EQ(typed(t, c.key), std::make_pair(c.scan, c.ch)) << c.key.code << " " << c.key.key;
  }
}

TEST(PageKeys, LocksAndShiftKeys) {
  PageKeyTranslator t;
  // Caps Lock: the browser already shows the letter in its case, and the PC types it so.
  WindowKeyAction caps = t.down(key("CapsLock", "CapsLock"));
  ASSERT_EQ(caps.keys.size(), 1u);
  EXPECT_EQ(caps.keys[0].kind, HostKey::Kind::Toggle);
  EXPECT_EQ(caps.keys[0].flagMask, pk::kCapsLockFlag);
  EXPECT_EQ(typed(t, key("KeyB", "B")), std::make_pair(0x30, int{'B'}));
  EXPECT_EQ(typed(t, key("KeyB", "b", "s")), std::make_pair(0x30, int{'b'}));
  // Num Lock on: the keypad types digits.
  t.down(key("NumLock", "NumLock"));
  EXPECT_EQ(typed(t, key("Numpad4", "4")), std::make_pair(int{pk::kLeft}, int{'4'}));
  // Shift is held and released; leaving the page releases what is held.
  WindowKeyAction held = t.down(key("ShiftLeft", "Shift", "s"));
  ASSERT_EQ(held.keys.size(), 1u);
  EXPECT_EQ(held.keys[0].kind, HostKey::Kind::Hold);
  EXPECT_EQ(held.keys[0].flagMask, pk::kLeftShiftFlag);
  t.down(key("ControlRight", "Control", "c"));
  const std::vector<HostKey> released = t.releaseAll();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0].kind, HostKey::Kind::Release);
  EXPECT_EQ(released[0].flagMask | released[1].flagMask, pk::kLeftShiftFlag | pk::kCtrlFlag);
  // The page's own keys.
  EXPECT_EQ(t.down(key("F11", "F11")).kind, WindowKeyAction::Kind::Fullscreen);
  EXPECT_EQ(t.down(key("F12", "F12")).kind, WindowKeyAction::Kind::Screenshot);
}

}  // namespace
}  // namespace lumi::host
