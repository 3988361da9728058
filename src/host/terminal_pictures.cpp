// Pictures in the terminal through libchafa: see terminal_pictures.h.
#include "host/terminal_pictures.h"

#include <chafa.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "host/placement.h"

namespace lumi::host::term {

namespace {

// An environment as chafa takes it: NUL-terminated array of "NAME=value".
class Environ {
 public:
  // The pointers lead into strings_, which must not change after this loop; the array from get()
  // is good only while this object lives.
  explicit Environ(const std::vector<std::string>& environment) : strings_(environment) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  gchar** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;  // owned copies
  std::vector<gchar*> pointers_;      // into strings_, then null
};

// The caller holds a reference to the result and has to unref it.
ChafaTermInfo* detectTerminal(const std::vector<std::string>& environment) {
  Environ env(environment);
  return chafa_term_db_detect(chafa_term_db_get_default(), env.get());
}

// "NO_COLOR=" is nine characters long, so the size test asks for a value that is not empty:
// NO_COLOR=1 counts, a bare NO_COLOR= does not.
bool noColour(const std::vector<std::string>& environment) {
  for (const std::string& e : environment) {
    if (e.rfind("NO_COLOR=", 0) == 0 && e.size() > 9) return true;
  }
  return false;
}

bool haveAll(const ChafaTermInfo* info, std::initializer_list<ChafaTermSeq> seqs) {
  for (ChafaTermSeq s : seqs) {
    if (!chafa_term_info_have_seq(info, s)) return false;
  }
  return true;
}

// The sequences each protocol needs from the terminal description.
std::vector<ChafaTermSeq> protocolSequences(Protocol p) {
  // The begin and end markers must stay in the first two places, because pictureCaps tests just
  // those. Symbols gives an empty list, so it must not be indexed.
  switch (p) {
    case Protocol::Sixel: return {CHAFA_TERM_SEQ_BEGIN_SIXELS, CHAFA_TERM_SEQ_END_SIXELS};
    case Protocol::Kitty:
      return {CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, CHAFA_TERM_SEQ_END_KITTY_IMAGE,
              CHAFA_TERM_SEQ_BEGIN_KITTY_IMAGE_CHUNK, CHAFA_TERM_SEQ_END_KITTY_IMAGE_CHUNK};
    case Protocol::Iterm:
      return {CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE, CHAFA_TERM_SEQ_END_ITERM2_IMAGE};
    case Protocol::Symbols: break;
  }
  return {};
}

ChafaCanvasMode canvasMode(Depth d) {
  switch (d) {
    case Depth::TrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 240 colours leave out the first 16 of the palette, which users often redefine in their
    // terminal.
    case Depth::Palette256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case Depth::Ansi16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case Depth::Ansi8: return CHAFA_CANVAS_MODE_INDEXED_8;
    case Depth::None: break;
  }
  // Shapes only, in the terminal's own two colours: no colour sequences at all.
  return CHAFA_CANVAS_MODE_FGBG;
}

// Rows and columns count from 0 here and from 1 in the terminal: moveTo(0, 0) gives Esc [1;1H.
std::string moveTo(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// Wider or taller than any screen: an answer of this many pixels is not believed.
constexpr int kLargestArea = 16384;

// Holds the one reference to the config and drops it at the end of the scope. Pass it by
// reference, as a copy would unref the same config twice.
struct CanvasConfig {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  ~CanvasConfig() { chafa_canvas_config_unref(config); }
};

// rgba must hold w * h * 4 bytes with no padding between rows. The output is copied by its length
// before chafa's string and canvas are released, so the result stands on its own.
std::string print(const CanvasConfig& c, ChafaTermInfo* info, const uint8_t* rgba, int w, int h) {
  ChafaCanvas* canvas = chafa_canvas_new(c.config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba, w, h, w * 4);
  GString* out = chafa_canvas_print(canvas, info);
  std::string bytes(out->str, out->len);
  g_string_free(out, TRUE);
  chafa_canvas_unref(canvas);
  return bytes;
}

}  // namespace

// Colour depth and protocol are settled separately. The depth is the richest one for which the
// terminal has all three sequences (both colours, foreground, background); with none complete it
// keeps its default.
PictureCaps pictureCaps(TerminalGraphics choice, const std::vector<std::string>& environment) {
  PictureCaps caps;
  ChafaTermInfo* info = detectTerminal(environment);
  if (haveAll(info, {CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT,
                     CHAFA_TERM_SEQ_SET_COLOR_BG_DIRECT})) {
    caps.colours = Depth::TrueColour;
  } else if (haveAll(info, {CHAFA_TERM_SEQ_SET_COLOR_FGBG_256, CHAFA_TERM_SEQ_SET_COLOR_FG_256,
                            CHAFA_TERM_SEQ_SET_COLOR_BG_256})) {
    caps.colours = Depth::Palette256;
  } else if (haveAll(info, {CHAFA_TERM_SEQ_SET_COLOR_FGBG_16, CHAFA_TERM_SEQ_SET_COLOR_FG_16,
                            CHAFA_TERM_SEQ_SET_COLOR_BG_16})) {
    caps.colours = Depth::Ansi16;
  } else if (haveAll(info, {CHAFA_TERM_SEQ_SET_COLOR_FGBG_8, CHAFA_TERM_SEQ_SET_COLOR_FG_8,
                            CHAFA_TERM_SEQ_SET_COLOR_BG_8})) {
    caps.colours = Depth::Ansi8;
  }
  // Comes after the detection so that it overrides it. Only the depth changes: a pixel protocol is
  // still chosen, and draw sends its pictures in full colour.
  if (noColour(environment)) caps.colours = Depth::None;
  // A protocol chosen by the user is taken without asking the terminal description; the
  // PictureWriter constructor adds sequences that are lacking. Auto takes the first of Kitty,
  // Sixel and Iterm that the description knows, and otherwise leaves the default.
  switch (choice) {
    case TerminalGraphics::Sixel: caps.protocol = Protocol::Sixel; break;
    case TerminalGraphics::Kitty: caps.protocol = Protocol::Kitty; break;
    case TerminalGraphics::Iterm: caps.protocol = Protocol::Iterm; break;
    case TerminalGraphics::Symbols: caps.protocol = Protocol::Symbols; break;
    case TerminalGraphics::Auto:
      for (Protocol p : {Protocol::Kitty, Protocol::Sixel, Protocol::Iterm}) {
        const std::vector<ChafaTermSeq> seqs = protocolSequences(p);
        // The chunk markers are optional: kitty's image sequence alone names it.
        if (chafa_term_info_have_seq(info, seqs[0]) && chafa_term_info_have_seq(info, seqs[1])) {
          caps.protocol = p;
          break;
        }
      }
      break;
  }
  chafa_term_info_unref(info);
  return caps;
}

const char* protocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::Sixel: return "sixel";
    case Protocol::Kitty: return "kitty";
    case Protocol::Iterm: return "iterm";
    case Protocol::Symbols: break;
  }
  return "symbols";
}

