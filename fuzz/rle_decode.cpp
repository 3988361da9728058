// The RLE decoder alone: one PC kept for the process, and every input decoded into the
// picture store without the mode set and copy to the screen that the rle target adds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decode/rle.h"
#include "fuzz/rig.h"
#include "slides/script.h"

namespace {

std::unique_ptr<lumi::fuzz::ShowRig> rig;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!rig || rig->ended) rig = std::make_unique<lumi::fuzz::ShowRig>("cga");
  lumi::fuzz::put("IN.RLE", data, size);
  rig->markFreeMemory();
  rig->obey("F" + rig->dosName("IN.RLE"));
  if (rig->show->show.imageKind == 2) {
    rig->run([](lumi::slides::SlideShow& s) {
      lumi::decode::decodeRle(s);
      lumi::decode::setRleGeometry(s.decode.rle);
      lumi::slides::ClosePicture(s);
    });
  }
  if (!rig->freeMemoryUntouched()) std::abort();
  return 0;
}
