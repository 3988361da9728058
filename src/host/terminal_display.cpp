// The terminal front end: see terminal_display.h.
#include "host/terminal_display.h"

// Before curses: term.h defines names SDL uses.
#include "host/sdl_audio.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "host/cp437.h"
#include "host/screenshot.h"
#include "host/text_dump_display.h"

namespace lumi::host {

namespace term {

namespace {

// The CGA colours in ANSI order, what a terminal's first 16 colours stand for.
constexpr uint32_t kAnsiRgb[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  const int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// The xterm palette from 16 on: a 6x6x6 cube, then 24 greys.
uint32_t xtermRgb(int i) {
  if (i < 16) return kAnsiRgb[i];
  if (i < 232) {
    constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    const int n = i - 16;
    return static_cast<uint32_t>(level[n / 36] << 16 | level[n / 6 % 6] << 8 | level[n % 6]);
  }
  const int g = 8 + (i - 232) * 10;
  return static_cast<uint32_t>(g << 16 | g << 8 | g);
}

int luminance(uint32_t rgb) {
  return static_cast<int>((rgb >> 16 & 255) * 3 + (rgb >> 8 & 255) * 6 + (rgb & 255)) / 10;
}

}  // namespace

int nearestColour(uint32_t rgb, Depth depth) {
  rgb &= 0xFFFFFF;
  int best = 0;
  int bestDist = distance(rgb, kAnsiRgb[0]);
  for (int i = 1; i < 16; ++i) {
    const int d = distance(rgb, kAnsiRgb[i]);
    if (d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  if (depth != Depth::Palette256 && depth != Depth::TrueColour) return best;
  // The 16 are themed by the terminal; a colour well away from all of them takes the
  // fixed part of the palette instead.
  if (bestDist == 0) return best;
  for (int i = 16; i < 256; ++i) {
    const int d = distance(rgb, xtermRgb(i));
    if (d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

}  // namespace term

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadInterval = std::chrono::milliseconds(5);
constexpr auto kTickInterval = std::chrono::milliseconds(10);
constexpr auto kTextInterval = std::chrono::milliseconds(40);
// Pictures follow a panning screen about 30 times a second.
constexpr auto kPictureInterval = std::chrono::milliseconds(33);
// A tone rings the bell at most this often, so that a buzz is one ring.
constexpr auto kBellInterval = std::chrono::milliseconds(150);
// The longest pause inside a terminal's report, and the most characters that may have
// come after Esc [ (or P, ], _) without making one before they are taken for keys.
constexpr int kReportGapMs = 50;
constexpr size_t kLongestTyped = 16;
// How long the terminal may take to say its cell size.
constexpr int kQueryTimeoutMs = 300;
// Longest wait for a terminal that takes no output for the moment.
constexpr int kWriteWaitMs = 1000;

// The process-wide part, forced by the C library: ncurses has one screen per process
// and signal handlers can only reach static data. Everything a signal handler needs to
// put the terminal back lives here, set up before ncurses takes the terminal.
// Output held back while ncurses owns the terminal, the first part of it kept where a
// crash handler can still write it out.
constexpr size_t kRescuedOutput = 16384;

struct TerminalRescue {
  bool active = false;                     // a TerminalDisplay owns the terminal
  termios saved{};                         // the terminal's settings before we came
  char leave[256] = {};                    // bytes that undo the full-screen mode
  size_t leaveLen = 0;                     // length of leave
  char held[kRescuedOutput] = {};          // the start of the held-back output
  volatile sig_atomic_t heldLen = 0;       // bytes of held in use, grown after they are
  volatile sig_atomic_t closeRequests = 0; // SIGTERM, SIGHUP or SIGINT received
  volatile sig_atomic_t continued = 0;     // SIGCONT received: the terminal was someone else's
  struct sigaction old[32] = {};           // handlers to put back, by signal number
};
TerminalRescue g_rescue;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};

void writeAll(const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(STDOUT_FILENO, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
}

void putTerminalBack() {
  writeAll(g_rescue.leave, g_rescue.leaveLen);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.saved);
}

// The terminal back, the held-back output shown, then the handler that was there before
// ours (a sanitizer's report, a debugger's hook) or else the default action.
void onCrash(int sig, siginfo_t* info, void* context) {
  const int errnoBefore = errno;
  if (g_rescue.active) {
    putTerminalBack();
    writeAll(g_rescue.held, static_cast<size_t>(g_rescue.heldLen));
    g_rescue.active = false;
    g_rescue.heldLen = 0;
  }
  struct sigaction previous = g_rescue.old[sig];
  sigaction(sig, &previous, nullptr);
  errno = errnoBefore;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  }
  // Still here: the default action ends the process, once the handler returns (a fault
  // happens again; a sent signal is held back until then).
  std::signal(sig, SIG_DFL);
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) std::raise(sig);
}

void onClose(int sig, siginfo_t* info, void* context) {
  // The first request ends the program as closing a window does; one that finds the
  // program deaf to it (a second) ends the process.
  if (g_rescue.closeRequests > 0) onCrash(sig, info, context);
  g_rescue.closeRequests = 1;
}

void onContinue(int) { g_rescue.continued = 1; }

void installHandlers() {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  // Reads and writes the signal interrupts go on; the handlers only set a flag or end.
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sa.sa_sigaction = onCrash;
  for (int sig : kCrashSignals) sigaction(sig, &sa, &g_rescue.old[sig]);
  sa.sa_sigaction = onClose;
  for (int sig : kCloseSignals) sigaction(sig, &sa, &g_rescue.old[sig]);
  // Back from a stop (ncurses puts the text back itself, the pictures are ours).
  struct sigaction cont{};
  sigemptyset(&cont.sa_mask);
  cont.sa_flags = SA_RESTART;
  cont.sa_handler = onContinue;
  sigaction(SIGCONT, &cont, &g_rescue.old[SIGCONT]);
}

// Where the program's standard output and error go while ncurses owns the terminal:
// kept for the end, and its start also copied where a crash handler can reach it.
class HeldOutput final : public std::streambuf {
 public:
  std::string str() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<size_t>(n));
    const auto used = static_cast<size_t>(g_rescue.heldLen);
    const size_t room = std::min(kRescuedOutput - used, static_cast<size_t>(n));
    std::memcpy(g_rescue.held + used, s, room);
    // A signal handler in this thread may read the bytes once the length covers them.
    std::atomic_signal_fence(std::memory_order_release);
    g_rescue.heldLen = static_cast<sig_atomic_t>(used + room);
    return n;
  }