// Shows two screens only when each gets at least 80x25 cells, trying side by side before stacked.
// A terminal of 161x26 gives a status line and two 80x25 panes at columns 0 and 81; one of 80x52
// gives two panes of 25 rows at rows 0 and 26. In other cases there is one pane, even for two
// screens.
Layout layoutScreens(int screens, int cols, int lines) {
  constexpr int kTextCols = 80;
  constexpr int kTextRows = 25;
  Layout l;
  l.statusLine = lines > kTextRows;
  // The status line takes a row only when 25 are left for text: 26 lines give 25 rows and a status
  // line, 25 lines give 25 rows without one.
  const int rows = std::max(0, l.statusLine ? lines - 1 : lines);
  cols = std::max(0, cols);
  if (screens >= 2 && cols >= 2 * kTextCols + 1 && rows >= kTextRows) {
    // One column stays free between the panes, and an odd column goes to the right one: 170
    // columns split into 84 and 85.
    const int left = (cols - 1) / 2;
    l.together = true;
    l.panes = {{0, 0, left, rows}, {left + 1, 0, cols - left - 1, rows}};
  } else if (screens >= 2 && rows >= 2 * kTextRows + 1) {
    const int top = (rows - 1) / 2;
    l.together = true;
    l.panes = {{0, 0, cols, top}, {0, top + 1, cols, rows - top - 1}};
  } else {
    l.panes = {{0, 0, cols, rows}};
  }
  return l;
}

