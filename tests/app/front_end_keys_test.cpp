// Keys typed by hand reach the program as the same BIOS keys as the key script's names:
// every key of the programs' key tables through the window and through the terminal,
// the keys the front ends keep for themselves, and a closed front end ending a program.
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/sdl_keys.h"
#include "host/terminal_keys.h"
#include "pc/keyboard/keyscript.h"
#include "pc/machine/machine.h"

namespace lumi {
namespace {

using host::HostKey;
using host::WindowKeyAction;
namespace term = host::term;

// How a key is typed on a terminal.
struct TermInput {
  enum class Kind { None, Char, AltChar, Curses, Sequence } kind = Kind::None;  // what it sends
  int value = 0;          // the character or ncurses key code
  std::string sequence;   // the escape sequence (Sequence)
};

TermInput ch(int c) { return {TermInput::Kind::Char, c, {}}; }
TermInput alt(int c) { return {TermInput::Kind::AltChar, c, {}}; }
TermInput curses(int code) { return {TermInput::Kind::Curses, code, {}}; }
TermInput seq(const char* s) { return {TermInput::Kind::Sequence, 0, s}; }
TermInput none() { return {}; }

std::optional<HostKey> terminalKey(const TermInput& in) {
  term::KeyAction a;
  switch (in.kind) {
    case TermInput::Kind::None: return std::nullopt;
    case TermInput::Kind::Char: a = term::actionForChar(static_cast<char32_t>(in.value), false); break;
    case TermInput::Kind::AltChar: a = term::actionForChar(static_cast<char32_t>(in.value), true); break;
    case TermInput::Kind::Curses: a = term::actionForCursesKey(in.value); break;
    case TermInput::Kind::Sequence:
      for (const term::ExtraSequence& e : term::extraSequences()) {
        if (e.sequence == in.sequence) a = e.action;
      }
      break;
  }
  if (a.kind != term::KeyAction::Kind::Key) return std::nullopt;
  return a.key;
}

std::string describe(const HostKey& k) {
  std::ostringstream s;
  s << "kind " << int(k.kind) << " scan " << std::hex << int(k.scan) << " ch " << int(k.ch)
    << " mask " << int(k.flagMask);
  return s.str();
}

TEST(HandTypedKeys, EveryScriptKeyCanBeTypedInTheWindowAndTheTerminal) {
  struct Case {
    const char* script;   // the key script's way of saying it
    SDL_Keycode sym;      // the window's key
    uint16_t mod;         // held with it
    TermInput terminal;   // the terminal's way
  };
  const Case cases[] = {
      {"Enter", SDLK_RETURN, 0, ch('\r')},
      {"Enter", SDLK_KP_ENTER, 0, curses(KEY_ENTER)},
      {"Esc", SDLK_ESCAPE, 0, ch(27)},
      {"Tab", SDLK_TAB, 0, ch('\t')},
      {"Shift-Tab", SDLK_TAB, KMOD_LSHIFT, curses(KEY_BTAB)},
      {"Shift-Tab", SDLK_TAB, KMOD_RSHIFT, seq("\x1b[Z")},
      {"Backspace", SDLK_BACKSPACE, 0, ch(0x7F)},
      {"Backspace", SDLK_BACKSPACE, 0, curses(KEY_BACKSPACE)},
      {"Del", SDLK_DELETE, 0, curses(KEY_DC)},
      {"Ins", SDLK_INSERT, 0, curses(KEY_IC)},
      {"Home", SDLK_HOME, 0, curses(KEY_HOME)},
      {"Home", SDLK_HOME, 0, seq("\x1b[1~")},
      {"End", SDLK_END, 0, curses(KEY_END)},
      {"End", SDLK_KP_1, 0, seq("\x1b[4~")},
      {"Up", SDLK_UP, 0, curses(KEY_UP)},
      {"Down", SDLK_DOWN, 0, curses(KEY_DOWN)},
      {"Left", SDLK_LEFT, 0, curses(KEY_LEFT)},
      {"Right", SDLK_RIGHT, 0, curses(KEY_RIGHT)},
      {"PgUp", SDLK_PAGEUP, 0, curses(KEY_PPAGE)},
      {"PgDn", SDLK_PAGEDOWN, 0, curses(KEY_NPAGE)},
      {"Ctrl-Left", SDLK_LEFT, KMOD_LCTRL, seq("\x1b[1;5D")},
      {"Ctrl-Right", SDLK_RIGHT, KMOD_RCTRL, seq("\x1b[1;5C")},
      {"Ctrl-Home", SDLK_HOME, KMOD_LCTRL, seq("\x1b[1;5H")},
      {"Ctrl-End", SDLK_END, KMOD_LCTRL, seq("\x1b[1;5F")},
      {"Ctrl-PgUp", SDLK_PAGEUP, KMOD_LCTRL, seq("\x1b[5;5~")},
      {"Ctrl-PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, seq("\x1b[6;5~")},
      {"F1", SDLK_F1, 0, curses(KEY_F(1))},
      {"F1", SDLK_F1, 0, seq("\x1bOP")},
      {"F10", SDLK_F10, 0, curses(KEY_F(10))},
      {"Shift-F1", SDLK_F1, KMOD_LSHIFT, curses(KEY_F(13))},
      {"Shift-F3", SDLK_F3, KMOD_LSHIFT, seq("\x1b[1;2R")},
      {"Ctrl-F5", SDLK_F5, KMOD_LCTRL, curses(KEY_F(29))},
      {"Ctrl-F6", SDLK_F6, KMOD_LCTRL, seq("\x1b[17;5~")},
      {"Alt-F10", SDLK_F10, KMOD_LALT, curses(KEY_F(58))},
      {"Ctrl-A", SDLK_a, KMOD_LCTRL, ch(1)},
      {"Ctrl-C", SDLK_c, KMOD_LCTRL, ch(3)},
      {"Ctrl-D", SDLK_d, KMOD_RCTRL, ch(4)},
      {"Ctrl-F", SDLK_f, KMOD_LCTRL, ch(6)},
      {"Ctrl-L", SDLK_l, KMOD_LCTRL, ch(12)},
      {"Ctrl-S", SDLK_s, KMOD_LCTRL, ch(19)},
      {"Ctrl-U", SDLK_u, KMOD_LCTRL, ch(21)},
      {"Ctrl-Y", SDLK_y, KMOD_LCTRL, ch(25)},
      {"Alt-Q", SDLK_q, KMOD_LALT, alt('q')},
      {"Alt-M", SDLK_m, KMOD_RALT, alt('m')},
      {"Alt-1", SDLK_1, KMOD_LALT, alt('1')},
      {"Alt-0", SDLK_0, KMOD_LALT, alt('0')},
      {"Alt--", SDLK_MINUS, KMOD_LALT, alt('-')},
      {"Alt-=", SDLK_EQUALS, KMOD_LALT, alt('=')},
      {"Plus", SDLK_KP_PLUS, 0, none()},
      {"Pad5", SDLK_KP_5, 0, curses(KEY_B2)},
      {"Space", SDLK_SPACE, 0, ch(' ')},
      {"\"a\"", SDLK_a, 0, ch('a')},
      {"\"A\"", SDLK_a, KMOD_LSHIFT, ch('A')},
      {"\"5\"", SDLK_5, 0, ch('5')},
      {"\"%\"", SDLK_5, KMOD_RSHIFT, ch('%')},
      {"\":\"", SDLK_SEMICOLON, KMOD_LSHIFT, ch(':')},
      {"\"*\"", SDLK_8, KMOD_LSHIFT, ch('*')},
      {"\".\"", SDLK_PERIOD, 0, ch('.')},
      {"\"\\\\\"", SDLK_BACKSLASH, 0, ch('\\')},
      {"\"-\"", SDLK_MINUS, 0, ch('-')},
      {"ScrollLock", SDLK_SCROLLLOCK, 0, curses(KEY_F(11))},
      {"CapsLock", SDLK_CAPSLOCK, 0, none()},
      {"NumLock", SDLK_NUMLOCKCLEAR, 0, none()},
      {"Ctrl-Break", SDLK_PAUSE, KMOD_RCTRL, none()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<pc::KeyStep> steps = pc::parseKeyScript(c.script);
    ASSERT_EQ(steps.size(), 1u);
    const HostKey want = steps[0].key;
    host::SdlKeyTranslator window;
    const WindowKeyAction a = window.down(c.sym, c.mod, false);
    ASSERT_EQ(a.kind, WindowKeyAction::Kind::Keys);
    ASSERT_EQ(a.keys.size(), 1u);
    EXPECT_EQ(describe(a.keys[0]), describe(want)) << "window";
    if (c.terminal.kind != TermInput::Kind::None) {
      const auto t = terminalKey(c.terminal);
      ASSERT_TRUE(t.has_value()) << "terminal";
      EXPECT_EQ(describe(*t), describe(want)) << "terminal";
    }
  }
}

TEST(HandTypedKeys, WindowShiftLocksAndItsOwnKeys) {
  host::SdlKeyTranslator w;
  // Shift is held and released in the flags byte, once however long it is held.
  auto hold = w.down(SDLK_LSHIFT, KMOD_LSHIFT, false);
  ASSERT_EQ(hold.keys.size(), 1u);
  EXPECT_EQ(hold.keys[0].kind, HostKey::Kind::Hold);
  EXPECT_EQ(hold.keys[0].flagMask, 0x02);
  EXPECT_TRUE(w.down(SDLK_LSHIFT, KMOD_LSHIFT, true).keys.empty());
  EXPECT_EQ(w.down(SDLK_RCTRL, KMOD_RCTRL, false).keys[0].flagMask, 0x04);
  const auto released = w.releaseAll();  // the window lost the keyboard
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0].kind, HostKey::Kind::Release);
  EXPECT_TRUE(w.up(SDLK_LSHIFT).keys.empty());
  // Caps Lock upper-cases letters, and Shift turns them back.
  w.down(SDLK_CAPSLOCK, 0, false);
  EXPECT_EQ(w.down(SDLK_q, 0, false).keys[0].ch, 'Q');
  EXPECT_EQ(w.down(SDLK_q, KMOD_LSHIFT, false).keys[0].ch, 'q');
  EXPECT_EQ(w.down(SDLK_1, 0, false).keys[0].ch, '1');
  // The keypad types digits under Num Lock, cursor keys without it.
  EXPECT_EQ(describe(w.down(SDLK_KP_8, 0, false).keys[0]), describe(pc::parseKeyScript("Up")[0].key));
  w.down(SDLK_NUMLOCKCLEAR, 0, false);
  const HostKey eight = w.down(SDLK_KP_8, 0, false).keys[0];
  EXPECT_EQ(eight.scan, 0x48);
  EXPECT_EQ(eight.ch, '8');
  // Keys the window keeps.
  EXPECT_EQ(w.down(SDLK_RETURN, KMOD_LALT, false).kind, WindowKeyAction::Kind::Fullscreen);
  EXPECT_EQ(w.down(SDLK_F11, 0, false).kind, WindowKeyAction::Kind::Fullscreen);
  EXPECT_EQ(w.down(SDLK_F12, 0, false).kind, WindowKeyAction::Kind::Screenshot);
  EXPECT_EQ(w.down(SDLK_PRINTSCREEN, 0, false).kind, WindowKeyAction::Kind::None);
  EXPECT_EQ(w.down(SDLK_PAUSE, 0, false).kind, WindowKeyAction::Kind::None);
}

TEST(HandTypedKeys, TerminalKeepsCtrlCForTheProgramAndCtrlBackslashForLeaving) {
  EXPECT_EQ(term::actionForChar(3, false).kind, term::KeyAction::Kind::Key);
  EXPECT_EQ(term::actionForChar(0x1C, false).kind, term::KeyAction::Kind::Close);
  EXPECT_EQ(term::actionForCursesKey(KEY_F(12)).kind, term::KeyAction::Kind::Screenshot);
  EXPECT_EQ(term::actionForCursesKey(KEY_RESIZE).kind, term::KeyAction::Kind::Resize);
  // Esc then a key without an Alt meaning: the caller types both.
  EXPECT_EQ(term::actionForChar('[', true).kind, term::KeyAction::Kind::None);
  // Characters beyond ASCII arrive as their code page 437 codes.
  const auto e = term::actionForChar(U'\u00E9', false);
  EXPECT_EQ(e.key.ch, 0x82);
  EXPECT_EQ(term::actionForChar(U'\u4E00', false).kind, term::KeyAction::Kind::None);
  EXPECT_EQ(term::actionForCursesKey(12345).kind, term::KeyAction::Kind::None);
}

// What a terminal sends in answer to queries is taken out of the keys, whenever it comes;
// Alt with [ P ] _ and cut-off sequences stay keys.
TEST(TerminalReports, AnswersAreWholeReportsAndKeysAreNot) {
  using Scan = term::ReportScan;
  struct Case {
    std::u32string afterEsc;  // what came after the Esc
    Scan want;
  };
  const Case cases[] = {
      {U"[6;20;10t", Scan::Complete},          // the cell size
      {U"[4;320;500t", Scan::Complete},        // the text area
      {U"[?62;4c", Scan::Complete},            // the device attributes
      {U"[>41;380;0c", Scan::Complete},        // the second ones
      {U"[1;2$y", Scan::Complete},             // a mode report, intermediate byte and all
      {U"[200~", Scan::Complete},              // a paste's start: its text still types
      {U"P1$r0m\x1b\\", Scan::Complete},       // DCS
      {U"]11;rgb:0000/0000/0000\a", Scan::Complete},  // OSC ended by BEL
      {U"]11;rgb:0000/0000/0000\x1b\\", Scan::Complete},
      {U"_Gi=31;OK\x1b\\", Scan::Complete},    // kitty's answer (APC)
      {U"[6;20", Scan::Partial},
      {U"[", Scan::Partial},
      {U"P", Scan::Partial},
      {U"]11;rgb\x1b", Scan::Partial},
      {U"[6;2\x1b", Scan::NotReport},
      {U"[\u00e9", Scan::NotReport},
      {U"]11\x1bx", Scan::NotReport},
      {U"x", Scan::NotReport},                 // Alt-X
      {U"O", Scan::NotReport},                 // SS3 keys are ncurses' own
      {std::u32string(U"[") + std::u32string(80, U'1'), Scan::NotReport},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (char32_t ch : c.afterEsc) shown += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.';
    EXPECT_EQ(term::scanReport(c.afterEsc), c.want) << shown;
  }
}

// A front end the user closes at once.
class ClosingDisplay : public host::Display {
 public:
  void tick(uint64_t, const host::FrameSource&) override {}
  void finish(uint64_t, const host::FrameSource&, int) override {}
  bool givesKeys() const override { return true; }
  bool pollKey(HostKey& out) override {
    if (sent_) return false;
    sent_ = true;
    out.kind = HostKey::Kind::Close;
    return true;
  }
  bool sent_ = false;  // the close has been delivered
};

TEST(ClosedFrontEnd, EveryKeyWaitAfterwardsGetsEscSoTheProgramEnds) {
  for (pc::ClockKind clock : {pc::ClockKind::Virtual, pc::ClockKind::Real}) {
    ClosingDisplay display;
    std::ostringstream out, diag;
    pc::MachineConfig config;
    config.clock = clock;
    config.timeLimitSec = 5;
    pc::Machine machine(config, display, out);
    std::vector<uint16_t> keys;
    // A form that steps back on the first Esc and leaves on the second.
    const int code = pc::runProgram(machine, [&](pc::Machine& m) {
      int escapes = 0;
      while (escapes < 2) {
        const uint16_t k = m.keyboard().readKey();
        keys.push_back(k);
        if ((k & 0xFF) == 0x1B) ++escapes;
      }
    }, diag);
    EXPECT_EQ(code, 0) << diag.str();
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x011B, 0x011B}));
  }
}

}  // namespace
}  // namespace lumi
