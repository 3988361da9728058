// Host options: see host_options.h.
#include "launch/host_options.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/gif_target.h"

namespace lumi::launch {

// The host side works in the virtual PC's terms throughout.
using namespace lumi::pc;

namespace {

// The separator depends on what has been written so far: {"white", "green"} gives "white, green",
// one word stands alone and an empty list gives "".
std::string join(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : ", ") + w;
  return s;
}

// Built from kOptionNames, so an option added to that array shows up in the error messages without
// further work here.
std::string optionList() {
  std::vector<std::string> names(std::begin(kOptionNames), std::end(kOptionNames));
  return join(names);
}

// Takes decimal digits only. from_chars accepts no blank and, for an unsigned type, no sign; ptr
// == end refuses anything after the digits ("12x"), and a number too large for 64 bits comes back
// as an error code. The limit `max` is inclusive. After a false result `out` may still have been
// changed: "101" with max 100 leaves 101 there, so callers must not use it then.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out <= max;
}

// YYYY-MM-DDTHH:MM:SS
bool parseTime(const std::string& text, DateTime& out) {
  unsigned y, mo, d, h, mi, s;
  char t;
  // The separator is read as a character of its own, which lets the next test accept a blank as
  // well as T. All seven fields must be found, and the length test refuses short forms such as
  // 2026-1-5T1:2:3.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u:%2u", &y, &mo, &d, &t,
                                       &h, &mi, &s) != 7) {
    return false;
  }
  // These limits come before the casts below, so each value is known to fit its narrower field.
  // Day 31 passes for every month here; the calendar check further down deals with the short
  // months.
  if ((t != 'T' && t != ' ') || y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 ||
      h > 23 || mi > 59 || s > 59) {
    return false;
  }
  DateTime dt;
  dt.year = static_cast<uint16_t>(y);
  dt.month = static_cast<uint8_t>(mo);
  dt.day = static_cast<uint8_t>(d);
  dt.hour = static_cast<uint8_t>(h);
  dt.minute = static_cast<uint8_t>(mi);
  dt.second = static_cast<uint8_t>(s);
  // Round trip through the calendar to reject dates like 2026-02-30.
  const DateTime check = fromEpochSeconds(toEpochSeconds(dt));
  // February 30 comes back as a day in March, so the day or the month differs from what was typed.
  if (check.day != dt.day || check.month != dt.month) return false;
  // `out` is written only on success; a refused text leaves the caller's value as it was.
  out = check;
  return true;
}

// "5", "5.0", "3.30", "2.11"
bool parseDosVersion(const std::string& text, uint8_t& major, uint8_t& minor) {
  const auto dot = text.find('.');
  uint64_t ma = 0, mi = 0;
  // Without a dot, find gives npos and substr takes the whole text, so "5" means major 5 with
  // minor left at 0. The major number runs from 2 to 9.
  if (!parseUnsigned(text.substr(0, dot), 9, ma) || ma < 2) return false;
  // The digits after the dot are a whole number, not a fraction: "3.30" gives 3 and 30, "2.11"
  // gives 2 and 11. A dot with nothing after it is refused, since parseUnsigned takes no empty
  // text.
  if (dot != std::string::npos && !parseUnsigned(text.substr(dot + 1), 99, mi)) return false;
  major = static_cast<uint8_t>(ma);
  minor = static_cast<uint8_t>(mi);
  return true;
}

using TG = host::TerminalGraphics;
// Each table pairs the word typed on the command line with its value. The parser (findChoice) and
// the shell completions (hostOptionChoices) read the same table, so a new word reaches both; the
// texts of the error messages and of the help are written out separately and need the same change.
constexpr std::pair<const char*, TG> kTerminalGraphics[] = {
    {"auto", TG::Auto}, {"sixel", TG::Sixel}, {"kitty", TG::Kitty}, {"iterm", TG::Iterm}, {"symbols", TG::Symbols}};
constexpr std::pair<const char*, Phosphor> kPhosphors[] = {
    {"white", Phosphor::White}, {"green", Phosphor::Green}, {"amber", Phosphor::Amber}};