// Prefers the reported cell size, then the area divided by the grid, then the default CellSize.
// With an area of 800x480 for 80x24 cells, a reported 10x20 is accepted, while 20x40 would need
// 1600 pixels across and is replaced by the share, again 10x20.
CellSize plausibleCell(CellSize said, int areaWidth, int areaHeight, int cols, int rows) {
  auto fits = [](CellSize c) {
    return c.width > 0 && c.height > 0 && c.width <= kLargestCell.width &&
           c.height <= kLargestCell.height;
  };
  const bool haveArea = areaWidth > 0 && areaHeight > 0 && cols > 0 && rows > 0;
  // Without a usable area there is nothing to check against, so the limits in fits decide alone.
  // The products are 64-bit so that large values cannot overflow.
  if (fits(said) &&
      (!haveArea || (static_cast<int64_t>(said.width) * cols <= areaWidth &&
                     static_cast<int64_t>(said.height) * rows <= areaHeight))) {
    return said;
  }
  if (haveArea) {
    // Rounds down, so the grid never exceeds the area. An area with fewer pixels than cells gives
    // 0, which fits rejects.
    const CellSize share{areaWidth / cols, areaHeight / rows};
    if (fits(share)) return share;
  }
  return {};
}

CellSize cellSizeFromWindow(int fd) {
  // Many terminals leave the pixel fields at 0; plausibleCell then has no area to divide and
  // returns the default.
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return plausibleCell({}, ws.ws_xpixel, ws.ws_ypixel, ws.ws_col, ws.ws_row);
}

