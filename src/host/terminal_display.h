// The terminal front end (ncurses): text screens as characters in their colours with the
// cursor where the program put it, graphics screens as half-block cells, and terminal
// keys as BIOS keys. Ctrl-C is a key for the program, as under DOS; Ctrl-\ leaves as
// closing a window does. The terminal is put back as it was at the end, and also when
// the process is killed or crashes.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/make_display.h"
#include "host/terminal_keys.h"

namespace lumi::host {

namespace term {

// How many colours the terminal can show.
enum class Depth : uint8_t { None, Ansi8, Ansi16, Palette256, TrueColour };

// The colour number nearest to rgb: 0..15 in the ANSI order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones) for Ansi8 and Ansi16, 0..255 of the
// xterm palette for Palette256. Exact CGA colours always map to their ANSI number.
int nearestColour(uint32_t rgb, Depth depth);

// A graphics frame reduced to half-block cells (upper and lower half of each cell), at
// most cols x rows cells, filling a 4:3 area as the monitor did.
struct HalfBlocks {
  int cols = 0;                  // cells across
  int rows = 0;                  // cells down
  std::vector<uint32_t> top;     // cols*rows colours of the upper halves, 0xRRGGBB
  std::vector<uint32_t> bottom;  // cols*rows colours of the lower halves
};
HalfBlocks toHalfBlocks(const Frame& frame, int cols, int rows);

// Escape sequences drawing `now` at the top-left corner, only the cells that differ from
// `before` (all of them when before is empty or of another size).
std::string halfBlockCommands(const HalfBlocks& now, const HalfBlocks& before, Depth depth);

}  // namespace term

class TerminalDisplay final : public Display {
 public:
  // Throws std::runtime_error with a message for the user when standard input and output
  // are not a usable terminal (TERM=dumb, unknown TERM, not a terminal).
  explicit TerminalDisplay(const FrontEndOptions& options);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void tick(uint64_t machineNs, const FrameSource& screens) override;
  void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) override;
  bool pollKey(HostKey& out) override;
  bool live() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;

  void readInput();
  void handle(const term::KeyAction& action);
  void draw(const FrameSource& screens, bool force);
  void drawText(const TextCells& cells);
  void drawGraphics(const Frame& frame);
  short pairFor(int fg, int bg);
  void takeScreenshot(const FrameSource& screens);
  void restore();

  FrontEndOptions options_;                       // program name for screenshots
  struct Curses;                                  // the ncurses screen and saved streams
  std::unique_ptr<Curses> curses_;                // null once restored
  term::Depth textDepth_ = term::Depth::None;     // colours for characters
  term::Depth pictureDepth_ = term::Depth::None;  // colours for half-block pictures
  std::map<int, term::KeyAction> extraKeys_;      // key codes we defined or found, by code
  std::map<int, short> pairs_;                    // colour pair of (fg << 9 | bg)
  short nextPair_ = 1;                            // next free colour pair
  std::deque<HostKey> keys_;                      // read, not yet taken
  std::vector<uint64_t> generations_;             // last drawn generation per screen
  int shown_ = 0;                                 // the screen on show (the last changed)
  bool graphics_ = false;                         // the terminal shows half-blocks now
  term::HalfBlocks lastPicture_;                  // what the terminal shows in graphics
  bool forceDraw_ = true;                         // redraw everything at the next chance
  bool screenshotWanted_ = false;                 // F12 was pressed
  bool closeSent_ = false;                        // a close signal became a Close key
  int screenshots_ = 0;                           // screenshots written (for numbering)
  Clock::time_point lastRead_{};                  // last look at the terminal's input
  Clock::time_point lastTick_{};                  // last tick that did any work
  Clock::time_point lastDraw_{};                  // last time the screen was redrawn
};

}  // namespace lumi::host
