// Settings file and command line: see settings.h.
#include "slides/settings.h"

#include <algorithm>
#include <array>

#include "setup/settings_record.h"
#include "slides/show.h"

namespace lumi::slides {

namespace {

constexpr uint32_t kMinSettingsSize = 15;  // smaller files are not a settings record

// Not fatal: the wrong word is reported and the caller goes on with the next one.
void parameterError(SlideShow& s) {
  s.pc.console().writeLn("Command line parameter error: " + s.show.paramText);
  WarnSound(s);
}

void check(SlideShow& s, pc::DosError e) {
  if (e != pc::DosError::None) s.pc.runtimeError(pc::code(e));
}

// The '\0' that applyParameter passes for a one-character word is not found, as the view leaves
// out the terminator.
bool isForceLetter(char c) { return std::string_view("HCEMV").find(c) != std::string_view::npos; }

void applySettingsFile(SlideShow& s) {
  textscreen::TextServices& ts = s.ts;
  if (!textscreen::FindFile(ts, "VUPIX.CFG")) return;
  // Zero-filled because the file may be shorter than a record. A 16-byte file supplies the colours
  // and the mode; the rest then reads as no forced adapter, flags off and, through SetBufferSize,
  // a 25 KB buffer.
  setup::SettingsBytes bytes{};
  pc::Dos& dos = s.pc.dos();
  const auto opened = dos.open(ts.dirs.foundFile, ts.fileMode);
  check(s, opened.error);
  const auto size = dos.size(opened.value);
  check(s, size.error);
  if (size.value < kMinSettingsSize) {
    check(s, dos.close(opened.value));
    return;
  }
  // Bytes beyond the 183 of a record are ignored.
  const uint32_t want = std::min<uint32_t>(size.value, setup::kSettingsSize);
  const auto got = dos.read(opened.value, bytes.data(), want);
  check(s, got.error);
  if (got.value != want) s.pc.runtimeError(pc::code(pc::DosError::DiskReadError));
  check(s, dos.close(opened.value));

  const setup::SettingsRecord r = setup::decodeSettings(bytes);
  ts.screen.colours = r.colours;
  // A value of -1 or 0 leaves the mode as it was.
  if (r.mode480 > 0) s.show.output.mode480 = r.mode480;
  if (isForceLetter(r.forceVideo)) ForceAdapter(s, r.forceVideo);
  s.show.output.panBypass = r.panBypass;
  s.show.pcjrModes = r.pcjrModes;
  SetBufferSize(s, r.bufferLetter);
  // Must follow the assignment of the colour table above, from which the status colours are
  // renewed.
  textscreen::RefreshStatusColours(ts);
}

// The number in at most `width` characters after the option's first one.
std::optional<int32_t> optionNumber(const std::string& param, size_t width) {
  return ConvertNumber(std::string_view(param).substr(1, width));
}

// True when the parameter was understood.
bool applyParameter(SlideShow& s, const std::string& p) {
  ShowState& show = s.show;
  const char second = p.size() >= 2 ? p[1] : '\0';
  switch (p[0]) {
    case '+':
      if (isForceLetter(second)) {
        ForceAdapter(s, second);
      } else if (second == 'S') {
        // Takes at most two characters: "+SAB" leads to VIDEOAB.DRV. A bare "+S" leaves the suffix
        // empty but still clears the start error.
        show.driverSuffix = p.substr(2, 2);
        show.startError = 0;
      } else {
        return false;
      }
      return true;
    case '/': {
      static constexpr std::array<std::pair<char, int16_t>, 5> kCards{
          {{'A', 38}, {'G', 115}, {'T', 37}, {'V', 18}, {'P', 80}}};
      for (const auto& [letter, mode] : kCards) {
        if (second == letter) {
          show.output.mode480 = mode;
          return true;
        }
      }
      const auto n = optionNumber(p, 4);
      // Hexadecimal works too: "/$12" sets mode 18.
      if (!n || *n < 8 || *n > 255) return false;
      show.output.mode480 = static_cast<int16_t>(*n);
      return true;
    }
    case '#':
      if (second == 'E') {
        show.output.panBypass = true;
      } else if (second == 'J') {
        show.pcjrModes = true;
      } else if (second == 'M' && p.size() >= 3) {
        SetBufferSize(s, p[2]);
      } else {
        return false;
      }
      return true;
    case '-': {
      const auto n = optionNumber(p, 4);
      if (!n || *n < 1 || *n > 3) return false;
      show.output.letterScheme = static_cast<int16_t>(*n);
      return true;
    }
    default:
      // With several names on the command line the last one wins.
      show.scriptFileName = ComposePath(p, s.ts.dirs.currentDir, "VUPIXS", ".SCR");
      return true;
  }
}

}  // namespace

void ForceAdapter(SlideShow& s, char letter) {
  static constexpr std::string_view kLetters = "HCEMV";
  const size_t at = kLetters.find(letter);
  if (at == std::string_view::npos) return;
  // The position in the string is the class number less one: 'E' at 2 gives 3. The string and the
  // AdapterClass values must keep the same order.
  s.show.output.adapterClass = static_cast<video::AdapterClass>(at + 1);
  s.show.startError = 0;
}

void SetBufferSize(SlideShow& s, char letter) {
  // Any letter other than S and L, blank included, gives 25 KB. PlanMemory passes the size in
  // bytes as 16 bits, so a value here must stay below 64.
  s.show.readBufferKB = letter == 'S' ? 2 : letter == 'L' ? 50 : 25;
}

std::string ComposePath(const std::string& param, const std::string& defaultDir,
                        const std::string& defaultName, const std::string& defaultExt) {
  const size_t len = param.size();
  // Positions count from 1; 0 means none.
  size_t sep = 0;
  size_t dot = 0;
  // Scans from the end and stops at the first separator, so a dot in a directory name is not taken
  // for the extension. Of several dots in the name the last one counts.
  for (size_t i = len; i >= 1; --i) {
    const char c = param[i - 1];
    if (c == '\\' || c == ':') {
      sep = i;
      break;
    }
    if (c == '.' && dot == 0) dot = i;
  }
  std::string ext;
  if (dot == 0) {
    ext = textscreen::Cut(defaultExt, 4);
    // Places the missing dot just past the end, so that the name's length below is dot - sep - 1
    // in both cases.
    dot = len + 1;
  } else {
    // The dot and at most three characters: "A.HTML" gives ".HTM".
    ext = param.substr(dot - 1, 4);
  }
  const std::string dir =
      sep == 0 ? textscreen::Cut(defaultDir, textscreen::kMaxFileName) : param.substr(0, sep);
  // No characters between separator and dot means the default name: for "C:\PICS\" sep is 8 and
  // dot is 9, and the result is the default file in that directory. An empty param takes all three
  // defaults.
  const std::string name =
      textscreen::Cut(dot - sep < 2 ? defaultName : param.substr(sep, dot - sep - 1), 9);
  return textscreen::Cut(dir + name + ext, textscreen::kMaxFileName);
}

// Accepts leading blanks, one sign and a "$" for hexadecimal: "$1F" is 31. An empty text, a sign
// alone or a trailing blank gives nothing.
std::optional<int32_t> ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // The limit is tested after each digit, so the 64-bit value cannot overflow however long the
    // text is.
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Hexadecimal may fill all 32 bits; decimal must stay within the signed range.
    if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return std::nullopt;
  }
  // The loop lets 2147483648 through for the sake of -2147483648; without the minus it is refused
  // here.
  if (!hex && !negative && value > 0x7FFFFFFFull) return std::nullopt;
  // Hexadecimal is taken as a 32-bit pattern, so "$FFFFFFFF" is -1.
  const int64_t v = hex ? static_cast<int32_t>(static_cast<uint32_t>(value))
                        : static_cast<int64_t>(value);
  return static_cast<int32_t>(negative ? -v : v);
}

