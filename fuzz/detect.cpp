// File kind detection on any bytes: the F command opens the file and decides whether it
// is a GIF, RLE or MacPaint picture or none of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::put("PIC.DAT", data, size);
  lumi::fuzz::ShowRig& rig = lumi::fuzz::sharedRig("vga");
  rig.obey("F" + rig.dosName("PIC.DAT"));
  if (rig.show->show.imageKind > lumi::decode::ImageKind::MacPaint) std::abort();
  return 0;
}
