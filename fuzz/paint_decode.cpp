// The MacPaint decoder alone: one PC kept for the process, and every input decoded into
// the white-filled picture store without the views that the paint target adds.
#include <cstddef>
#include <cstdint>

#include "decode/paint.h"
#include "fuzz/rig.h"
#include "slides/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::sharedRig("vga").decodeAlone("IN.MAC", data, size, 3, [](lumi::slides::SlideShow& s) {
    lumi::decode::loadPaint(s.decoder());
    lumi::slides::ClosePicture(s);
  });
  return 0;
}