// "png:" and "gif:" go on with a path.
constexpr const char* kDisplayKinds[] = {"window", "terminal", "png:", "gif:", "none"};
constexpr std::pair<const char*, ClockKind> kClocks[] = {{"real", ClockKind::Real}, {"virtual", ClockKind::Virtual}};

// The entry of `table` named `word`, or nullptr.
template <typename Table>
auto findChoice(const Table& table, const std::string& word) -> decltype(&table[0]) {
  // The comparison is by content and exact, so "Green" does not find "green". The pointer returned
  // leads into the table itself, which must therefore outlive it, as the constexpr tables above
  // do.
  for (const auto& entry : table) {
    if (word == entry.first) return &entry;
  }
  return nullptr;
}

// For example, --clock=fast gives "bad host option '--clock=fast': unknown clock; choose real or
// virtual". With no choices the text ends after the reason.
std::string errorFor(const std::string& word, const std::string& what, const std::string& choices) {
  return "bad host option '" + word + "': " + what + (choices.empty() ? "" : "; choose " + choices);
}

}  // namespace

std::vector<std::string> hostOptionChoices(const std::string& name) {
  std::vector<std::string> words;
  // A generic lambda, because the tables hold different value types; only the words in `first` are
  // copied out.
  auto take = [&](const auto& table) {
    for (const auto& entry : table) words.emplace_back(entry.first);
  };
  if (name == "--machine") words = profileNames();
  if (name == "--display") words.assign(std::begin(kDisplayKinds), std::end(kDisplayKinds));
  if (name == "--clock") take(kClocks);
  if (name == "--phosphor") take(kPhosphors);
  if (name == "--terminal-graphics") take(kTerminalGraphics);
  return words;
}

std::string selfExecutablePath(const char* argv0) {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the length it returns. A
  // result of 0 or -1, as where /proc is not mounted, falls through to argv0.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  // With a null buffer realpath allocates the result itself, which is why it is freed below; free
  // takes a null pointer too. If argv0 cannot be resolved it is returned as it stands, and a null
  // argv0 gives an empty path.
  char* real = argv0 ? realpath(argv0, nullptr) : nullptr;
  std::string path = real ? real : (argv0 ? argv0 : "");
  std::free(real);
  return path;
}