// Asks for the cell size, the text area and the device attributes in one write, then collects
// answers until the last one or the timeout. The input must already deliver bytes without waiting
// for a newline, because the replies contain none. A failed write, silence or end of input ends in
// the default CellSize unless enough was read before.
CellSize cellSizeFromQuery(int inFd, int outFd, int timeoutMs, int cols, int rows) {
  static constexpr char kQuery[] = "\x1b[16t\x1b[14t\x1b[c";
  if (::write(outFd, kQuery, sizeof kQuery - 1) != static_cast<ssize_t>(sizeof kQuery - 1))
    return {};
  using Clock = std::chrono::steady_clock;
  // One deadline for the whole exchange: each round waits only for what is left, so replies that
  // trickle in cannot extend it.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string reply;
  CellSize cell;
  int areaWidth = 0;
  int areaHeight = 0;
  // ESC [ kind ; height ; width t: 6 the cell, 4 the text area.
  auto report = [&](const char* prefix, int& height, int& width) {
    const size_t at = reply.find(prefix);
    // The whole reply is searched again after each read, so a value already found is kept.
    if (at == std::string::npos || width > 0) return;
    int h = 0, w = 0;
    char t = 0;
    // The 4 skips the prefix, so Esc [6;20;10t is read as height 20 and width 10. Requiring the
    // final t matters when a read ends in the middle of a report: "20;1" would otherwise pass as a
    // width of 1.
    if (std::sscanf(reply.c_str() + at + 4, "%d;%d%c", &h, &w, &t) == 3 && t == 't' && w > 0 &&
        h > 0 && w <= kLargestArea && h <= kLargestArea) {
      height = h;
      width = w;
    }
  };
  // Bounds what is collected when the input holds something other than the expected answers.
  while (reply.size() < 256) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{inFd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    // A signal interrupted the wait: go round again with the remaining time worked out anew.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[64];
    const ssize_t n = ::read(inFd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
    report("\x1b[6;", cell.height, cell.width);
    report("\x1b[4;", areaHeight, areaWidth);
    // ESC [ ? ... c: the device attributes, always the last answer.
    const size_t da = reply.find("\x1b[?");
    // Terminals that do not know the size queries usually still answer this one, which ends the
    // wait without using up the timeout.
    if (da != std::string::npos && reply.find('c', da) != std::string::npos) break;
  }
  return plausibleCell(cell, areaWidth, areaHeight, cols, rows);
}

// Makes the picture 4:3 whatever the frame's own proportions, so h is only checked for being
// positive. The width is the largest whole multiple of w that fits, both directly and through the
// height it leads to. In 800x480, a 320x200 frame allows 800 / 320 = 2 and 640 / 320 = 2, giving
// 640x480 at scale 2.
PictureSize pixelPictureSize(int w, int h, int areaW, int areaH) {
  PictureSize s;
  if (w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0) return s;
  const int scale = std::min(areaW / w, static_cast<int>(static_cast<int64_t>(areaH) * 4 / 3 / w));
  if (scale >= 1) {
    s.scale = scale;
    s.width = w * scale;
    s.height = s.width * 3 / 4;
    return s;
  }
  // The area cannot hold the frame even once at full width; scale keeps its default and the size
  // is no whole multiple.
  const Placement monitor = monitorArea(areaW, areaH);
  s.width = monitor.w;
  s.height = monitor.h;
  return s;
}

// Returns canvasW x canvasH RGBA pixels with the frame scaled to width x height in the top left
// corner and opaque black elsewhere. A frame with too few pixels for its stated size gives the
// black canvas alone.
std::vector<uint8_t> resizeFrame(const Frame& frame, int width, int height, int canvasW,
                                 int canvasH) {
  canvasW = std::max(canvasW, 0);
  canvasH = std::max(canvasH, 0);
  std::vector<uint8_t> out(static_cast<size_t>(canvasW) * canvasH * 4, 0);
  // Sets every alpha byte to opaque here, so the loops below write only red, green and blue.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  const int fw = frame.width;
  const int fh = frame.height;
  if (fw <= 0 || fh <= 0 || frame.pixels.size() < static_cast<size_t>(fw) * fh) return out;
  // A picture larger than the canvas is scaled down to it, not cut off; this also keeps the writes
  // below inside out.
  width = std::min(width, canvasW);
  height = std::min(height, canvasH);
  if (fw <= width && fh <= height) {
    // Enlarged (the usual case: a screen at a whole multiple of its width): each output
    // pixel is one source pixel, so a row's source columns are worked out once and a row
    // that repeats the one above is copied whole.
    std::vector<int> column(static_cast<size_t>(width));
    // Doubling 320 columns to 640 maps x = 0 and 1 to column 0, and 2 and 3 to column 1. The
    // product is taken in 64 bits before dividing.
    for (int x = 0; x < width; ++x) column[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * fw / width);
    const size_t rowBytes = static_cast<size_t>(canvasW) * 4;
    int last = -1;
    for (int y = 0; y < height; ++y) {
      const int y0 = static_cast<int>(static_cast<int64_t>(y) * fh / height);
      uint8_t* o = &out[static_cast<size_t>(y) * rowBytes];
      // last starts at -1, so row 0 is never a copy and there is a row above to copy from. With
      // 200 rows enlarged to 480, output rows 0 to 2 show source row 0, rows 3 and 4 show row 1.
      if (y0 == last) {
        std::copy_n(o - rowBytes, static_cast<size_t>(width) * 4, o);
        continue;
      }
      last = y0;
      const uint32_t* row = &frame.pixels[static_cast<size_t>(y0) * fw];
      for (int x = 0; x < width; ++x, o += 4) {
        const uint32_t rgb = row[column[static_cast<size_t>(x)]];
        // Source pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; chafa
        // takes them as bytes in the order R, G, B, A.
        o[0] = static_cast<uint8_t>(rgb >> 16);
        o[1] = static_cast<uint8_t>(rgb >> 8);
        o[2] = static_cast<uint8_t>(rgb);
      }
    }
    return out;
  }
  // At least one direction shrinks here. Each output pixel averages the source pixels it covers,
  // so thin lines fade where picking single pixels would drop them.
  for (int y = 0; y < height; ++y) {
    // Source rows [y0, y1): one when enlarging, all those covered when shrinking.
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * fh / height);
    // With 400 rows shrunk to 300, y = 1 covers source row 1 alone and y = 2 covers rows 2 and 3.
    // The max keeps at least one row in the range when the division gives none.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * fh / height));
    const bool shrinkY = fh > height;
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * fw / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * fw / width));
      const bool shrinkX = fw > width;
      uint32_t rgb = 0;
      if (!shrinkX && !shrinkY) {
        rgb = frame.pixels[static_cast<size_t>(y0) * fw + x0];
      } else {
        uint32_t r = 0, g = 0, b = 0, n = 0;
        // A direction that does not shrink contributes a single row or column, so n is at least 1
        // for the division below.
        for (int sy = y0; sy < (shrinkY ? y1 : y0 + 1); ++sy) {
          for (int sx = x0; sx < (shrinkX ? x1 : x0 + 1); ++sx) {
            const uint32_t p = frame.pixels[static_cast<size_t>(sy) * fw + sx];
            r += p >> 16 & 255;
            g += p >> 8 & 255;
            b += p & 255;
            ++n;
          }
        }
        rgb = (r / n) << 16 | (g / n) << 8 | (b / n);
      }
      uint8_t* o = &out[(static_cast<size_t>(y) * canvasW + x) * 4];
      o[0] = static_cast<uint8_t>(rgb >> 16);
      o[1] = static_cast<uint8_t>(rgb >> 8);
      o[2] = static_cast<uint8_t>(rgb);
    }
  }
  return out;
}

