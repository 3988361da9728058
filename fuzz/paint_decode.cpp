// The MacPaint decoder alone: one PC kept for the process, and every input decoded into
// the white-filled picture store without the views that the paint target adds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "decode/paint.h"
#include "fuzz/rig.h"
#include "slides/script.h"

namespace {

std::unique_ptr<lumi::fuzz::ShowRig> rig;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!rig || rig->ended) rig = std::make_unique<lumi::fuzz::ShowRig>("vga");
  lumi::fuzz::put("IN.MAC", data, size);
  rig->markFreeMemory();
  rig->obey("F" + rig->dosName("IN.MAC"));
  if (rig->show->show.imageKind == 3) {
    rig->run([](lumi::slides::SlideShow& s) {
      const uint32_t bytes = std::min<uint32_t>(uint32_t{s.show.pictureRows} * 640, lumi::decode::kPaintBytes);
      std::memset(s.pc.bus().ram(s.show.pictureBuffer.linear()), 0xFF, bytes);
      lumi::decode::decodePaint(s);
      lumi::slides::ClosePicture(s);
    });
  }
  if (!rig->freeMemoryUntouched()) std::abort();
  return 0;
}