// One pass over the words in order, stopping at the first error. An option given twice keeps its
// last value, except the key scripts, which add up. Checks that depend on several options wait
// until the loop is over: --ega480 needs the final machine, and the key script needs all its
// pieces.
HostOptionsResult parseHostOptions(const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment,
                                   const std::string& selfPath) {
  HostOptionsResult result;
  HostOptions& o = result.options;
  o.machine.environment = environment;
  // Only the default: --program-path replaces it in the loop.
  o.machine.programHostPath = selfPath;
  std::string keyText;
  bool haveKeys = false;
  for (const std::string& arg : args) {
    // Words that do not begin with "--", and a lone "--", belong to the DOS program and keep their
    // order. Host options may stand anywhere between them.
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      o.machine.args.push_back(arg);
      continue;
    }
    // Only the first '=' separates name and value, so a value may contain more of them:
    // --sound-log=a=b names the file "a=b". Without one, substr up to npos makes the whole word
    // the name.
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const bool hasValue = eq != std::string::npos;
    const std::string value = hasValue ? arg.substr(eq + 1) : "";
    // Records the error and returns a copy of the result, so each check can leave the parser with
    // `return fail(...)`. The message quotes the whole word as typed.
    auto fail = [&](const std::string& what, const std::string& choices = "") {
      result.error = errorFor(arg, what, choices);
      return result;
    };
    if (name == "--help" || name == "--version" || name == "--mute") {
      if (hasValue) return fail("takes no value");
      (name == "--help" ? o.help : name == "--version" ? o.version : o.frontEnd.mute) = true;
      continue;
    }
    // Two different mistakes: a name that is not in kOptionNames is unknown, while a known one has
    // only lost its value.
    if (!hasValue) {
      if (!isHostOptionName(name)) return fail("unknown option", "one of " + optionList());
      return fail("needs a value, as " + name + "=VALUE");
    }
    if (name == "--machine") {
      if (!findProfile(value)) return fail("unknown machine", "one of " + join(profileNames()));
      // Stored only once findProfile knows the name, because the --ega480 check after the loop
      // dereferences what findProfile returns for it. The profile a MachineConfig starts with must
      // be a known one for the same reason.
      o.machine.profile = value;
    } else if (name == "--display") {
      bool known = false;
      for (const std::string kind : kDisplayKinds) {
        // A kind ending in ':' needs something after it, so "png:" alone is refused and
        // "png:shots" is taken; the other kinds must match the whole value.
        known = known || (kind.back() == ':' ? value.size() > kind.size() && value.rfind(kind, 0) == 0 : value == kind);
      }
      if (!known) {
        return fail("unknown display", "one of window, terminal, png:DIR, gif:FILE, none");
      }
      std::string why;
      // The target is parsed here only to report a bad one early, with the reason in `why`; the
      // value is kept whole, prefix included. substr(4) drops "gif:".
      if (value.rfind("gif:", 0) == 0 && !host::parseGifTarget(value.substr(4), why)) return fail(why);
      o.display = value;
    } else if (name == "--keys") {
      // Pieces from --keys and --keys-file are joined in command-line order and parsed as one
      // script after the loop. The newline keeps the last word of one piece from running into the
      // first of the next.
      keyText += value + "\n";
      // Tells an empty script from none at all: --keys= still goes to parseKeyScript, while no key
      // option leaves machine.keys untouched.
      haveKeys = true;
    } else if (name == "--keys-file") {
      std::ifstream in(value, std::ios::binary);
      if (!in) return fail("cannot read the key script file");
      std::ostringstream text;
      text << in.rdbuf();
      keyText += text.str() + "\n";
      haveKeys = true;
    } else if (name == "--clock") {
      const auto* clock = findChoice(kClocks, value);
      if (!clock) return fail("unknown clock", "real or virtual");
      o.machine.clock = clock->second;
      // Makes hostMain keep this clock even when the display is live.
      o.clockGiven = true;
    } else if (name == "--memory") {
      uint64_t kb = 0;
      if (!parseUnsigned(value, kMaxMemoryKb, kb) || kb < 16) {
        return fail("not a memory size", "a number of KB from 16 to " + std::to_string(kMaxMemoryKb));
      }
      o.machine.memoryKb = static_cast<uint32_t>(kb);
    } else if (name == "--dos") {
      if (!parseDosVersion(value, o.machine.dosMajor, o.machine.dosMinor)) {
        return fail("not an MS-DOS version", "for example 2.11, 3.30 or 5.0");
      }
    } else if (name == "--country") {
      uint64_t code = 0;
      // The limit of 999 is tested first, so the cast to 16 bits loses nothing when countryRecord
      // is asked. Both failures give the same message with the list of known codes.
      if (!parseUnsigned(value, 999, code) || !countryRecord(static_cast<uint16_t>(code))) {
        std::vector<std::string> codes;
        for (uint16_t c : knownCountryCodes()) codes.push_back(std::to_string(c));
        return fail("unknown country code", "one of " + join(codes));
      }
      o.machine.country = static_cast<uint16_t>(code);
    } else if (name == "--time") {
      DateTime t;
      if (!parseTime(value, t)) return fail("not a date and time", "YYYY-MM-DDTHH:MM:SS (1980..2099)");
      o.machine.start = t;
    } else if (name == "--time-limit") {
      uint64_t s = 0;
      // The limit is one year of 365 days, 31,536,000 seconds, which fits the 32-bit field. Zero
      // is accepted.
      if (!parseUnsigned(value, 86400 * 365, s)) return fail("not a number of seconds");
      o.machine.timeLimitSec = static_cast<uint32_t>(s);
    } else if (name == "--sound-log") {
      o.machine.soundLogPath = value;
    } else if (name == "--phosphor") {
      const auto* phosphor = findChoice(kPhosphors, value);
      if (!phosphor) return fail("unknown phosphor colour", "white, green or amber");
      o.machine.phosphor = phosphor->second;
    } else if (name == "--volume") {
      uint64_t v = 0;
      if (!parseUnsigned(value, 100, v)) return fail("not a volume", "a number from 0 to 100");
      o.frontEnd.volume = static_cast<int>(v);
    } else if (name == "--terminal-graphics") {
      const auto* kind = findChoice(kTerminalGraphics, value);
      if (!kind) return fail("unknown terminal graphics", "auto, sixel, kitty, iterm or symbols");
      o.frontEnd.terminalGraphics = kind->second;
    } else if (name == "--ega480") {
      uint64_t mode = 0;
      // The range 8 to 255 fits the 8-bit field and leaves 0 free to mean that the option was not
      // given, which the check after the loop relies on.
      if (!parseUnsigned(value, 255, mode) || mode < 8) {
        return fail("not a BIOS mode number", "a number from 8 to 255, such as 38, 115, 37 or 80");
      }
      o.machine.ega480 = static_cast<uint8_t>(mode);
    } else if (name == "--program-path") {
      o.machine.programHostPath = value;
    } else {
      // Reached by an unknown name that has a value, such as --foo=1. A name added to kOptionNames
      // without a branch above would end here too.
      return fail("unknown option", "one of " + optionList());
    }
  }
  // Checked at the end: --machine may come after it.
  if (o.machine.ega480 != 0 && !takes480LineCard(*findProfile(o.machine.profile))) {
    // `fail` exists only inside the loop, so the error is put together by hand. The word is
    // rebuilt from the parsed number: --ega480=038 is reported as --ega480=38.
    result.error = errorFor("--ega480=" + std::to_string(o.machine.ega480),
                            "machine " + o.machine.profile + " has no EGA with 256 KB on an enhanced colour display",
                            "--machine=ega or --machine=mda+ega");
    return result;
  }
  if (haveKeys) {
    try {
      // parseKeyScript reports a bad script by throwing; here it becomes an error text like the
      // others, so that hostMain handles one kind of failure.
      o.machine.keys = parseKeyScript(keyText);
    } catch (const std::exception& e) {
      result.error = std::string("bad key script: ") + e.what();
      return result;
    }
  }
  return result;
}

