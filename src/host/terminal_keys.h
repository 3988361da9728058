// Terminal keys in PC terms. A terminal sends characters and escape sequences; ncurses
// turns the known sequences into key codes, and these tables turn both into the BIOS's
// (scan code, character) pairs, or into the few keys the terminal front end keeps for
// itself. No Shift or Ctrl state is visible through a terminal, so keys come as strokes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/display.h"

namespace lumi::host::term {

// What a key read from the terminal does.
struct KeyAction {
  enum class Kind : uint8_t {
    None,        // nothing (unknown or unusable keys)
    Key,         // hand `key` to the PC
    Close,       // leave: as closing a window (Ctrl-\)
    Screenshot,  // write a PNG of the screen (F12)
    SwitchScreen,  // show the other screen of two (Shift-F12)
    Resize,      // the terminal changed size
  };
  Kind kind = Kind::None;  // what to do
  HostKey key;             // the key (Key)
};

// Modifiers of a named or function key, as xterm-style sequences carry them.
enum class Mod : uint8_t { None, Shift, Ctrl, Alt };

// Keys with names, as terminals send them.
enum class Named : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Backspace, Enter, Tab, Pad5,
};

// A character: control codes, printable ASCII, or a Unicode code point typed on the
// terminal (given as its CP437 code when it has one). alt: it came right after an Esc.
KeyAction actionForChar(char32_t ch, bool alt);
// A named key with a modifier; combinations the PC keyboard has no code for give None.
KeyAction actionForNamed(Named key, Mod mod);
// Function key n (1..12) with a modifier.
KeyAction actionForFunction(int n, Mod mod);
// An ncurses key code (KEY_...), with the function-key numbering xterm uses for
// modified keys (F13..F24 Shift, F25..F36 Ctrl, F49..F60 Alt).
KeyAction actionForCursesKey(int code);

// Escape sequences that terminal descriptions often leave out (modified cursor and
// function keys of xterm-like terminals, rxvt and the Linux console), with what they mean.
struct ExtraSequence {
  std::string sequence;  // bytes the terminal sends
  KeyAction action;      // what they stand for
};
const std::vector<ExtraSequence>& extraSequences();

// Terminals answer queries (the cell size, the device attributes, colours) with reports
// that come in as keys do, however late: CSI sequences, and DCS, OSC and APC strings.
// CSI sequences that no key table knew are taken for reports too, rather than typing an
// Esc. Given what came after an Esc so far: whether it is a whole report, may become one
// as more comes, or is keys after all.
enum class ReportScan : uint8_t { NotReport, Partial, Complete };
ReportScan scanReport(std::u32string_view afterEsc);

// The CP437 code of a Unicode character, or 0 when code page 437 has none.
uint8_t cp437FromUnicode(char32_t c);

}  // namespace lumi::host::term