 private:
  std::string text_;
};

void removeHandlers() {
  for (int sig : kCrashSignals) sigaction(sig, &g_rescue.old[sig], nullptr);
  for (int sig : kCloseSignals) sigaction(sig, &g_rescue.old[sig], nullptr);
  sigaction(SIGCONT, &g_rescue.old[SIGCONT], nullptr);
}

void addLeave(const char* bytes) {
  if (!bytes || bytes == reinterpret_cast<const char*>(-1)) return;
  const size_t n = std::strlen(bytes);
  if (g_rescue.leaveLen + n >= sizeof g_rescue.leave) return;
  std::memcpy(g_rescue.leave + g_rescue.leaveLen, bytes, n);
  g_rescue.leaveLen += n;
}

// Colours of a text cell as the adapter would show them.
struct CellLook {
  uint32_t fg = 0;         // character colour
  uint32_t bg = 0;         // cell colour
  bool hidden = false;     // the character is not shown
  bool underline = false;  // mono underline
  bool blink = false;      // blinking character
  bool bright = false;     // intensity bit
};

CellLook lookOf(uint8_t attr, const TextCells& t) {
  CellLook l;
  const auto& pal = t.palette;
  l.blink = t.blinkEnabled && (attr & 0x80);
  l.bright = attr & 0x08;
  if (!t.mono) {
    l.fg = pal[attr & 15];
    l.bg = pal[t.blinkEnabled ? (attr >> 4 & 7) : (attr >> 4 & 15)];
    return l;
  }
  const bool brightBg = !t.blinkEnabled && (attr & 0x80);
  const uint8_t low = attr & 0x77;
  if (low == 0) {
    l.fg = l.bg = pal[0];
    l.hidden = true;
  } else if (low == 0x70) {
    l.fg = pal[0];
    l.bg = brightBg ? pal[15] : pal[7];
  } else {
    l.fg = (attr & 0x08) ? pal[15] : pal[7];
    l.bg = pal[0];
    l.underline = (attr & 0x07) == 1 && (attr & 0x70) == 0;
  }
  return l;
}

std::vector<std::string> processEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

// A sound device here reaches the user only when they sit here: not over ssh, and not
// in a terminal multiplexer they may have attached to from elsewhere.
bool soundReachesUser(const std::vector<std::string>& environment) {
  for (const std::string& e : environment) {
    for (const char* name : {"SSH_CONNECTION=", "SSH_CLIENT=", "SSH_TTY=", "TMUX=", "STY="}) {
      if (e.rfind(name, 0) == 0 && e.size() > std::strlen(name)) return false;
    }
  }
  return true;
}

}  // namespace

// The ncurses screen and the standard streams we hold back while it is up.
struct TerminalDisplay::Curses {
  SCREEN* screen = nullptr;              // ours
  HeldOutput heldOut;                    // what the program wrote to stdout meanwhile
  HeldOutput heldErr;                    // and to stderr
  std::streambuf* coutBuf = nullptr;     // std::cout's own buffer
  std::streambuf* cerrBuf = nullptr;     // std::cerr's own buffer
};

TerminalDisplay::TerminalDisplay(const FrontEndOptions& options) : options_(options) {
  const char* termName = std::getenv("TERM");
  if (!termName || !*termName || std::string(termName) == "dumb") {
    throw std::runtime_error(
        "the terminal front end needs a terminal that can move its cursor, and TERM is " +
        std::string(termName && *termName ? termName : "not set") +
        "; use --display=window, --display=png:DIR or --display=none");
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("the terminal front end needs standard input and output on a terminal");
  }
  if (g_rescue.active) throw std::runtime_error("the terminal is already in use by another screen");
  std::setlocale(LC_ALL, "");
  tcgetattr(STDIN_FILENO, &g_rescue.saved);
  g_rescue.closeRequests = 0;
  g_rescue.continued = 0;
  g_rescue.leaveLen = 0;
  installHandlers();
  const std::vector<std::string> environment = processEnvironment();
  // Before the full screen, so that what a sound library says on standard error stays
  // off it.
  if (!options_.mute && soundReachesUser(environment)) {
    sound_ = std::make_unique<SpeakerSound>(options_.volume, false);
    if (!sound_->problem().empty()) {
      std::cerr << options_.program
                << ": no sound, tones ring the terminal's bell: " << sound_->problem() << "\n";
    }
  }
  curses_ = std::make_unique<Curses>();
  curses_->screen = newterm(nullptr, stdout, stdin);
  if (!curses_->screen) {
    removeHandlers();
    curses_.reset();
    throw std::runtime_error("the terminal type '" + std::string(termName) +
                             "' is unknown; use --display=window, png:DIR or none");
  }
  set_term(curses_->screen);
  if (!tigetstr(const_cast<char*>("cup")) ||
      tigetstr(const_cast<char*>("cup")) == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(curses_->screen);
    removeHandlers();
    curses_.reset();
    throw std::runtime_error("the terminal '" + std::string(termName) +
                             "' cannot move its cursor; use --display=window, png:DIR or none");
  }
  g_rescue.active = true;
  pictures_ = std::make_unique<term::PictureWriter>(
      term::pictureCaps(options_.terminalGraphics, environment), environment);
  // Pictures the terminal keeps apart from the text go on every way out.
  addLeave(pictures_->eraseAll().c_str());
  addLeave("\x1b[0m");
  addLeave(tigetstr(const_cast<char*>("rmcup")));
  addLeave(tigetstr(const_cast<char*>("cnorm")));
  addLeave("\r\n");

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);
  leaveok(stdscr, FALSE);