// Keeps the chafa types out of the header. The null tests let it be destroyed before both pointers
// are set.
struct PictureWriter::Chafa {
  ChafaTermInfo* info = nullptr;      // the terminal's sequences
  ChafaSymbolMap* symbols = nullptr;  // the characters the mosaics are made of
  ~Chafa() {
    if (symbols) chafa_symbol_map_unref(symbols);
    if (info) chafa_term_info_unref(info);
  }
};

PictureWriter::PictureWriter(PictureCaps caps, const std::vector<std::string>& environment)
    : caps_(caps), chafa_(std::make_unique<Chafa>()) {
  // The constructor detects the terminal anew, since pictureCaps released its own copy of the
  // description; both should be given the same environment.
  chafa_->info = detectTerminal(environment);
  // A protocol chosen by hand for a terminal chafa does not know it in: chafa's own
  // sequences for it, and only those (its other sequences may not suit this terminal).
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  // Sequences the terminal's description already has are left alone. For Symbols the list is empty
  // and nothing is added.
  for (ChafaTermSeq s : protocolSequences(caps.protocol)) {
    if (chafa_term_info_have_seq(chafa_->info, s) || !chafa_term_info_have_seq(fallback, s))
      continue;
    chafa_term_info_set_seq(chafa_->info, s, chafa_term_info_get_seq(fallback, s), nullptr);
  }
  chafa_term_info_unref(fallback);
  chafa_->symbols = chafa_symbol_map_new();
  // Block elements and box corners are in every font the terminal is likely to have;
  // wide and ambiguous-width ones would break the rows apart.
  chafa_symbol_map_add_by_tags(
      chafa_->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                   CHAFA_SYMBOL_TAG_SPACE));
  // Must follow the add: it takes characters out of those just selected.
  chafa_symbol_map_remove_by_tags(
      chafa_->symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_BAD));
}

// Defined here because destroying the unique_ptr needs the complete Chafa type.
PictureWriter::~PictureWriter() = default;