std::string hostOptionsHelp() {
  // The profiles, defaults and ranges are written out here and not taken from the tables, so a
  // change to an option or a profile must be made in this text as well. The adjacent literals join
  // into one before frontEndHelp() is appended.
  return
      "Host options (taken out before the DOS command line):\n"
      "  --machine=PROFILE      the PC: vga (default), mcga, ega, ega64, ega-on-cga-monitor,\n"
      "                         ega-mono, cga, pcjr, herc, herc-plus, incolor, mda, mda+cga,\n"
      "                         mda+ega, mda+vga, herc+cga, vga+mda, cga+herc, unknown\n"
      "  --display=KIND         window, terminal, png:DIR (snapshots), gif:FILE (the run as\n"
      "                         an animated GIF; gif:FILE,aspect: its pictures only, one\n"
      "                         round, at the monitor's 4:3 shape) or none\n"
      "  --keys=SCRIPT          scripted keys, e.g. --keys='wait:500 \"abc\" Enter Esc'\n"
      "  --keys-file=FILE       scripted keys from a file\n"
      "  --clock=real|virtual   machine clock (virtual by default with png, gif and none)\n"
      "  --memory=KB            free conventional memory for the program (default 512)\n"
      "  --dos=VERSION          MS-DOS version reported (default 5.0)\n"
      "  --country=CODE         MS-DOS country code (default 1)\n"
      "  --time=YYYY-MM-DDTHH:MM:SS  start of the virtual clock\n"
      "  --time-limit=S         virtual clock: end S seconds after the last scripted key\n"
      "                         (default 600; exit code 3)\n"
      "  --sound-log=FILE       write every tone (start ms, Hz, duration ms)\n"
      "  --ega480=MODE          the EGA is a 480-line board whose 640x480 16-colour mode\n"
      "                         is BIOS mode MODE (8 to 255; the boards vpslides names:\n"
      "                         38 /A, 115 /G, 37 /T, 80 /P); machines ega and mda+ega\n"
      "  --phosphor=COLOUR      monochrome monitor: white, green or amber\n"
      "  --program-path=FILE    the program's own file as MS-DOS reports it\n"
      "  --volume=N             loudness of the speaker, 0 to 100 (default 40)\n"
      "  --mute                 no sound\n"
      "  --terminal-graphics=KIND  pictures in the terminal: auto (default: what the\n"
      "                         environment says the terminal can show), sixel, kitty,\n"
      "                         iterm (real pixels) or symbols (character mosaics)\n"
      "  --help, --version\n"
      "\n" + frontEndHelp();
}

