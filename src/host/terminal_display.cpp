// The terminal front end: see terminal_display.h.
#include "host/terminal_display.h"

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

HalfBlocks toHalfBlocks(const Frame& frame, int cols, int rows) {
  HalfBlocks out;
  if (frame.width <= 0 || frame.height <= 0 || cols <= 0 || rows <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
    return out;
  }
  // A cell is about twice as tall as wide, so each half is a square sample.
  int gw = cols;
  int gh = gw * 3 / 4;
  if (gh > rows * 2) {
    gh = rows * 2;
    gw = std::min(cols, gh * 4 / 3);
  }
  gh &= ~1;
  if (gw <= 0 || gh <= 0) return out;
  out.cols = gw;
  out.rows = gh / 2;
  out.top.resize(static_cast<size_t>(out.cols) * out.rows);
  out.bottom.resize(out.top.size());
  for (int y = 0; y < gh; ++y) {
    const int y0 = y * frame.height / gh;
    const int y1 = std::max(y0 + 1, (y + 1) * frame.height / gh);
    for (int x = 0; x < gw; ++x) {
      const int x0 = x * frame.width / gw;
      const int x1 = std::max(x0 + 1, (x + 1) * frame.width / gw);
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint32_t* row = &frame.pixels[static_cast<size_t>(sy) * frame.width];
        for (int sx = x0; sx < x1; ++sx) {
          r += row[sx] >> 16 & 255;
          g += row[sx] >> 8 & 255;
          b += row[sx] & 255;
          ++n;
        }
      }
      const uint32_t rgb = (r / n) << 16 | (g / n) << 8 | (b / n);
      auto& half = (y & 1) ? out.bottom : out.top;
      half[static_cast<size_t>(y / 2) * out.cols + x] = rgb;
    }
  }
  return out;
}

namespace {

std::string colourCommand(uint32_t rgb, bool background, Depth depth) {
  const char* layer = background ? "48" : "38";
  switch (depth) {
    case Depth::TrueColour:
      return std::string("\x1b[") + layer + ";2;" + std::to_string(rgb >> 16 & 255) + ";" +
             std::to_string(rgb >> 8 & 255) + ";" + std::to_string(rgb & 255) + "m";
    case Depth::Palette256:
      return std::string("\x1b[") + layer + ";5;" + std::to_string(nearestColour(rgb, depth)) + "m";
    case Depth::Ansi16:
    case Depth::Ansi8: {
      const int c = nearestColour(rgb, depth);
      const int base = (background ? 40 : 30) + (c >= 8 && depth == Depth::Ansi16 ? 60 : 0);
      return "\x1b[" + std::to_string(base + (c & 7)) + "m";
    }
    case Depth::None:
      break;
  }
  return "";
}

}  // namespace