// Writes nothing to the terminal: it returns the bytes to send and the cells they will cover,
// which erase can be given later. Mosaics are scaled by chafa to a grid of cells, while the pixel
// protocols get a picture that resizeFrame has already brought to size. An unusable frame or an
// empty pane gives a DrawnPicture without bytes.
DrawnPicture PictureWriter::draw(const Frame& frame, const CellRect& pane, CellSize cell) const {
  DrawnPicture d;
  if (frame.width <= 0 || frame.height <= 0 || pane.cols <= 0 || pane.rows <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
    return d;
  }
  if (cell.width <= 0 || cell.height <= 0) cell = kFallbackCell;
  CanvasConfig c;
  chafa_canvas_config_set_cell_geometry(c.config, cell.width, cell.height);
  if (caps_.protocol == Protocol::Symbols) {
    const Placement box = monitorArea(pane.cols * cell.width, pane.rows * cell.height);
    // Rounds to the nearest whole cell: with cells 10 wide, 644 pixels become 64 columns and 645
    // become 65. The clamp keeps at least one cell and stays within the pane.
    d.at.cols = std::clamp((box.w + cell.width / 2) / cell.width, 1, pane.cols);
    d.at.rows = std::clamp((box.h + cell.height / 2) / cell.height, 1, pane.rows);
    d.size = {d.at.cols * cell.width, d.at.rows * cell.height, 0};
    chafa_canvas_config_set_geometry(c.config, d.at.cols, d.at.rows);
    chafa_canvas_config_set_canvas_mode(c.config, canvasMode(caps_.colours));
    chafa_canvas_config_set_symbol_map(c.config, chafa_->symbols);
  } else {
    d.size = pixelPictureSize(frame.width, frame.height, pane.cols * cell.width, pane.rows * cell.height);
    // Rounds up so that the cells cover the whole picture: 640 pixels in cells 9 wide need 72
    // columns, which are 648 pixels.
    d.at.cols = std::min(pane.cols, (d.size.width + cell.width - 1) / cell.width);
    d.at.rows = std::min(pane.rows, (d.size.height + cell.height - 1) / cell.height);
    chafa_canvas_config_set_geometry(c.config, d.at.cols, d.at.rows);
    // The pixel protocols carry their own colours, so the depth found for characters does not
    // apply.
    chafa_canvas_config_set_canvas_mode(c.config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(
        c.config, caps_.protocol == Protocol::Sixel   ? CHAFA_PIXEL_MODE_SIXELS
                  : caps_.protocol == Protocol::Kitty ? CHAFA_PIXEL_MODE_KITTY
                                                      : CHAFA_PIXEL_MODE_ITERM2);
    // The picture's own colours, not a dithered mix of them.
    chafa_canvas_config_set_dither_mode(c.config, CHAFA_DITHER_MODE_NONE);
  }
  // Centres the picture; an odd cell left over goes to the right or the bottom.
  d.at.col = pane.col + (pane.cols - d.at.cols) / 2;
  d.at.row = pane.row + (pane.rows - d.at.rows) / 2;
  if (caps_.protocol == Protocol::Symbols) {
    // Source and target size are the same, so this only converts the pixels to RGBA.
    const std::vector<uint8_t> rgba =
        resizeFrame(frame, frame.width, frame.height, frame.width, frame.height);
    const std::string rows = print(c, chafa_->info, rgba.data(), frame.width, frame.height);
    // One row of cells a line: each put in its place.
    size_t start = 0;
    // A plain newline would not return to the pane's left edge, so the output is split and each
    // row gets its own cursor move. Should there be fewer rows than expected, start passes the end
    // of the string and the loop stops.
    for (int r = 0; r < d.at.rows && start <= rows.size(); ++r) {
      size_t end = rows.find('\n', start);
      if (end == std::string::npos) end = rows.size();
      d.bytes += moveTo(d.at.row + r, d.at.col);
      d.bytes.append(rows, start, end - start);
      start = end + 1;
    }
    // Resets the colours so that they do not carry over into what is written next.
    d.bytes += "\x1b[0m";
  } else {
    // The picture at its exact size, in cells' worth of canvas so that chafa need not
    // scale it again.
    const int cw = d.at.cols * cell.width;
    const int ch = d.at.rows * cell.height;
    const std::vector<uint8_t> rgba = resizeFrame(frame, d.size.width, d.size.height, cw, ch);
    d.bytes = moveTo(d.at.row, d.at.col) + print(c, chafa_->info, rgba.data(), cw, ch);
  }
  return d;
}

// Naming the top left cell is enough, because the picture covers it. The other protocols need no
// delete command and get an empty string.
std::string PictureWriter::erase(const CellRect& at) const {
  if (caps_.protocol != Protocol::Kitty || at.cols <= 0 || at.rows <= 0) return "";
  // Every image on that cell, its data freed; no reply.
  return "\x1b_Ga=d,d=P,x=" + std::to_string(at.col + 1) + ",y=" + std::to_string(at.row + 1) +
         ",q=2\x1b\\";
}

// Deletes all images on the screen without needing to know where they were drawn.
std::string PictureWriter::eraseAll() const {
  return caps_.protocol == Protocol::Kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "";
}

}  // namespace lumi::host::term