std::string frontEndHelp() {
  // Plain text that nothing checks against the front ends: when a key, an environment variable or
  // the choice of display changes, these lines must be changed by hand. Each line carries its own
  // newline, including the last, because hostMain adds none after the help.
  return
      "Front ends: without --display a window opens when a graphical session is there\n"
      "(DISPLAY or WAYLAND_DISPLAY) and answers, else the terminal is used when standard\n"
      "input and output are one, else the last text screen is printed at the end.\n"
      "--display=window where no window can open ends at once with exit code 2. When the\n"
      "window or the terminal closes, the last text screen is printed (on standard error\n"
      "when the exit code is not 0). The window and the terminal run the machine clock in\n"
      "real time. In the terminal the speaker plays through the sound device, or rings\n"
      "the terminal's bell where no sound device reaches the user (over ssh, in tmux or\n"
      "screen).\n"
      "\n"
      "Keys in the window (a US keyboard as the PC's BIOS reads it; Shift, Ctrl, Alt,\n"
      "Caps Lock, Num Lock, Scroll Lock and Insert as on the PC):\n"
      "  Alt+Enter, F11         full screen on and off\n"
      "  F12                    screenshot: PROGRAM-NNNN.png in the current directory,\n"
      "                         the screen at its native resolution\n"
      "  Ctrl+Pause             Ctrl-Break\n"
      "  closing the window     ends the program as Esc at every key wait would\n"
      "Keys in the terminal (what the terminal sends; Shift, Ctrl and Alt with the\n"
      "cursor and function keys where the terminal reports them, Alt as Esc+key):\n"
      "  Ctrl-C                 the program's Ctrl-C, as under DOS\n"
      "  Ctrl-Break             none: terminals send nothing for Ctrl+Pause, and Ctrl-C\n"
      "                         stays Ctrl-C; --keys=Ctrl-Break types it\n"
      "  Ctrl-\\                 leave: as closing the window\n"
      "  Ins                    Insert (toggles the insert state)\n"
      "  F11                    Scroll Lock on and off\n"
      "  F12                    screenshot, as in the window\n"
      "  Shift-F12              two screens: show the other one, when the terminal is too\n"
      "                         small for both (161 columns side by side, 52 lines\n"
      "                         one above the other)\n"
      "\n"
      "Environment:\n"
      "  DISPLAY, WAYLAND_DISPLAY  a graphical session for the window\n"
      "  TERM                   the terminal's type (dumb ones are refused)\n"
      "  COLORTERM, TERM_PROGRAM, KITTY_WINDOW_ID ...  what the terminal can show: read\n"
      "                         as the chafa library reads them (--terminal-graphics=auto)\n"
      "  NO_COLOR               set and not empty: the terminal shows no colours\n"
      "  SSH_CONNECTION, TMUX, STY  the user sits elsewhere: tones ring the terminal's bell\n"
      "  SDL_AUDIODRIVER        the sound system the window plays through\n"
      "  everything else        handed to the DOS program as its environment\n";
}

}  // namespace lumi::launch
