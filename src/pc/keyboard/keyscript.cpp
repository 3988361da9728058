// Key script parser and feeder: see keyscript.h.
#include "pc/keyboard/keyscript.h"

#include <array>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/pc_keys.h"
#include "pc/clock.h"
#include "pc/keyboard/keyboard_bios.h"

namespace lumi::pc {

namespace {

using Kind = host::HostKey::Kind;

// Longest wait a script may ask for; keeps sums of waits far from overflow.
constexpr uint64_t kMaxWaitMs = 1000000000;

host::HostKey pressKey(uint8_t scan, uint8_t ch) {
  host::HostKey k;
  k.kind = Kind::Press;
  k.scan = scan;
  k.ch = ch;
  return k;
}

host::HostKey flagKey(Kind kind, uint8_t mask) {
  host::HostKey k;
  k.kind = kind;
  k.flagMask = mask;
  return k;
}

// The US keyboard's scan codes are shared with the live front ends.
using host::pckeys::kLetterScans;
using host::pckeys::scanOfChar;
// Key events carry flag masks that KeyboardBios applies unchanged to its flags byte, so the front
// ends' constants and the BIOS's must be the same bits. A difference stops the build here.
static_assert(host::pckeys::kInsertFlag == kbd::kInsert && host::pckeys::kCtrlFlag == kbd::kCtrl &&
              host::pckeys::kScrollLockFlag == kbd::kScrollLock);

struct NamedKey {
  std::string_view name;  // lower case
  host::HostKey key;      // what it types or toggles
};

// Names that need no computing, in lower case because word() lowers its token first. A character
// of 0 marks a key known by its scan code alone. "ins" and "insert" differ: the first stores a key
// press, and KeyboardBios::press() flips the insert flag along with it; the second flips the flag
// and stores nothing. The array size has to grow with the list.
const std::array<NamedKey, 33>& fixedNames() {
  static const std::array<NamedKey, 33> names = {{
      {"enter", pressKey(0x1C, 0x0D)},      {"esc", pressKey(0x01, 0x1B)},
      {"escape", pressKey(0x01, 0x1B)},     {"tab", pressKey(0x0F, 0x09)},
      {"shift-tab", pressKey(0x0F, 0)},     {"backspace", pressKey(0x0E, 0x08)},
      {"del", pressKey(0x53, 0)},           {"delete", pressKey(0x53, 0)},
      {"ins", pressKey(0x52, 0)},           {"home", pressKey(0x47, 0)},
      {"end", pressKey(0x4F, 0)},           {"up", pressKey(0x48, 0)},
      {"down", pressKey(0x50, 0)},          {"left", pressKey(0x4B, 0)},
      {"right", pressKey(0x4D, 0)},         {"pgup", pressKey(0x49, 0)},
      {"pgdn", pressKey(0x51, 0)},          {"ctrl-left", pressKey(0x73, 0)},
      {"ctrl-right", pressKey(0x74, 0)},    {"ctrl-end", pressKey(0x75, 0)},
      {"ctrl-pgdn", pressKey(0x76, 0)},     {"ctrl-home", pressKey(0x77, 0)},
      {"ctrl-pgup", pressKey(0x84, 0)},     {"space", pressKey(0x39, ' ')},
      {"pad5", pressKey(0x4C, 0)},          {"plus", pressKey(0x4E, '+')},
      {"alt--", pressKey(0x82, 0)},         {"alt-=", pressKey(0x83, 0)},
      // The BIOS puts an empty word into the buffer for Ctrl-Break.
      {"ctrl-break", pressKey(0, 0)},
      {"capslock", flagKey(Kind::Toggle, kbd::kCapsLock)},
      {"numlock", flagKey(Kind::Toggle, kbd::kNumLock)},
      {"scrolllock", flagKey(Kind::Toggle, kbd::kScrollLock)},
      {"insert", flagKey(Kind::Toggle, kbd::kInsert)},
  }};
  return names;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "1".."10" as a function key number.
std::optional<int> functionNumber(std::string_view digits) {
  // Exact forms only: "0", "05" and "11" are refused.
  if (digits == "10") return 10;
  if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9') return digits[0] - '0';
  return std::nullopt;
}

// A key name (already lower case), or nothing.
std::optional<host::HostKey> namedKey(std::string_view name) {
  // The fixed table goes first, so "alt--" and "alt-=" are settled before the patterns below.
  for (const NamedKey& k : fixedNames()) {
    if (k.name == name) return k.key;
  }
  struct FunctionRow {
    std::string_view prefix;  // name before the number
    uint8_t firstScan;        // scan of F1 in that row
  };
  constexpr std::array<FunctionRow, 4> rows = {{
      {"f", 0x3B}, {"shift-f", 0x54}, {"ctrl-f", 0x5E}, {"alt-f", 0x68}}};
  // A prefix without a valid number is no error yet. "ctrl-f" matches the third row with nothing
  // after it, falls through, and is then found as Ctrl with the letter F.
  for (const FunctionRow& row : rows) {
    if (!startsWith(name, row.prefix)) continue;
    if (auto n = functionNumber(name.substr(row.prefix.size()))) {
      // Scan codes run on within a row: F1 is 0x3B, so F10 is 0x3B + 10 - 1 = 0x44.
      return pressKey(static_cast<uint8_t>(row.firstScan + *n - 1), 0);
    }
  }
  if (name.size() == 6 && startsWith(name, "ctrl-") && name[5] >= 'a' && name[5] <= 'z') {
    const int i = name[5] - 'a';
    // Ctrl with a letter types that letter's place in the alphabet: Ctrl-A gives 1, Ctrl-C 3 and
    // Ctrl-Z 26.
    return pressKey(kLetterScans[i], static_cast<uint8_t>(i + 1));
  }
  if (name.size() == 5 && startsWith(name, "alt-")) {
    const char c = name[4];
    if (c >= 'a' && c <= 'z') return pressKey(kLetterScans[c - 'a'], 0);
    // Alt-1 to Alt-9 are 0x78 to 0x80. The 0 key follows the 9 on the keyboard, so Alt-0 is 0x81
    // and needs its own case.
    if (c >= '1' && c <= '9') return pressKey(static_cast<uint8_t>(0x78 + (c - '1')), 0);
    if (c == '0') return pressKey(0x81, 0);
  }
  return std::nullopt;
}

// The flag bit of a key that hold: and release: name.
std::optional<uint8_t> shiftKeyMask(std::string_view name) {
  // Plain "shift" means the left key.
  if (name == "shift" || name == "lshift") return kbd::kLeftShift;
  if (name == "rshift") return kbd::kRightShift;
  if (name == "ctrl") return kbd::kCtrl;
  if (name == "alt") return kbd::kAlt;
  return std::nullopt;
}

std::optional<uint64_t> waitMs(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t ms = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps ms small enough that the next multiplication cannot wrap,
    // however many digits the script has. The limit itself is accepted.
    if (ms > kMaxWaitMs) return std::nullopt;
  }
  return ms;
}

// Parses in one pass from left to right: run() looks at one character and hands over to quoted()
// or word(), which append to steps_ and leave pos_ just past their token. Errors leave by
// exception, so no partial list is returned. The text is only viewed and must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<KeyStep> run() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        step();
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') step();
      } else if (c == '"') {
        quoted();
      } else {
        // The character here is no separator, "#" or quote, so word() consumes at least one and
        // the loop moves on.
        word();
      }
    }
    // The steps are moved out, so a parser is good for one run.
    return std::move(steps_);
  }

 private:
  // The one place that moves pos_, so that line_ and col_ stay right for messages. Callers make
  // sure that pos_ is inside the text.
  void step() {
    if (text_[pos_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++pos_;
  }

  [[noreturn]] void fail(std::string_view reason, std::string_view token, int line, int col) {
    std::ostringstream msg;
    msg << "key script: " << reason << " \"" << token << "\" at line " << line << ", column "
        << col;
    throw KeyScriptError(msg.str());
  }

  void quoted() {
    // The place of the opening quote is kept because a missing closing quote is reported from
    // there.
    const size_t start = pos_;
    const int line = line_;
    const int col = col_;
    step();
    for (;;) {
      // Text may not span lines, which confines a forgotten quote to its own line instead of
      // swallowing the rest of the script.
      if (pos_ >= text_.size() || text_[pos_] == '\n') {
        fail("text without its closing quote", text_.substr(start, pos_ - start), line, col);
      }
      char c = text_[pos_];
      if (c == '"') {
        step();
        return;
      }
      if (c == '\\') {
        const int escCol = col_;
        step();
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\')) {
          // pos_ is already past the backslash. The message shows the backslash with the character
          // after it, or the backslash alone at the end of a line or of the script.
          const size_t end = pos_ < text_.size() && text_[pos_] != '\n' ? pos_ + 1 : pos_;
          fail("unknown escape", text_.substr(pos_ - 1, end - (pos_ - 1)), line_, escCol);
        }
        // The escaped character is taken here, past the test for a closing quote, so \" types a
        // quote and does not end the text.
        c = text_[pos_];
      }
      const auto ch = static_cast<uint8_t>(c);
      // One press per byte; empty quotes add no step.
      steps_.push_back(KeyStep{KeyStep::Kind::Key, pressKey(scanOfChar(ch), ch), 0});
      step();
    }
  }

  void word() {
    const size_t start = pos_;
    const int col = col_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // A quote or "#" ends a word even without a blank, so Enter"abc" is a key followed by text.
      // A line end does too, so line_ is still the word's line when fail() is called.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '#' || c == '"')
        break;
      step();
    }
    const std::string_view token = text_.substr(start, pos_ - start);
    // Matching uses the lower-case copy, while messages quote the token as it was written.
    const std::string name = lower(token);
    if (startsWith(name, "wait:")) {
      const auto ms = waitMs(std::string_view(name).substr(5));
      if (!ms) fail("bad wait time", token, line_, col);
      steps_.push_back(KeyStep{KeyStep::Kind::Wait, {}, *ms * kNsPerMs});
      return;
    }
    // Both prefixes yield a flag change, not a key press, so these steps take no room in the key
    // buffer.
    for (const auto& [prefix, kind] : {std::pair{std::string_view("hold:"), Kind::Hold},
                                       std::pair{std::string_view("release:"), Kind::Release}}) {
      if (!startsWith(name, prefix)) continue;
      const auto mask = shiftKeyMask(std::string_view(name).substr(prefix.size()));
      if (!mask) fail("not a shift key", token, line_, col);
      steps_.push_back(KeyStep{KeyStep::Kind::Key, flagKey(kind, *mask), 0});
      return;
    }
    const auto key = namedKey(name);
    if (!key) fail("unknown key", token, line_, col);
    steps_.push_back(KeyStep{KeyStep::Kind::Key, *key, 0});
  }

  std::string_view text_;        // the whole script
  size_t pos_ = 0;               // next character
  int line_ = 1;                 // of pos_, from 1
  int col_ = 1;                  // of pos_, from 1
  std::vector<KeyStep> steps_;   // parsed so far
};

