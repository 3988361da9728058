// video/ is the picture output: display-mode selection, mode set and restore, palettes
// and colour mapping, the scan-line writers, panning, the external video driver, and
// the drawing of RLE and MacPaint pictures onto the screen. It builds on the virtual
// PC and the text-screen services, takes the decoders' types and state from decode/,
// and knows nothing of the program that drives it.
#pragma once

#include <bitset>
#include <cstdint>

#include "decode/state.h"
#include "pc/machine/machine.h"
#include "textscreen/services.h"
#include "video/state.h"

namespace lumi::video {

// The adapter class the show draws for: derived from the detected adapters at start-up
// or forced by the settings and the command line.
enum class AdapterClass : uint8_t { None = 0, Hercules = 1, Cga = 2, Ega = 3, Mcga = 4, Vga = 5 };

// What start-up settled that the video output reads: the machine's class, the screens,
// the configured 640x480 mode and the options that steer the modes.
struct OutputOptions {
  AdapterClass adapterClass = AdapterClass::None;
  bool dualScreen = false;         // text on a mono screen, pictures on the second adapter
  uint8_t textScreenKind = 2;      // 1 mono text mode 7, 2 colour text mode 3
  bool soundsOn = false;           // warning and notice sounds may be given
  std::bitset<256> allowedModes;   // mode letters M may use
  int16_t mode480 = -1;            // BIOS mode of the 640x480 16-colour mode, <= 0 none
  bool panBypass = false;          // no hardware horizontal panning on EGA
  int16_t letterScheme = 4;        // older mode-letter numbering 1..3, else none
};

// What a function of the video output works on. It holds references only, so it is
// passed as a const reference or by value and still reaches mutable state.
struct VideoContext {
  pc::Machine& pc;                 // the PC: ports, video memory, BIOS, MS-DOS
  textscreen::TextServices& ts;    // cursor, keyboard queue, status line, sounds
  VideoState& video;               // the video output's own state
  decode::DecodeState& decode;     // the decoded picture: store, GIF values, RLE, MacPaint
  const OutputOptions& opts;       // what start-up settled
};

// Buzz and Chirp, given only while sounds are on.
void warnSound(const VideoContext& s);
void noticeSound(const VideoContext& s);

}  // namespace lumi::video