  // Mosaics need the cell's shape as much as pixel pictures need its size.
  cell_ = term::cellSizeFromWindow(STDOUT_FILENO);
  if (cell_.width == 0) {
    cell_ = term::cellSizeFromQuery(STDIN_FILENO, STDOUT_FILENO, kQueryTimeoutMs, COLS, LINES);
    cellAsked_ = cell_.width > 0;
  }

  const char* noColour = std::getenv("NO_COLOR");
  if (has_colors() && !(noColour && *noColour)) {
    start_color();
    // Pair 0 drawn white on black, as ncurses sends it: one more pair, which a terminal
    // of 8 colours and 64 pairs needs for all 64 combinations.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 256) {
      textDepth_ = term::Depth::Palette256;
    } else if (COLORS >= 16) {
      textDepth_ = term::Depth::Ansi16;
    } else {
      textDepth_ = term::Depth::Ansi8;
    }
  }

  int nextCode = KEY_MAX + 1;
  for (const term::ExtraSequence& extra : term::extraSequences()) {
    const int code = key_defined(extra.sequence.c_str());
    if (code > 0) {
      // The first sequence of a code keeps it: ncurses 6.4's key_defined can name a code
      // defined here for another sequence ("\x1b[3;3~" for that of "\x1b[1~", Home).
      extraKeys_.emplace(code, extra.action);
    } else if (code == 0 && define_key(extra.sequence.c_str(), nextCode) == OK) {
      extraKeys_[nextCode++] = extra.action;
    }
  }

  g_rescue.heldLen = 0;
  curses_->coutBuf = std::cout.rdbuf(&curses_->heldOut);
  curses_->cerrBuf = std::cerr.rdbuf(&curses_->heldErr);
  erase();
  refresh();
}

