// A MacPaint file shown as a script shows it: "F", "M" with a view letter, then for some
// inputs a scroll down and back. The first byte picks the machine and the letter; the
// rest is the file. Covers decodePaint into the picture store and every view.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/rig.h"

namespace {

struct Setup {
  const char* profile;  // machine
  char letter;          // "1" full size, "A".."J" half size
};

constexpr Setup kSetups[8] = {
    {"cga", '1'}, {"herc", '1'}, {"ega", '1'}, {"vga", '1'},
    {"mcga", '1'}, {"vga", 'C'}, {"ega", 'J'}, {"pcjr", '1'},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Setup& setup = kSetups[data[0] & 7];
  lumi::fuzz::put("PIC.MAC", data + 1, size - 1);
  lumi::fuzz::ShowRig& rig = lumi::fuzz::sharedRig(setup.profile);
  rig.markFreeMemory();
  rig.obey("F" + rig.dosName("PIC.MAC"));
  rig.obey(std::string("M") + setup.letter);
  // Scrolling does not depend on the file, and a full scroll redraws hundreds of times:
  // only one input in two takes it.
  if (data[0] & 8) {
    rig.obey("PD");
    rig.obey("PU");
  }
  if (!rig.freeMemoryUntouched()) std::abort();
  return 0;
}