std::string halfBlockCommands(const HalfBlocks& now, const HalfBlocks& before, Depth depth) {
  const bool all = before.cols != now.cols || before.rows != now.rows;
  std::string out;
  bool haveColours = false;
  uint32_t fg = 0, bg = 0;
  for (int r = 0; r < now.rows; ++r) {
    bool placed = false;
    for (int c = 0; c < now.cols; ++c) {
      const size_t i = static_cast<size_t>(r) * now.cols + c;
      if (!all && now.top[i] == before.top[i] && now.bottom[i] == before.bottom[i]) {
        placed = false;
        continue;
      }
      if (!placed) {
        out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
        placed = true;
      }
      if (depth == Depth::None) {
        // Without colours, brightness as denser and denser characters.
        static constexpr char kRamp[] = " .:-=+*#%@";
        const int lum = (luminance(now.top[i]) + luminance(now.bottom[i])) / 2;
        out += kRamp[std::clamp(lum * 10 / 256, 0, 9)];
        continue;
      }
      if (!haveColours || fg != now.top[i]) out += colourCommand(now.top[i], false, depth);
      if (!haveColours || bg != now.bottom[i]) out += colourCommand(now.bottom[i], true, depth);
      fg = now.top[i];
      bg = now.bottom[i];
      haveColours = true;
      out += "\u2580";
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace term

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadInterval = std::chrono::milliseconds(5);
constexpr auto kTickInterval = std::chrono::milliseconds(10);
constexpr auto kTextInterval = std::chrono::milliseconds(40);
constexpr auto kPictureInterval = std::chrono::milliseconds(250);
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

void installHandlers() {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  // Reads and writes the signal interrupts go on; the handlers only set a flag or end.
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sa.sa_sigaction = onCrash;
  for (int sig : kCrashSignals) sigaction(sig, &sa, &g_rescue.old[sig]);
  sa.sa_sigaction = onClose;
  for (int sig : kCloseSignals) sigaction(sig, &sa, &g_rescue.old[sig]);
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
    g_rescue.heldLen = static_cast<sig_atomic_t>(used + room);
    return n;
  }

 private:
  std::string text_;
};

void removeHandlers() {
  for (int sig : kCrashSignals) sigaction(sig, &g_rescue.old[sig], nullptr);
  for (int sig : kCloseSignals) sigaction(sig, &g_rescue.old[sig], nullptr);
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
  g_rescue.leaveLen = 0;
  installHandlers();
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

  const char* noColour = std::getenv("NO_COLOR");
  if (has_colors() && !(noColour && *noColour)) {
    start_color();
    if (COLORS >= 256) {
      textDepth_ = term::Depth::Palette256;
    } else if (COLORS >= 16) {
      textDepth_ = term::Depth::Ansi16;
    } else {
      textDepth_ = term::Depth::Ansi8;
    }
    const char* ct = std::getenv("COLORTERM");
    const std::string colourTerm = ct ? ct : "";
    pictureDepth_ = colourTerm == "truecolor" || colourTerm == "24bit" ? term::Depth::TrueColour
                                                                       : textDepth_;
  }

  int nextCode = KEY_MAX + 1;
  for (const term::ExtraSequence& extra : term::extraSequences()) {
    const int code = key_defined(extra.sequence.c_str());
    if (code > 0) {
      extraKeys_[code] = extra.action;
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
    std::fputs("\x1b[0m", stdout);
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
    if (r == ERR) return;
    if (r == KEY_CODE_YES) {
      const auto extra = extraKeys_.find(static_cast<int>(wc));
      handle(extra != extraKeys_.end() ? extra->second : term::actionForCursesKey(static_cast<int>(wc)));
      continue;
    }
    if (wc == 0x1B) {
      // Esc with another character right behind it is the terminal's Alt.
      wint_t next = 0;
      const int r2 = get_wch(&next);
      if (r2 == OK) {
        const term::KeyAction alt = term::actionForChar(next, true);
        if (alt.kind != term::KeyAction::Kind::None) {
          handle(alt);
        } else {
          handle(term::actionForChar(0x1B, false));
          handle(term::actionForChar(next, false));
        }
        continue;
      }
      handle(term::actionForChar(0x1B, false));
      if (r2 == KEY_CODE_YES) {
        const auto extra = extraKeys_.find(static_cast<int>(next));
        handle(extra != extraKeys_.end() ? extra->second : term::actionForCursesKey(static_cast<int>(next)));
      }
      continue;
    }
    handle(term::actionForChar(wc, false));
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
  readInput();
  if (screenshotWanted_) {
    screenshotWanted_ = false;
    takeScreenshot(screens);
  }
  draw(screens, false);
}

void TerminalDisplay::finish(uint64_t, const FrameSource& screens, int exitCode) {
  restore();
  printTextScreens(screens, endOfRunStream(exitCode));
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
    const uint64_t g = screens.screenGeneration(s);
    if (g != generations_[static_cast<size_t>(s)]) {
      if (generations_[static_cast<size_t>(s)] != ~uint64_t{0}) shown_ = s;
      changed = true;
    }
  }
  force = force || forceDraw_;
  if (!changed && !force) return;
  const auto now = Clock::now();
  if (!force && now - lastDraw_ < (graphics_ ? kPictureInterval : kTextInterval)) return;
  for (int s = 0; s < count; ++s) generations_[static_cast<size_t>(s)] = screens.screenGeneration(s);
  lastDraw_ = now;
  Frame frame;
  screens.renderScreen(shown_, frame);
  if (frame.text) {
    if (graphics_ || forceDraw_) clearok(curscr, TRUE);
    graphics_ = false;
    forceDraw_ = false;
    drawText(*frame.text);
  } else {
    if (!graphics_ || forceDraw_) {
      curs_set(0);
      erase();
      refresh();
      lastPicture_ = {};
    }
    graphics_ = true;
    forceDraw_ = false;
    drawGraphics(frame);
  }
}

short TerminalDisplay::pairFor(int fg, int bg) {
  const int keyValue = fg << 9 | bg;
  const auto it = pairs_.find(keyValue);
  if (it != pairs_.end()) return it->second;
  const int limit = std::min(COLOR_PAIRS, 32767);
  if (nextPair_ >= limit) {
    // Out of pairs: start over; the screen is redrawn with the new ones.
    pairs_.clear();
    nextPair_ = 1;
    forceDraw_ = true;
  }
  const short pair = nextPair_++;
  init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  pairs_[keyValue] = pair;
  return pair;
}

void TerminalDisplay::drawText(const TextCells& t) {
  const int rows = std::min(t.rows, LINES);
  const int cols = std::min(t.cols, COLS);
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
      mvadd_wch(r, c, &cell);
    }
  }
  const bool cursor = t.cursorVisible && t.cursorRow >= 0 && t.cursorRow < rows &&
                      t.cursorCol >= 0 && t.cursorCol < cols;
  curs_set(cursor ? 1 : 0);
  if (cursor) move(t.cursorRow, t.cursorCol);
  refresh();
}

void TerminalDisplay::drawGraphics(const Frame& frame) {
  term::HalfBlocks now = term::toHalfBlocks(frame, COLS, LINES);
  const std::string commands = term::halfBlockCommands(now, lastPicture_, pictureDepth_);
  std::fflush(stdout);
  size_t done = 0;
  while (done < commands.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, commands.data() + done, commands.size() - done);
    if (n < 0 && errno == EINTR) continue;  // a signal (a resize) came in between
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      if (::poll(&out, 1, kWriteWaitMs) > 0 || errno == EINTR) continue;
    }
    if (n <= 0) {
      // Cut off: what the terminal shows is not known, so the next picture goes whole.
      lastPicture_ = {};
      return;
    }
    done += static_cast<size_t>(n);
  }
  lastPicture_ = std::move(now);
}

}  // namespace lumi::host