TerminalDisplay::~TerminalDisplay() { restore(); }

void TerminalDisplay::restore() {
  if (!curses_) return;
  if (graphics_) {
    std::fputs(("\x1b[0m" + pictures_->eraseAll()).c_str(), stdout);
    std::fflush(stdout);
  }
  endwin();
  delscreen(curses_->screen);
  std::cout.rdbuf(curses_->coutBuf);
  std::cerr.rdbuf(curses_->cerrBuf);
  removeHandlers();
  g_rescue.active = false;
  const std::string heldOut = curses_->heldOut.str();
  const std::string heldErr = curses_->heldErr.str();
  curses_.reset();
  tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.saved);
  std::cout << heldOut << std::flush;
  std::cerr << heldErr << std::flush;
}

void TerminalDisplay::handle(const term::KeyAction& action) {
  switch (action.kind) {
    case term::KeyAction::Kind::Key:
      keys_.push_back(action.key);
      break;
    case term::KeyAction::Kind::Close: {
      HostKey close;
      close.kind = HostKey::Kind::Close;
      keys_.push_back(close);
      break;
    }
    case term::KeyAction::Kind::Screenshot:
      screenshotWanted_ = true;
      break;
    case term::KeyAction::Kind::Resize:
      // The cell size may have changed with the window, where the terminal says it.
      if (!cellAsked_) {
        cell_ = term::cellSizeFromWindow(STDOUT_FILENO);
      }
      forceDraw_ = true;
      break;
    case term::KeyAction::Kind::SwitchScreen:
      pinned_ = true;
      shown_ = shown_ == 0 ? 1 : 0;
      forceDraw_ = true;
      break;
    case term::KeyAction::Kind::None:
      break;
  }
}

void TerminalDisplay::readInput() {
  if (!curses_) return;
  lastRead_ = Clock::now();
  if (g_rescue.closeRequests > 0 && !closeSent_) {
    closeSent_ = true;
    handle({term::KeyAction::Kind::Close, {}});
  }
  for (int guard = 0; guard < 256; ++guard) {
    wint_t wc = 0;
    const int r = get_wch(&wc);
    if (r == ERR) {
      // No key, or no terminal any more: ncurses tells the two apart by neither.
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (!gone_ && ::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp();
      return;
    }
    if (r == OK && wc == 0x1B) {
      readAfterEsc();
    } else {
      type(r, wc);
    }
  }
}

void TerminalDisplay::hungUp() {
  gone_ = true;
  if (!closeSent_) {
    closeSent_ = true;
    handle({term::KeyAction::Kind::Close, {}});
  }
}

void TerminalDisplay::type(int r, wint_t wc) {
  if (r == KEY_CODE_YES) {
    const auto extra = extraKeys_.find(static_cast<int>(wc));
    handle(extra != extraKeys_.end() ? extra->second : term::actionForCursesKey(static_cast<int>(wc)));
  } else {
    handle(term::actionForChar(wc, false));
  }
}

void TerminalDisplay::readAfterEsc() {
  wint_t next = 0;
  const int r = get_wch(&next);
  std::vector<wint_t> rest;
  if (r == OK && (next == '[' || next == 'P' || next == ']' || next == '_') && takeReport(next, rest)) {
    return;
  }
  if (r == OK) {
    // Esc with another character right behind it is the terminal's Alt.
    const term::KeyAction alt = term::actionForChar(next, true);
    if (alt.kind != term::KeyAction::Kind::None) {
      handle(alt);
    } else {
      handle(term::actionForChar(0x1B, false));
      handle(term::actionForChar(next, false));
    }
  } else {
    handle(term::actionForChar(0x1B, false));
    if (r == KEY_CODE_YES) type(r, next);
  }
  for (const wint_t c : rest) type(OK, c);
}

bool TerminalDisplay::takeReport(wint_t first, std::vector<wint_t>& rest) {
  std::u32string seen(1, static_cast<char32_t>(first));
  for (;;) {
    switch (term::scanReport(seen)) {
      case term::ReportScan::Complete: return true;
      case term::ReportScan::NotReport: return false;
      case term::ReportScan::Partial: break;
    }
    wint_t c = 0;
    int r = get_wch(&c);
    if (r == ERR) {
      // A report comes in one piece, or pieces close together; keys typed by hand
      // (Alt-[, then more) come further apart.
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, kReportGapMs) > 0) r = get_wch(&c);
    }
    // A key ncurses knew, or nothing more: keys after all, unless far too long for keys.
    if (r == KEY_CODE_YES) ungetch(static_cast<int>(c));
    if (r != OK) return rest.size() > kLongestTyped;
    rest.push_back(c);
    seen.push_back(static_cast<char32_t>(c));
  }
}

