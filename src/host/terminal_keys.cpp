// Terminal key tables: see terminal_keys.h.
#include "host/terminal_keys.h"

#include <curses.h>

#include "host/cp437.h"
#include "host/pc_keys.h"

namespace lumi::host::term {

namespace {

namespace pk = pckeys;

// Builds a keystroke for the PC from a BIOS scan code and character; ch is 0 for keys that carry a
// scan code alone.
KeyAction key(uint8_t scan, uint8_t ch) { return {KeyAction::Kind::Key, pk::press(scan, ch)}; }
KeyAction of(KeyAction::Kind kind) { return {kind, {}}; }

// Xterm's modifier parameter (2 Shift, 3 Alt, 5 Ctrl) as ours.
struct ModCode {
  char digit;  // the parameter
  Mod mod;     // what it means
};
// Only single modifiers are listed, so a combination such as Ctrl-Shift (parameter 6) gets no
// entry from buildExtras.
constexpr ModCode kModCodes[] = {{'2', Mod::Shift}, {'3', Mod::Alt}, {'5', Mod::Ctrl}};

// Composes each sequence from its introducer, number, modifier digit and final byte, and asks
// actionForNamed or actionForFunction for the meaning. Combinations the PC has no code for are
// listed too, with an action of None: Ctrl-Up (Esc [1;5A) is in the table but does nothing.
std::vector<ExtraSequence> buildExtras() {
  std::vector<ExtraSequence> out;
  // CSI 1;m X cursor keys, CSI n;m ~ editing keys, SS3/CSI forms of F1..F4.
  struct Letter {
    char c;        // final byte
    Named named;   // the key
  };
  constexpr Letter letters[] = {{'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right},
                                {'D', Named::Left}, {'H', Named::Home}, {'F', Named::End},
                                {'E', Named::Pad5}};
  struct Tilde {
    const char* n;  // the number before "~"
    Named named;    // the key
  };
  // Home and End each appear under two numbers, 1 and 7, 4 and 8, because terminals disagree on
  // them.
  constexpr Tilde tildes[] = {{"1", Named::Home}, {"2", Named::Ins},  {"3", Named::Del},
                              {"4", Named::End},  {"5", Named::PgUp}, {"6", Named::PgDn},
                              {"7", Named::Home}, {"8", Named::End}};
  struct FKey {
    const char* n;  // the number before "~"
    int f;          // function key number
  };
  // The numbers skip 16 and 22, so they have to be looked up and cannot be computed from the
  // function key number.
  constexpr FKey fkeys[] = {{"11", 1}, {"12", 2}, {"13", 3}, {"14", 4},  {"15", 5},  {"17", 6},
                            {"18", 7}, {"19", 8}, {"20", 9}, {"21", 10}, {"23", 11}, {"24", 12}};
  for (const Letter& l : letters) {
    out.push_back({std::string("\x1b[") + l.c, actionForNamed(l.named, Mod::None)});
    // The same letter follows Esc O when the terminal is in application cursor mode, so both forms
    // are listed.
    out.push_back({std::string("\x1bO") + l.c, actionForNamed(l.named, Mod::None)});
    for (const ModCode& m : kModCodes) {
      // For Left with digit 5 this gives Esc [1;5D, which actionForNamed turns into the Ctrl-Left
      // scan code.
      out.push_back({std::string("\x1b[1;") + m.digit + l.c, actionForNamed(l.named, m.mod)});
    }
  }
  for (const Tilde& t : tildes) {
    out.push_back({std::string("\x1b[") + t.n + "~", actionForNamed(t.named, Mod::None)});
    for (const ModCode& m : kModCodes) {
      out.push_back({std::string("\x1b[") + t.n + ";" + m.digit + "~", actionForNamed(t.named, m.mod)});
    }
  }
  for (const FKey& f : fkeys) {
    out.push_back({std::string("\x1b[") + f.n + "~", actionForFunction(f.f, Mod::None)});
    for (const ModCode& m : kModCodes) {
      out.push_back({std::string("\x1b[") + f.n + ";" + m.digit + "~", actionForFunction(f.f, m.mod)});
    }
  }
  for (int i = 0; i < 4; ++i) {
    // F1 to F4 end in P, Q, R and S: i = 2 gives R, which is F3.
    const char c = static_cast<char>('P' + i);
    out.push_back({std::string("\x1bO") + c, actionForFunction(i + 1, Mod::None)});
    for (const ModCode& m : kModCodes) {
      out.push_back({std::string("\x1b[1;") + m.digit + c, actionForFunction(i + 1, m.mod)});
    }
  }
  // The Linux console's F1..F5 and rxvt's Ctrl-arrows and Shift-Tab.
  for (int i = 0; i < 5; ++i) {
    out.push_back({std::string("\x1b[[") + static_cast<char>('A' + i), actionForFunction(i + 1, Mod::None)});
  }
  out.push_back({"\x1bOd", actionForNamed(Named::Left, Mod::Ctrl)});
  out.push_back({"\x1bOc", actionForNamed(Named::Right, Mod::Ctrl)});
  out.push_back({"\x1b[Z", actionForNamed(Named::Tab, Mod::Shift)});
  return out;
}

// Longer than any report: what runs on is not one.
constexpr size_t kLongestCsi = 64;
constexpr size_t kLongestString = 65536;

}  // namespace

// Keeps no state: the caller passes everything read since the Esc, without the Esc itself, and
// calls again with a longer string after Partial. Complete is given only when the terminator is
// the last character, so input has to be offered one character at a time; a report followed by
// more counts as NotReport.
ReportScan scanReport(std::u32string_view s) {
  if (s.empty()) return ReportScan::Partial;
  const char32_t intro = s[0];
  if (intro == '[') {
    // Parameters, intermediates, then one final byte.
    size_t i = 1;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    // No final byte yet: "[?62;" is Partial and "[?62;4c" is Complete. The length limit stops an
    // endless run of parameters from being held back as Partial for good.
    if (i == s.size()) return s.size() > kLongestCsi ? ReportScan::NotReport : ReportScan::Partial;
    return s[i] >= 0x40 && s[i] <= 0x7E && i + 1 == s.size() ? ReportScan::Complete
                                                             : ReportScan::NotReport;
  }
  // Keys typed after Esc mostly leave here at once, such as the a of Alt-a. The introducers
  // themselves are also keys, so a lone P is Partial and the caller has to decide when to stop
  // waiting.
  if (intro != 'P' && intro != ']' && intro != '_') return ReportScan::NotReport;
  // A string up to ST (Esc \), or BEL after an OSC.
  for (size_t i = 1; i < s.size(); ++i) {
    // BEL ends only an OSC; in the other two kinds of string it is passed over as content.
    if (s[i] == 0x07 && intro == ']') {
      return i + 1 == s.size() ? ReportScan::Complete : ReportScan::NotReport;
    }
    // An Esc in last place may be the first half of ST, so one more character is needed to tell.
    // Anything but a backslash after it means this was no report.
    if (s[i] == 0x1B) {
      if (i + 1 == s.size()) return ReportScan::Partial;
      return s[i + 1] == '\\' && i + 2 == s.size() ? ReportScan::Complete : ReportScan::NotReport;
    }
  }
  return s.size() > kLongestString ? ReportScan::NotReport : ReportScan::Partial;
}

// A linear search that returns the first match. 0 stands both for NUL and for a character the code
// page lacks, so callers cannot tell these two apart.
uint8_t cp437FromUnicode(char32_t c) {
  if (c == 0) return 0;
  for (int i = 1; i < 256; ++i) {
    if (kCp437[static_cast<size_t>(i)] == c) return static_cast<uint8_t>(i);
  }
  return 0;
}

// With alt the stroke carries a scan code and character 0, and letter case is dropped, so Alt-a
// and Alt-A are the same key. Without alt, the specially treated control codes are tried first,
// then Ctrl-letters, printable ASCII and the rest of code page 437. Characters that fit nowhere
// give None.
KeyAction actionForChar(char32_t ch, bool alt) {
  if (alt) {
    if (ch >= 'a' && ch <= 'z') return key(pk::kLetterScans[ch - 'a'], 0);
    if (ch >= 'A' && ch <= 'Z') return key(pk::kLetterScans[ch - 'A'], 0);
    // The scan codes follow the number row: 3 gives kAlt1 + 2, and 0 comes after 9 as kAlt1 + 9,
    // followed by minus and equals.
    if (ch >= '1' && ch <= '9') return key(static_cast<uint8_t>(pk::kAlt1 + (ch - '1')), 0);
    if (ch == '0') return key(pk::kAlt1 + 9, 0);
    if (ch == '-') return key(pk::kAlt1 + 10, 0);
    if (ch == '=') return key(pk::kAlt1 + 11, 0);
    return {};
  }
  // These cases must come before the Ctrl-letter range below, which also covers 0x08, 0x09, 0x0A
  // and 0x0D. A terminal sends the same byte for Ctrl-I and Tab, or Ctrl-M and Enter, and the
  // named key wins.
  switch (ch) {
    case 0x1C: return of(KeyAction::Kind::Close);  // Ctrl-\ : the terminal's way out
    case 0x08: case 0x7F: return key(pk::kBackspace, 0x08);
    case 0x09: return key(pk::kTab, 0x09);
    case 0x0A: case 0x0D: return key(pk::kEnter, 0x0D);
    case 0x1B: return key(pk::kEsc, 0x1B);
    case 0x00: return key(0x03, 0x00);             // Ctrl-2 / Ctrl-@
    case 0x1D: return key(0x1B, 0x1D);             // Ctrl-]
    case 0x1E: return key(0x07, 0x1E);             // Ctrl-^
    case 0x1F: return key(0x0C, 0x1F);             // Ctrl-_
    default: break;
  }
  // Ctrl-C arrives as 3 and becomes the scan code of C, kLetterScans[2], with character 3.
  if (ch >= 1 && ch <= 26) return key(pk::kLetterScans[ch - 1], static_cast<uint8_t>(ch));
  if (ch >= 0x20 && ch < 0x7F) {
    const auto c = static_cast<uint8_t>(ch);
    return key(pk::scanOfChar(c), c);
  }
  // Characters beyond ASCII type as the keypad's Alt-number entry does: no scan code.
  if (const uint8_t code = cp437FromUnicode(ch); code >= 0x80) return key(0, code);
  // Reached when the character has no CP437 code or one below 0x80, which is not accepted as an
  // Alt-number entry.
  return {};
}

// Shift gives the same stroke as no modifier, except for Tab. Alt gives None for all named keys,
// and Ctrl does so for those without a Ctrl code here.
KeyAction actionForNamed(Named k, Mod mod) {
  if (mod == Mod::Alt) return {};
  const bool ctrl = mod == Mod::Ctrl;
  switch (k) {
    case Named::Up: return ctrl ? KeyAction{} : key(pk::kUp, 0);
    case Named::Down: return ctrl ? KeyAction{} : key(pk::kDown, 0);
    case Named::Left: return key(ctrl ? pk::kCtrlLeft : pk::kLeft, 0);
    case Named::Right: return key(ctrl ? pk::kCtrlRight : pk::kRight, 0);
    case Named::Home: return key(ctrl ? pk::kCtrlHome : pk::kHome, 0);
    case Named::End: return key(ctrl ? pk::kCtrlEnd : pk::kEnd, 0);
    case Named::PgUp: return key(ctrl ? pk::kCtrlPgUp : pk::kPgUp, 0);
    case Named::PgDn: return key(ctrl ? pk::kCtrlPgDn : pk::kPgDn, 0);
    case Named::Ins: return ctrl ? KeyAction{} : key(pk::kIns, 0);
    case Named::Del: return ctrl ? KeyAction{} : key(pk::kDel, 0);
    // For Backspace and Enter the scan code stays and Ctrl changes only the character.
    case Named::Backspace: return key(pk::kBackspace, ctrl ? 0x7F : 0x08);
    case Named::Enter: return key(pk::kEnter, ctrl ? 0x0A : 0x0D);
    // Shift-Tab differs from Tab only in its character, 0 in place of 0x09.
    case Named::Tab: return ctrl ? KeyAction{} : key(pk::kTab, mod == Mod::Shift ? 0 : 0x09);
    case Named::Pad5: return ctrl ? KeyAction{} : key(pk::kPad5, 0);
  }
  return {};
}

// The front end's own keys are picked out before the range check, so F11 and F12 with other
// modifiers fall through to None.
KeyAction actionForFunction(int n, Mod mod) {
  if (n == 11 && mod == Mod::None) {
    // No terminal reports the lock keys, so F11 stands in for Scroll Lock.
    return {KeyAction::Kind::Key, pk::flagKey(HostKey::Kind::Toggle, pk::kScrollLockFlag)};
  }
  if (n == 12 && mod == Mod::None) return of(KeyAction::Kind::Screenshot);
  if (n == 12 && mod == Mod::Shift) return of(KeyAction::Kind::SwitchScreen);
  if (n < 1 || n > 10) return {};
  uint8_t first = pk::kF1;
  if (mod == Mod::Shift) first = pk::kShiftF1;
  if (mod == Mod::Ctrl) first = pk::kCtrlF1;
  if (mod == Mod::Alt) first = pk::kAltF1;
  // Each group of ten scan codes is consecutive: Shift-F3 is kShiftF1 + 2.
  return key(static_cast<uint8_t>(first + n - 1), 0);
}

// Function keys come in blocks of twelve per modifier: KEY_F(15) is Shift-F3 and KEY_F(24) is
// Shift-F12, which switches screens. Codes 37 to 48 lie between the Ctrl and Alt blocks and give
// None.
KeyAction actionForCursesKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    const int n = code - KEY_F0;
    if (n <= 12) return actionForFunction(n, Mod::None);
    if (n <= 24) return actionForFunction(n - 12, Mod::Shift);
    if (n <= 36) return actionForFunction(n - 24, Mod::Ctrl);
    if (n >= 49) return actionForFunction(n - 48, Mod::Alt);
    return {};
  }
  // Shifted codes share a case with the plain ones, since Shift makes no difference to these keys
  // in actionForNamed. KEY_SR and KEY_SF are the scroll codes, which terminal descriptions use for
  // Shift-Up and Shift-Down.
  switch (code) {
    case KEY_UP: case KEY_SR: return actionForNamed(Named::Up, Mod::None);
    case KEY_DOWN: case KEY_SF: return actionForNamed(Named::Down, Mod::None);
    case KEY_LEFT: case KEY_SLEFT: return actionForNamed(Named::Left, Mod::None);
    case KEY_RIGHT: case KEY_SRIGHT: return actionForNamed(Named::Right, Mod::None);
    case KEY_HOME: case KEY_SHOME: case KEY_A1: return actionForNamed(Named::Home, Mod::None);
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_LL: return actionForNamed(Named::End, Mod::None);
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return actionForNamed(Named::PgUp, Mod::None);
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return actionForNamed(Named::PgDn, Mod::None);
    case KEY_IC: case KEY_SIC: return actionForNamed(Named::Ins, Mod::None);
    case KEY_DC: case KEY_SDC: return actionForNamed(Named::Del, Mod::None);
    case KEY_BACKSPACE: return actionForNamed(Named::Backspace, Mod::None);
    case KEY_ENTER: return actionForNamed(Named::Enter, Mod::None);
    case KEY_BTAB: return actionForNamed(Named::Tab, Mod::Shift);
    case KEY_B2: return actionForNamed(Named::Pad5, Mod::None);
    case KEY_RESIZE: return of(KeyAction::Kind::Resize);
    default: return {};
  }
}

// Built on the first call and kept until the program ends, so the reference may be held.
const std::vector<ExtraSequence>& extraSequences() {
  static const std::vector<ExtraSequence> extras = buildExtras();
  return extras;
}

}  // namespace lumi::host::term
