// Scaling as the window does: see scale.h.
#include "lumiscope/scale.h"

#include <vips/vips.h>

#include "host/placement.h"

namespace lumi::lumiscope {

// Chains libvips operations that enlarge a screen by whole factors, stretch it to the placement's
// area and set that on black; scaleAsTheWindow wraps the chain for a plain frame. The images are
// computed only when read, so a pixel fault may surface later, in frameOfImage.
bool placeAsTheWindow(VipsImage* screen, int width, int height, ImageRef& out, std::string& error) {
  const host::Placement p = host::placePicture(screen->Xsize, screen->Ysize, width, height);
  ImageRef zoomed, smooth, fitted;
  if (vips_zoom(screen, &zoomed.image, p.scaleX, p.scaleY, nullptr) != 0) {
    error = imageFailure("the image library failed");
    return false;
  }
  VipsImage* at = zoomed.image;
  if (at->Xsize != p.w || at->Ysize != p.h) {
    // The factors are taken from the zoomed size, separately for each axis: 640 pixels going to
    // 800 give 1.25 across, whatever the rows need.
    const double across = static_cast<double>(p.w) / at->Xsize, down = static_cast<double>(p.h) / at->Ysize;
    if (vips_resize(at, &smooth.image, across, "vscale", down, "kernel", VIPS_KERNEL_LINEAR, nullptr) != 0) {
      error = imageFailure("the image library failed");
      return false;
    }
    at = smooth.image;
  }
  // Rounding may leave the smooth step a pixel off the area: its edge is repeated or cut.
  if ((at->Xsize != p.w || at->Ysize != p.h) &&
      vips_embed(at, &fitted.image, 0, 0, p.w, p.h, "extend", VIPS_EXTEND_COPY, nullptr) == 0) {
    at = fitted.image;
  }
  if (vips_embed(at, &out.image, p.x, p.y, width, height, "extend", VIPS_EXTEND_BLACK, nullptr) != 0) {
    error = imageFailure("the image library failed");
    return false;
  }
  return true;
}

std::optional<host::Frame> scaleAsTheWindow(const host::Frame& screen, int width, int height, std::string& error) {
  const ImageStep step;
  ImageRef in, placed;
  in.image = imageOfFrame(screen, error);
  // frameOfImage pulls the pixels through the chain, so it has to run before the images and the
  // step are destroyed.
  if (!in.image || !placeAsTheWindow(in.image, width, height, placed, error)) return std::nullopt;
  return frameOfImage(placed.image, error);
}

}  // namespace lumi::lumiscope