bool TerminalDisplay::pollKey(HostKey& out) {
  if (keys_.empty() && Clock::now() - lastRead_ >= kReadInterval) readInput();
  if (keys_.empty()) return false;
  out = keys_.front();
  keys_.pop_front();
  return true;
}

void TerminalDisplay::tick(uint64_t, const FrameSource& screens) {
  if (!curses_) return;
  const auto now = Clock::now();
  if (now - lastTick_ < kTickInterval) return;
  lastTick_ = now;
  if (g_rescue.continued) {
    // Stopped and continued: the terminal was the shell's meanwhile.
    g_rescue.continued = 0;
    forceDraw_ = true;
  }
  readInput();
  if (screenshotWanted_) {
    screenshotWanted_ = false;
    takeScreenshot(screens);
  }
  if (!gone_) draw(screens, false);
}

void TerminalDisplay::finish(uint64_t, const FrameSource& screens, int exitCode) {
  restore();
  if (options_.printLastScreen || exitCode != 0) printTextScreens(screens, endOfRunStream(exitCode));
  // Cells a text screen did not fit into were left out; the user hears of it once.
  if (!textCut_.empty()) {
    std::cerr << options_.program << ": the terminal was too small (" << textCut_
              << "): text was cut; a terminal of at least 80x25 shows it whole\n";
  }
}

void TerminalDisplay::takeScreenshot(const FrameSource& screens) {
  if (screens.screenCount() == 0) return;
  Frame frame;
  screens.renderScreen(std::min(shown_, screens.screenCount() - 1), frame);
  try {
    writePng(nextScreenshotPath(options_.program), frame);
  } catch (const std::exception&) {
    beep();  // an unwritable directory costs the picture, never the run
  }
}