uint64_t addSaturating(uint64_t a, uint64_t b) {
  // The test subtracts so that it cannot overflow itself. A sum too large becomes the latest
  // possible time instead of wrapping to one already past.
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

}  // namespace

std::vector<KeyStep> parseKeyScript(std::string_view text) { return Parser(text).run(); }

std::vector<KeyStep> readKeyScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail bit of text, not of in, so it passes as a script without steps.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw KeyScriptError("key script: cannot read \"" + path + "\"");
  try {
    return parseKeyScript(text.str());
  } catch (const KeyScriptError& e) {
    // The parser knows only line and column, so the file's path is put in front.
    throw KeyScriptError(path + ": " + e.what());
  }
}

std::string_view keyScriptHelp() {
  // Written by hand apart from fixedNames() and namedKey(), so a new key name has to be added here
  // as well.
  return "Key scripts (--keys=SCRIPT, --keys-file=FILE): tokens separated by blanks,\n"
         "commas or line ends; '#' starts a comment; names are not case-sensitive.\n"
         "  \"text\"              types each character (\\\" and \\\\ inside the quotes)\n"
         "  Enter Esc Tab Shift-Tab Backspace Space Del Ins\n"
         "  Home End Up Down Left Right PgUp PgDn\n"
         "  Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End Ctrl-PgUp Ctrl-PgDn Ctrl-Break\n"
         "  F1..F10  Shift-F1..F10  Ctrl-F1..F10  Alt-F1..F10\n"
         "  Ctrl-A..Ctrl-Z  Alt-A..Alt-Z  Alt-0..Alt-9  Alt--  Alt-=\n"
         "  Plus (keypad +)  Pad5 (keypad 5)\n"
         "  CapsLock NumLock ScrollLock Insert   toggle the lock flags\n"
         "  hold:KEY release:KEY                 KEY is Shift, RShift, Ctrl or Alt\n"
         "  wait:MS                              let MS milliseconds of machine time pass\n"
         "Example: --keys='wait:500 \"Hello\" Enter wait:2000 Esc'\n";
}

