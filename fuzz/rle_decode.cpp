// The RLE decoder alone: one PC kept for the process, and every input decoded into the
// picture store without the mode set and copy to the screen that the rle target adds.
#include <cstddef>
#include <cstdint>

#include "decode/rle.h"
#include "fuzz/rig.h"
#include "slides/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::sharedRig("cga").decodeAlone("IN.RLE", data, size, 2, [](lumi::slides::SlideShow& s) {
    lumi::decode::decodeRle(s.decoder());
    lumi::decode::setRleGeometry(s.decode.rle);
    lumi::slides::ClosePicture(s);
  });
  return 0;
}
