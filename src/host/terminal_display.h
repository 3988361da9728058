// The terminal front end (ncurses): text screens as characters in their colours with the
// cursor where the program put it, graphics screens through libchafa (real pixels where
// the terminal has a graphics protocol, else character mosaics), both screens of a
// two-screen machine when the terminal has room, and terminal keys as BIOS keys. Ctrl-C is a key for the program, as under DOS; Ctrl-\ leaves as
// closing a window does. The terminal is put back as it was at the end, and also when
// the process is killed or crashes.
#pragma once

#include <chrono>
#include <cstdint>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/make_display.h"
#include "host/terminal_keys.h"
#include "host/terminal_pictures.h"

namespace lumi::host {

class SpeakerSound;

namespace term {

// The colour number nearest to rgb: 0..15 in the ANSI order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones) for Ansi8 and Ansi16, 0..255 of the
// xterm palette for Palette256. Exact CGA colours always map to their ANSI number.
int nearestColour(uint32_t rgb, Depth depth);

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
  bool givesKeys() const override { return true; }
  void speaker(uint64_t machineNs, uint32_t hz) override;
  bool live() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;

  // What one pane of the terminal shows.
  struct Pane {
    int screen = -1;                        // the screen in it, -1 for none yet
    uint64_t generation = ~uint64_t{0};     // of the screen when drawn
    bool picture = false;                   // a graphics screen (else text)
    term::CellRect drawnAt;                 // cells the picture covers
    std::string mode;                       // the screen's mode, for the status line
    term::PictureSize size;                 // the picture's size on the terminal
  };

  void readInput();
  // The terminal went away (its other end closed, reads and writes fail): the program is
  // closed as at SIGHUP, and nothing more is drawn.
  void hungUp();
  // One key read from ncurses (r as get_wch gave it).
  void type(int r, wint_t wc);
  // After an Esc: the terminal's Alt, a report taken out, or keys.
  void readAfterEsc();
  // Reads the rest of a report that began Esc `first`; true when it was one (and is
  // gone). Otherwise `rest` holds what was read after `first`, to be typed.
  bool takeReport(wint_t first, std::vector<wint_t>& rest);
  void handle(const term::KeyAction& action);
  void draw(const FrameSource& screens, bool force);
  // cursorHere: the screen on show, whose cursor the terminal's is.
  void drawText(const TextCells& cells, const term::CellRect& pane, bool cursorHere);
  void drawGraphics(const Frame& frame, Pane& pane, const term::CellRect& area);
  void drawStatus(const FrameSource& screens, const term::Layout& layout);
  void writeOut(const std::string& bytes);
  std::string cursorBack() const;
  // The colour pair of fg on bg, defined when it is new; the nearest pair that fits
  // when every pair is on the screen.
  short pairFor(int fg, int bg);
  short nearestPair(int fg, int bg) const;
  void takeScreenshot(const FrameSource& screens);
  void restore();

  FrontEndOptions options_;                       // program name for screenshots
  struct Curses;                                  // the ncurses screen and saved streams
  std::unique_ptr<Curses> curses_;                // null once restored
  term::Depth textDepth_ = term::Depth::None;     // colours for characters
  std::unique_ptr<term::PictureWriter> pictures_; // graphics screens through chafa
  term::CellSize cell_;                           // pixels of a character cell
  bool cellAsked_ = false;                        // cell_ came from asking the terminal
  std::string textCut_;                           // a text screen the terminal was too small
                                                  // for, "80x25 in 60x20"; "" for none
  std::unique_ptr<SpeakerSound> sound_;           // the speaker, where a device plays it
  bool toneOn_ = false;                           // the speaker sounds now
  Clock::time_point lastBell_{};                  // the terminal bell rang last
  std::map<int, term::KeyAction> extraKeys_;      // key codes we defined or found, by code
  std::map<int, short> pairs_;                    // colour pair of (fg << 9 | bg)
  std::vector<int> pairKeys_;                     // (fg << 9 | bg) of each pair, -1 unused
  short nextPair_ = 1;                            // next never used colour pair
  std::vector<uint8_t> pairsOnScreen_;            // pairs cells use, once looked for (else empty)
  bool approximated_ = false;                     // a cell got the nearest pair, not its own
  bool redoText_ = false;                         // draw the text again, its pairs may fit now
  std::deque<HostKey> keys_;                      // read, not yet taken
  std::vector<uint64_t> generations_;             // last seen generation per screen
  int shown_ = 0;                                 // the screen on show alone (the last changed)
  bool pinned_ = false;                           // the user chose shown_ (Shift-F12)
  std::vector<Pane> panes_;                       // what the terminal shows, pane by pane
  bool graphics_ = false;                         // a picture is on the terminal
  int cursorRow_ = -1;                            // the text cursor on the terminal, -1 hidden
  int cursorCol_ = -1;
  bool together_ = false;                         // the panes were laid out side by side or stacked
  std::string status_;                            // the status line as drawn
  bool forceDraw_ = true;                         // redraw everything at the next chance
  bool screenshotWanted_ = false;                 // F12 was pressed
  bool closeSent_ = false;                        // a close signal became a Close key
  bool gone_ = false;                             // the terminal hung up: nothing is drawn
  int screenshots_ = 0;                           // screenshots written (for numbering)
  Clock::time_point lastRead_{};                  // last look at the terminal's input
  Clock::time_point lastTick_{};                  // last tick that did any work
  Clock::time_point lastDraw_{};                  // last time the screen was redrawn
  Clock::duration pictureCost_{};                 // how long the last picture took to send
};

}  // namespace lumi::host