std::vector<std::string> CommandWords(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    std::string word;
    for (const char c : arg) {
      // One argument can hold several words, as blanks and control characters split it. The cast
      // keeps characters above 127 as part of a word, and empty words are not returned.
      if (static_cast<unsigned char>(c) <= ' ') {
        if (!word.empty()) words.push_back(textscreen::Cut(word, textscreen::kMaxCounted));
        word.clear();
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) words.push_back(textscreen::Cut(word, textscreen::kMaxCounted));
  }
  return words;
}

// Defaults come first, then the file, then the command line, so a word overrides the file and a
// later word an earlier one.
void ApplySettingsAndOptions(SlideShow& s) {
  ShowState& show = s.show;
  show.readBufferKB = 25;
  show.driverSuffix.clear();
  show.output.soundsOn = true;
  applySettingsFile(s);

  show.paramText.clear();
  show.scriptFileName = ComposePath(show.paramText, s.ts.dirs.currentDir, "VUPIXS", ".SCR");
  for (const std::string& word : CommandWords(s.pc.args())) {
    show.paramText = word;
    textscreen::UpCaseText(show.paramText);
    if (!applyParameter(s, show.paramText)) parameterError(s);
  }

  show.paramText.clear();
  // Composed after the loop, when "+S" may have set the suffix; the empty parameter makes
  // ComposePath use the program directory and the default name.
  show.driverFileName =
      ComposePath(show.paramText, s.ts.dirs.programDir, "VIDEO" + show.driverSuffix, ".DRV");
  // Comes last because an option can still change the class. On a VGA it replaces a mode number
  // from the file or a "/" option.
  if (show.output.adapterClass == video::AdapterClass::Vga) show.output.mode480 = video::mode::kVga480;
}

}  // namespace lumi::slides