void TerminalDisplay::draw(const FrameSource& screens, bool force) {
  const int count = screens.screenCount();
  if (count == 0) return;
  generations_.resize(static_cast<size_t>(count), ~uint64_t{0});
  bool changed = false;
  for (int s = 0; s < count; ++s) {
    changed = changed || screens.screenGeneration(s) != generations_[static_cast<size_t>(s)];
  }
  force = force || forceDraw_;
  if (!changed && !force && !redoText_) return;
  const auto now = Clock::now();
  // A terminal slow to take pictures in (a large kitty picture over ssh) gets them less
  // often, so that the program keeps two thirds of the time.
  const auto pictureInterval = std::max<Clock::duration>(kPictureInterval, 2 * pictureCost_);
  if (!force && now - lastDraw_ < (graphics_ ? pictureInterval : kTextInterval)) return;
  lastDraw_ = now;
  const term::Layout layout = term::layoutScreens(count, COLS, LINES);
  // One screen at a time: the one that changed last, but a picture stays on show when
  // text changes on the other screen (the listing beside a slide show).
  const bool pictureShown = !layout.together && panes_.size() == 1 && panes_[0].picture &&
                            panes_[0].screen == shown_;
  for (int s = 0; s < count; ++s) {
    const uint64_t g = screens.screenGeneration(s);
    if (g == generations_[static_cast<size_t>(s)]) continue;
    if (generations_[static_cast<size_t>(s)] != ~uint64_t{0} && !pinned_ && s != shown_) {
      Frame other;
      if (pictureShown) screens.renderScreen(s, other);
      if (!pictureShown || !other.text) shown_ = s;
    }
    generations_[static_cast<size_t>(s)] = g;
  }
  shown_ = std::min(shown_, count - 1);

  const size_t n = layout.panes.size();
  bool full = forceDraw_ || layout.together != together_ || panes_.size() != n;
  forceDraw_ = false;
  // Text that got the nearest colours once gets one more try, with the pairs that the
  // cells it replaced held.
  const bool redo = redoText_;
  redoText_ = false;
  together_ = layout.together;
  panes_.resize(n);
  std::vector<Frame> frames(n);
  std::vector<bool> dirty(n, false);
  std::vector<int> screenOf(n);
  for (size_t p = 0; p < n; ++p) {
    screenOf[p] = layout.together ? static_cast<int>(p) : shown_;
    const Pane& pane = panes_[p];
    dirty[p] = full || (redo && !pane.picture) || pane.screen != screenOf[p] ||
               pane.generation != screens.screenGeneration(screenOf[p]);
    if (!dirty[p]) continue;
    screens.renderScreen(screenOf[p], frames[p]);
    // Another screen, or a screen of another kind, in a pane: the whole terminal anew,
    // so that ncurses' idea of it and the pictures agree.
    if (pane.screen != screenOf[p] || pane.picture != !frames[p].text) full = true;
  }
  std::string erasePictures;
  for (size_t p = 0; p < n; ++p) {
    Pane& pane = panes_[p];
    if (full && !dirty[p]) {
      screens.renderScreen(screenOf[p], frames[p]);
      dirty[p] = true;
    }
    if (!dirty[p]) continue;
    if (full) {
      erasePictures += pictures_->erase(pane.drawnAt);
      pane.drawnAt = {};
    }
    pane.screen = screenOf[p];
    pane.generation = screens.screenGeneration(screenOf[p]);
    pane.picture = !frames[p].text;
    pane.mode = frames[p].mode;
  }
  graphics_ = false;
  for (const Pane& pane : panes_) graphics_ = graphics_ || pane.picture;

  if (full) {
    writeOut(erasePictures);
    erase();
    clearok(curscr, TRUE);
    status_.clear();
  }
  // Text first through ncurses, then the pictures over the cells it leaves alone.
  bool text = false;
  bool cursorShown = false;
  for (size_t p = 0; p < n; ++p) {
    if (dirty[p] && frames[p].text) {
      drawText(*frames[p].text, layout.panes[p], panes_[p].screen == shown_);
      text = true;
    }
    // The cursor is the screen's on show (of two, the one that changed last).
    if (panes_[p].screen == shown_) cursorShown = !panes_[p].picture && cursorRow_ >= 0;
  }
  if (approximated_ && !redo) redoText_ = true;
  approximated_ = false;
  if (text || full) {
    curs_set(cursorShown ? 1 : 0);
    if (cursorShown) move(cursorRow_, cursorCol_);
    refresh();
  }
  bool pictures = false;
  for (size_t p = 0; p < n; ++p) {
    if (!dirty[p] || frames[p].text) continue;
    term::CellRect area = layout.panes[p];
    // The last line stays free: a picture reaching it could scroll the terminal.
    if (area.row + area.rows >= LINES) area.rows = LINES - 1 - area.row;
    drawGraphics(frames[p], panes_[p], area);
    pictures = true;
  }
  if (pictures) pictureCost_ = Clock::now() - now;
  drawStatus(screens, layout);
}

void TerminalDisplay::drawGraphics(const Frame& frame, Pane& pane, const term::CellRect& area) {
  const term::DrawnPicture d = pictures_->draw(frame, area, cell_);
  std::string bytes = pictures_->erase(pane.drawnAt);
  if (pane.drawnAt.cols > 0 && (d.at.col != pane.drawnAt.col || d.at.row != pane.drawnAt.row ||
                                d.at.cols != pane.drawnAt.cols || d.at.rows != pane.drawnAt.rows)) {
    // A picture of another size: blank where the last one was.
    for (int r = 0; r < pane.drawnAt.rows; ++r) {
      bytes += "\x1b[" + std::to_string(pane.drawnAt.row + r + 1) + ";" +
               std::to_string(pane.drawnAt.col + 1) + "H\x1b[0m" +
               std::string(static_cast<size_t>(pane.drawnAt.cols), ' ');
    }
  }
  pane.drawnAt = d.at;
  pane.size = d.size;
  writeOut(bytes + d.bytes + cursorBack());
}

