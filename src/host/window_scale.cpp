// Scaling as the window does, on SDL surfaces: see window_scale.h.
#include "host/window_scale.h"

#include <SDL.h>

#include <memory>

#include "host/placement.h"

namespace lumi::host {

namespace {

// Fits a frame into a black canvas in two stretches: nearest sampling by whole factors, then a
// linear one if the placed size differs. SDL surfaces are laid over the pixel vectors of local
// frames, so each stretch writes straight into a Frame. Unusable input or a failed SDL call
// returns the canvas still black.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// 0x00RRGGBB pixels, as frames hold them.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGB888;

// The surface borrows f.pixels, so the vector must outlive it and not be reallocated meanwhile.
// Rows are packed: 320 pixels make a pitch of 1280 bytes.
Surface surfaceOver(Frame& f) {
  return Surface(SDL_CreateRGBSurfaceWithFormatFrom(f.pixels.data(), f.width, f.height, 32, f.width * 4, kFormat));
}

}  // namespace

Frame scaleAsTheWindow(const Frame& screen, int width, int height) {
  Frame out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() < static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height)) {
    return out;
  }
  const Placement p = placePicture(screen.width, screen.height, width, height);
  if (p.w <= 0 || p.h <= 0) return out;
  // A copy, because surfaceOver needs a mutable frame and screen is const.
  Frame in = screen;
  Frame zoomed;
  zoomed.width = screen.width * p.scaleX;
  zoomed.height = screen.height * p.scaleY;
  zoomed.pixels.resize(static_cast<size_t>(zoomed.width) * static_cast<size_t>(zoomed.height));
  Frame placed;
  placed.width = p.w;
  placed.height = p.h;
  placed.pixels.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
  const Surface from = surfaceOver(in), big = surfaceOver(zoomed), part = surfaceOver(placed);
  if (!from || !big || !part) return out;
  // Whole pixels are exact with nearest sampling; only the last fraction is smoothed.
  if (SDL_SoftStretch(from.get(), nullptr, big.get(), nullptr) != 0) return out;
  const Frame* shown = &zoomed;
  // A 320-wide screen with scaleX 2 is 640 across; if p.w is 700, the linear stretch covers the
  // rest.
  if (zoomed.width != p.w || zoomed.height != p.h) {
    if (SDL_SoftStretchLinear(big.get(), nullptr, part.get(), nullptr) != 0) return out;
    shown = &placed;
  }
  for (int y = 0; y < p.h && p.y + y < out.height; ++y) {
    for (int x = 0; x < p.w && p.x + x < out.width; ++x) {
      // The mask clears the unused top byte, keeping 0x00RRGGBB.
      out.pixels[static_cast<size_t>(p.y + y) * out.width + p.x + x] = shown->pixels[static_cast<size_t>(y) * p.w + x] & 0xFFFFFF;
    }
  }
  return out;
}

}  // namespace lumi::host
