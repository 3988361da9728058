// Graphics screens in the terminal, drawn by libchafa: real pixels through a terminal
// graphics protocol (sixel, kitty, iTerm2), or chafa's character mosaics in the colours
// the terminal has. Also where the screens of a machine go on the terminal, and the
// size of a character cell in pixels, which the pixel protocols are measured in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/make_display.h"

namespace lumi::host::term {

// How many colours the terminal can show.
enum class Depth : uint8_t { None, Ansi8, Ansi16, Palette256, TrueColour };

// How pictures reach the terminal.
enum class Protocol : uint8_t { Symbols, Sixel, Kitty, Iterm };

// What the terminal is taken to show.
struct PictureCaps {
  Protocol protocol = Protocol::Symbols;  // pixels or mosaics
  Depth colours = Depth::None;            // colours of the mosaics
};

// The choice made, or for Auto what chafa reads from the environment ("NAME=value"
// strings: TERM, COLORTERM, TERM_PROGRAM, KITTY_WINDOW_ID ...), as chafa's own tools
// take it: kitty before sixel before iTerm2. A non-empty NO_COLOR means no colours.
PictureCaps pictureCaps(TerminalGraphics choice, const std::vector<std::string>& environment);

// "sixel", "kitty", "iterm", "symbols".
const char* protocolName(Protocol protocol);

// A rectangle of character cells, from 0.
struct CellRect {
  int col = 0;   // left edge
  int row = 0;   // top edge
  int cols = 0;  // width
  int rows = 0;  // height
};

// Where the screens of a machine go: both side by side when the terminal has room for
// two 80x25 text screens across, else one above the other when it has room for them
// down, else one at a time. The last line is the status line when it is spare.
struct Layout {
  bool together = false;        // every screen has a pane (else only panes[0] is used)
  std::vector<CellRect> panes;  // one per screen when together, else one
  bool statusLine = false;      // the last line is free for the status
};
Layout layoutScreens(int screens, int cols, int lines);

// Pixels of one character cell.
struct CellSize {
  int width = 0;
  int height = 0;
};
// The largest cell a terminal font is taken to have; a larger answer is not believed.
inline constexpr CellSize kLargestCell{64, 128};
// The cell of a terminal of cols x rows cells, from what it said: its cell in pixels
// and the pixels of its whole text area (each 0 x 0 when not said). A cell beyond
// kLargestCell, or one whose cells come to more than the text area, is not taken; the
// area divided among the cells then stands in. {0, 0} when neither will do.
CellSize plausibleCell(CellSize said, int areaWidth, int areaHeight, int cols, int rows);
// What TIOCGWINSZ says of the terminal on fd, or {0, 0} when it does not know.
CellSize cellSizeFromWindow(int fd);
// Asks the terminal (its cell size and its text area in pixels, then the device
// attributes every terminal answers, so that one that does not know the others is not
// waited for) and reads the reply for at most timeoutMs. The terminal must be in raw
// mode. {0, 0} when it did not say, or said what cannot be (see plausibleCell).
CellSize cellSizeFromQuery(int inFd, int outFd, int timeoutMs, int cols, int rows);
// The size the pixel protocols are sized for when the terminal does not say: small
// rather than large, so that a picture never runs off the terminal.
constexpr CellSize kFallbackCell{8, 16};

// The size, in pixels, a picture of w x h is shown at in an area of areaW x areaH: the
// 4:3 shape of the monitor, at a whole multiple of the picture's width when that fits,
// else as large as fits.
struct PictureSize {
  int width = 0;   // pixels
  int height = 0;  // pixels
  int scale = 0;   // the whole multiple across, 0 when made smaller than the picture
};
PictureSize pixelPictureSize(int w, int h, int areaW, int areaH);

// The frame resized to width x height (nearest pixel when enlarged, the mean of the
// pixels covered when made smaller), at the top left of a black canvasW x canvasH area,
// as RGBA bytes.
std::vector<uint8_t> resizeFrame(const Frame& frame, int width, int height, int canvasW,
                                 int canvasH);

// A picture made ready for the terminal.
struct DrawnPicture {
  std::string bytes;  // escape sequences that draw it, cursor moves included
  CellRect at;        // the cells it covers
  PictureSize size;   // its size in pixels (of cells, for the mosaics)
};

// Draws graphics screens as escape sequences, with the terminal description chafa
// found in the environment (and, for a protocol chosen by hand, chafa's own sequences
// for it).
class PictureWriter {
 public:
  PictureWriter(PictureCaps caps, const std::vector<std::string>& environment);
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // frame whole and centred in pane; cell sizes the pixel protocols and gives the
  // mosaics their shape. Empty bytes for an empty frame or pane.
  DrawnPicture draw(const Frame& frame, const CellRect& pane, CellSize cell) const;
  // Bytes that take away a picture drawn at `at`, where the terminal keeps pictures
  // apart from the text (kitty); "" elsewhere, where text drawn over a picture is enough.
  std::string erase(const CellRect& at) const;
  // Bytes that take away every picture, where erase would be needed.
  std::string eraseAll() const;
  const PictureCaps& caps() const { return caps_; }

 private:
  struct Chafa;
  PictureCaps caps_;              // protocol and colours
  std::unique_ptr<Chafa> chafa_;  // the terminal description and symbols
};

}  // namespace lumi::host::term