// Where ncurses believes the cursor is, so that its next update starts from there.
std::string TerminalDisplay::cursorBack() const {
  int y = 0, x = 0;
  getyx(curscr, y, x);
  return "\x1b[0m\x1b[" + std::to_string(std::max(y, 0) + 1) + ";" +
         std::to_string(std::max(x, 0) + 1) + "H";
}

void TerminalDisplay::drawStatus(const FrameSource& screens, const term::Layout& layout) {
  // The last line when nothing else is there: the screens' modes, how pictures are
  // shown, and the keys the terminal keeps for itself.
  bool free = layout.statusLine;
  if (!free && !layout.together && !panes_.empty()) free = panes_[0].picture;
  if (!free || COLS < 2) return;
  std::string text;
  for (const Pane& pane : panes_) {
    if (!text.empty()) text += " | ";
    const std::string name = screens.screenName(pane.screen);
    if (!name.empty()) text += name + ": ";
    text += pane.mode;
    if (pane.picture) {
      text += pane.mode.empty() ? "" : ", ";
      text += term::protocolName(pictures_->caps().protocol);
      if (pane.size.scale > 0 && pictures_->caps().protocol != term::Protocol::Symbols) {
        text += " x" + std::to_string(pane.size.scale);
      }
    }
  }
  text += "   Ctrl-\\ leaves, F12 screenshot";
  if (screens.screenCount() > 1 && !layout.together) text += ", Shift-F12 other screen";
  text = " " + text;
  const size_t width = static_cast<size_t>(COLS - 1);
  text.resize(width, ' ');
  if (text == status_) return;
  status_ = text;
  writeOut("\x1b[" + std::to_string(LINES) + ";1H\x1b[0m\x1b[7m" + text + cursorBack());
}

void TerminalDisplay::writeOut(const std::string& bytes) {
  if (bytes.empty()) return;
  std::fflush(stdout);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;  // a signal (a resize) came in between
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      if (::poll(&out, 1, kWriteWaitMs) > 0 || errno == EINTR) continue;
    }
    if (n < 0 && (errno == EIO || errno == ENXIO || errno == EPIPE)) {
      hungUp();
      return;
    }
    if (n <= 0) {
      // Cut off: what the terminal shows is not known, so the next draw is whole.
      forceDraw_ = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void TerminalDisplay::speaker(uint64_t machineNs, uint32_t hz) {
  if (sound_ && sound_->playing()) {
    sound_->speaker(machineNs, hz);
    return;
  }
  // No sound device that reaches the user: a tone rings the terminal's bell (or
  // flashes the screen where it has none), so that a refused key is noticed.
  const bool on = hz != 0;
  if (on && !toneOn_ && curses_ && !options_.mute) {
    const auto now = Clock::now();
    if (now - lastBell_ >= kBellInterval) {
      lastBell_ = now;
      beep();
    }
  }
  toneOn_ = on;
}

namespace {

// Marks the colour pairs the cells of w use.
void markPairs(WINDOW* w, std::vector<uint8_t>& used) {
  int y0 = 0, x0 = 0, rows = 0, cols = 0;
  getyx(w, y0, x0);
  getmaxyx(w, rows, cols);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      cchar_t cell;
      if (mvwin_wch(w, y, x, &cell) != OK) continue;
      wchar_t text[CCHARW_MAX + 1];
      attr_t attrs = 0;
      short pair = 0;
      getcchar(&cell, text, &attrs, &pair, nullptr);
      if (pair > 0 && static_cast<size_t>(pair) < used.size()) used[static_cast<size_t>(pair)] = 1;
    }
  }
  // Where ncurses believes the cursor is, for curscr, must stay what it was.
  wmove(w, y0, x0);
}

}  // namespace

