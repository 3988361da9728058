// libvips for lumiscope: started once, its untrusted loaders blocked, and what it reports
// turned into messages of ours. libvips reports through two channels shared by the whole
// process: one error buffer for every thread, and GLib's log, to which it warns from its
// own worker threads (raw "VIPS-WARNING" lines on the terminal by default). Neither tells
// whose picture a message is about, so every piece of libvips work runs as an ImageStep:
// one step at a time across the process, which owns the buffer and the warnings while it
// runs. Steps do not nest.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "host/display.h"

typedef struct _VipsImage VipsImage;

namespace lumi::lumiscope {

// Starts libvips once for the process, with its untrusted loaders blocked and its
// warnings routed into lines of ours that begin with `argv0`; false (with a message)
// when it cannot start.
bool startImageLibrary(const char* argv0, std::string& error);

// Opens libvips' HEIF module, the one module lumiscope reads pictures with (it is not
// loaded at the start, see image_library.cpp), and blocks its untrusted operations as
// the others'. True when it was opened now: a file no loader took may be tried again.
// Call it inside an ImageStep.
bool openHeifModule();

class ImageStep {
 public:
  // `file`: the file the step reads, which its warnings name (empty for none). Waits
  // for the step before it to end.
  explicit ImageStep(std::string file = {});
  // Reports the step's warnings, unless it failed: one line naming the file, once a file
  // for the process, whichever steps read it.
  ~ImageStep();
  ImageStep(const ImageStep&) = delete;
  ImageStep& operator=(const ImageStep&) = delete;

 private:
  std::unique_lock<std::mutex> hold_;
};

// Why a libvips call of the running step failed: libvips' last message for it, or
// `otherwise` when it left none. The step is failed from then on.
std::string imageFailure(const char* otherwise);

// Owns a reference to a libvips image.
struct ImageRef {
  VipsImage* image = nullptr;
  ImageRef() = default;
  ImageRef(const ImageRef&) = delete;
  ImageRef& operator=(const ImageRef&) = delete;
  ~ImageRef();
};

// A frame as an 8-bit sRGB image of its own pixels; nullptr (with imageFailure's
// reason) when it cannot be made. Inside a step.
VipsImage* imageOfFrame(const host::Frame& frame, std::string& error);
// The image's pixels as a frame (it holds three 8-bit bands); nothing (with the reason)
// when they cannot be computed. Inside a step.
std::optional<host::Frame> frameOfImage(VipsImage* image, std::string& error);

}  // namespace lumi::lumiscope