KeyFeeder::KeyFeeder(std::vector<KeyStep> steps, uint64_t startNs)
    : steps_(std::move(steps)), anchorNs_(startNs) {}

void KeyFeeder::deliver(uint64_t nowNs, KeyboardBios& bios) {
  // One call can deliver several steps. With start 0 and the script wait:500 "ab" wait:2000 Esc, a
  // pump at 510 ms ends the first wait, moves the anchor to 500, and delivers both letters, which
  // sets it to 510. Esc is then due at 2510 ms.
  while (next_ < steps_.size()) {
    const KeyStep& s = steps_[next_];
    if (s.kind == KeyStep::Kind::Wait) {
      const uint64_t due = addSaturating(anchorNs_, s.waitNs);
      if (due > nowNs) return;
      // Consecutive waits add up, however late the pump that ends each of them.
      anchorNs_ = due;
    } else {
      // Matters when the start time given to the constructor still lies ahead: a script that opens
      // with a key holds it until then.
      if (anchorNs_ > nowNs) return;
      if (!bios.apply(s.key)) return;  // buffer full: try again on a later pump
      // The anchor takes the time of delivery, not the time the key fell due. A key held back by a
      // full buffer thus pushes back the wait after it, and the program still gets the whole
      // pause.
      anchorNs_ = nowNs;
    }
    ++next_;
  }
}

std::optional<uint64_t> KeyFeeder::nextDueNs() const {
  if (exhausted()) return std::nullopt;
  const KeyStep& s = steps_[next_];
  // For a key this may lie in the past, for instance while it waits for room in the buffer.
  return s.kind == KeyStep::Kind::Wait ? addSaturating(anchorNs_, s.waitNs) : anchorNs_;
}

}  // namespace lumi::pc
