// The front-end boundary. The virtual PC hands what its screens show, the speaker's
// state and the end of a run to a Display, and takes live keys from it; nothing else of
// the host is reachable from the PC. Front ends (png snapshots, window, terminal) know
// nothing of adapters or programs: they see frames of pixels, plus the text cells when
// the screen is in a text mode so that a terminal can show real characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cp437.h"

namespace lumi::host {

// Text-mode content of a frame, for front ends that draw characters themselves.
struct TextCells {
  int cols = 80;                          // characters per row
  int rows = 25;                          // rows on the screen
  std::vector<uint8_t> chars;             // cols*rows CP437 character codes
  std::vector<uint8_t> attrs;             // cols*rows attribute bytes
  std::array<uint32_t, 16> palette{};     // 0xRRGGBB of the 16 attribute colours
  bool blinkEnabled = true;               // attribute bit 7 blinks (else bright background)
  bool mono = false;                      // MDA-style attributes (underline, no colours)
  int cursorRow = 0;                      // cursor cell, from 0
  int cursorCol = 0;
  bool cursorVisible = false;             // off when hidden by shape or off-screen
};

// The characters of a text screen: `rows` lines of `cols` characters, each ended by "\n",
// CP437 as UTF-8 with code 0 as a blank.
inline std::string screenText(const TextCells& cells) {
  std::string out;
  const int cols = std::max(cells.cols, 0);
  const int rows = std::max(cells.rows, 0);
  out.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols + 1));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
      const uint8_t code = i < cells.chars.size() ? cells.chars[i] : 0;
      appendUtf8(out, code == 0 ? char32_t{' '} : kCp437[code]);
    }
    out += '\n';
  }
  return out;
}

// One rendered screen at the mode's native resolution.
struct Frame {
  int width = 0;                          // pixels
  int height = 0;                         // pixels
  std::vector<uint32_t> pixels;           // width*height, 0x00RRGGBB, row-major
  std::optional<TextCells> text;          // set in text modes
  std::string mode;                       // short description for titles, e.g. "80x25 text"
};

// What the PC offers a front end: its screens, rendered on demand.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int screenCount() const = 0;
  // "" on a single-screen machine, "mono" or "colour" on a dual-screen one.
  virtual std::string screenName(int screen) const = 0;
  // Changes whenever anything visible on that screen may have changed.
  virtual uint64_t screenGeneration(int screen) const = 0;
  virtual void renderScreen(int screen, Frame& out) const = 0;
};

// A key as a front end delivers it, already in PC terms.
struct HostKey {
  enum class Kind : uint8_t {
    Press,    // a key stroke: scan code and character into the BIOS buffer
    Toggle,   // flip a lock flag bit (Caps, Num, Scroll, Insert) of the flags byte
    Hold,     // set a shift-state flag bit (Shift, Ctrl, Alt)
    Release,  // clear a shift-state flag bit
    Close,    // the user closed the window or hung up the terminal
  };
  Kind kind = Kind::Press;
  uint8_t scan = 0;        // BIOS scan code (Press)
  uint8_t ch = 0;          // character code, 0 for extended keys (Press)
  uint8_t flagMask = 0;    // bits of the flags byte at 0x40:0x17 (Toggle, Hold, Release)
};

class Display {
 public:
  virtual ~Display() = default;
  // Called often as machine time moves; must be cheap when nothing changed.
  virtual void tick(uint64_t machineNs, const FrameSource& screens) = 0;
  // Called once when the program has ended with exitCode.
  virtual void finish(uint64_t machineNs, const FrameSource& screens, int exitCode) = 0;
  // Live input; false when no key is waiting.
  virtual bool pollKey(HostKey& out) { (void)out; return false; }
  // Whether pollKey can ever give a key: a front end that overrides it says so, and the
  // machine stops asking the others at every keyboard poll.
  virtual bool givesKeys() const { return false; }
  // The speaker: hz = 0 means silent.
  virtual void speaker(uint64_t machineNs, uint32_t hz) { (void)machineNs; (void)hz; }
  // True for front ends a person watches (they get the real clock by default).
  virtual bool live() const { return false; }
  // False for front ends whose tick does nothing: the machine then stops calling it.
  virtual bool wantsTicks() const { return true; }
  // The program has done its work once and starts it again from the top (a slide show's
  // script). True when the front end wants no more of it (a recording of one round): the
  // program then ends as it would at a key.
  virtual bool roundDone(uint64_t machineNs, const FrameSource& screens) {
    (void)machineNs;
    (void)screens;
    return false;
  }
};

}  // namespace lumi::host
