// Moving the view over a shown GIF picture in one direction until its edge: planar
// pictures by the display start address, the others by redrawing from the store.
#pragma once

#include <array>
#include <cstdint>

#include "video/writers.h"

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// Widest planar virtual screen in 16-pixel words: its byte count must fit the 8-bit
// column count of the BIOS data area and half of it the CRTC offset register. Wider
// pictures are shown up to this width and pan no further.
inline constexpr uint16_t kMaxVirtualWords = 127;

// Pan steps of a mode, in the units of panX and panY.
struct PanSteps {
  int16_t vertical = 2;    // rows
  int16_t horizontal = 2;  // columns
};

// Bytes of one plane of planar video memory, by the memory the EGA BIOS reports (64 KB
// on a VGA and on an EGA with all its memory, less on a smaller EGA).
uint32_t planeBytes(slides::SlideShow& s);
// Makes planar video memory one virtual screen at least v pixels wide and as tall as a
// plane allows, for a mode that shows `shownRows` rows; fills the pan state's virtual
// size and stride and tells the BIOS data area and the CRTC. The width is capped at
// kMaxVirtualWords words and so that every shown row lies within the plane.
void setupVirtualScreen(slides::SlideShow& s, uint32_t v, uint16_t shownRows);
// Largest pan position, from the rows and columns decoded.
void computePanLimits(slides::SlideShow& s);
// The steps of the current display set-up, halved where doubled, at least 1.
PanSteps panSteps(slides::SlideShow& s);
// The P command: direction is a cursor key code (24 down, 4 right, 5 up, 19 left).
void pan(slides::SlideShow& s, uint8_t direction);
// Shows the window at the pan position; height and width as RowOutput holds them.
void redrawWindow(slides::SlideShow& s, WriterKind kind, uint16_t height, uint16_t width);
// Planar kinds: start address and pixel panning, timed to the vertical retrace.
void hardwarePan(slides::SlideShow& s);

}  // namespace lumi::video
