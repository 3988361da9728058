// An RLE file shown as a script shows it ("F", then "M" or "MI" for inverted) on one of
// the machines the format is shown on; the first byte picks machine and inversion, the
// rest is the file. detectKind decides whether it is RLE at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/rig.h"

namespace {

constexpr const char* kProfiles[4] = {"cga", "herc", "vga", "ega"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  lumi::fuzz::put("PIC.RLE", data + 1, size - 1);
  lumi::fuzz::ShowRig& rig = lumi::fuzz::sharedRig(kProfiles[data[0] & 3]);
  rig.markFreeMemory();
  rig.obey("F" + rig.dosName("PIC.RLE"));
  rig.obey((data[0] & 4) ? "MI" : "M1");
  if (!rig.freeMemoryUntouched()) std::abort();
  return 0;
}