short TerminalDisplay::pairFor(int fg, int bg) {
  if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  const int keyValue = fg << 9 | bg;
  const int limit = std::min(COLOR_PAIRS, 32767);
  pairKeys_.resize(static_cast<size_t>(std::max(limit, 1)), -1);
  const auto it = pairs_.find(keyValue);
  short pair = it != pairs_.end() ? it->second : -1;
  if (pair < 0 && nextPair_ < limit) pair = nextPair_++;
  if (pair < 0) {
    // Out of pairs: one that no cell uses, neither on the terminal nor in what is being
    // drawn, takes the new colours; redefining one in use would recolour its cells.
    if (pairsOnScreen_.empty()) {
      pairsOnScreen_.assign(pairKeys_.size(), 0);
      markPairs(stdscr, pairsOnScreen_);
      markPairs(curscr, pairsOnScreen_);
    }
    for (size_t p = 1; p < pairsOnScreen_.size(); ++p) {
      if (!pairsOnScreen_[p]) {
        pair = static_cast<short>(p);
        break;
      }
    }
  }
  if (pair < 0) {
    // Every pair is on the screen: the nearest colours that fit.
    approximated_ = true;
    return nearestPair(fg, bg);
  }
  if (it == pairs_.end()) {
    auto& key = pairKeys_[static_cast<size_t>(pair)];
    if (key >= 0) pairs_.erase(key);
    key = keyValue;
    pairs_[keyValue] = pair;
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  }
  if (!pairsOnScreen_.empty()) pairsOnScreen_[static_cast<size_t>(pair)] = 1;
  return pair;
}

short TerminalDisplay::nearestPair(int fg, int bg) const {
  // The cell's colour counts twice: it covers more of the cell than the character.
  auto cost = [&](int f, int b) {
    return term::distance(term::xtermRgb(f), term::xtermRgb(fg)) +
           2 * term::distance(term::xtermRgb(b), term::xtermRgb(bg));
  };
  short best = 0;
  int bestCost = cost(COLOR_WHITE, COLOR_BLACK);
  for (size_t p = 1; p < pairKeys_.size(); ++p) {
    const int key = pairKeys_[p];
    if (key < 0) continue;
    const int c = cost(key >> 9, key & 511);
    if (c < bestCost) {
      best = static_cast<short>(p);
      bestCost = c;
    }
  }
  return best;
}

void TerminalDisplay::drawText(const TextCells& t, const term::CellRect& pane, bool cursorHere) {
  pairsOnScreen_.clear();
  const int rows = std::min(t.rows, pane.rows);
  const int cols = std::min(t.cols, pane.cols);
  if ((rows < t.rows || cols < t.cols) && textCut_.empty()) {
    textCut_ = std::to_string(t.cols) + "x" + std::to_string(t.rows) + " text screen in " +
               std::to_string(pane.cols) + "x" + std::to_string(pane.rows) + " cells";
  }
  const size_t cells = static_cast<size_t>(t.rows) * static_cast<size_t>(t.cols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * t.cols + c;
      const uint8_t code = i < t.chars.size() && i < cells ? t.chars[i] : 0;
      const uint8_t attr = i < t.attrs.size() && i < cells ? t.attrs[i] : 0x07;
      const CellLook look = lookOf(attr, t);
      attr_t a = A_NORMAL;
      short pair = 0;
      if (look.blink) a |= A_BLINK;
      if (look.underline) a |= A_UNDERLINE;
      if (textDepth_ == term::Depth::None) {
        if (term::luminance(look.bg) > term::luminance(look.fg)) a |= A_REVERSE;
        if (look.bright && !(a & A_REVERSE)) a |= A_BOLD;
      } else {
        int fg = term::nearestColour(look.fg, textDepth_);
        int bg = term::nearestColour(look.bg, textDepth_);
        if (textDepth_ == term::Depth::Ansi8) {
          if (fg >= 8) a |= A_BOLD;
          fg &= 7;
          bg &= 7;
        }
        pair = pairFor(fg, bg);
      }
      wchar_t glyph[2] = {static_cast<wchar_t>(kCp437[code]), 0};
      if (glyph[0] == 0 || look.hidden) glyph[0] = L' ';
      cchar_t cell;
      setcchar(&cell, glyph, a, pair, nullptr);
      mvadd_wch(pane.row + r, pane.col + c, &cell);
    }
  }
  const bool cursor = t.cursorVisible && t.cursorRow >= 0 && t.cursorRow < rows &&
                      t.cursorCol >= 0 && t.cursorCol < cols;
  if (!cursorHere) return;
  cursorRow_ = cursor ? pane.row + t.cursorRow : -1;
  cursorCol_ = cursor ? pane.col + t.cursorCol : -1;
}

}  // namespace lumi::host
