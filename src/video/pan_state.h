// Where the window stands over the picture last shown, how far it may go, and the
// planar virtual screen the picture was drawn into.
#pragma once

#include <cstdint>

namespace lumi::video {

struct PanState {
  int16_t panX = 0;              // window's left edge: screen pixels (planar) or store columns
  int16_t panY = 0;              // window's top edge: virtual-screen rows or store rows
  int16_t panMaxX = 0;           // largest panX
  int16_t panMaxY = 0;           // largest panY
  uint16_t virtualWidth = 0;     // planar virtual screen width in pixels, a multiple of 16
  uint16_t virtualHeight = 0;    // planar virtual screen rows
  uint16_t virtualStride = 0;    // bytes per planar row
  uint16_t crtcPort = 0x3D4;     // CRTC index port from the BIOS data area
};

}  // namespace lumi::video
