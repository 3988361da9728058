// A GIF file shown the way a script shows it ("F" then "M" with a mode letter, then for
// some inputs a pan down and right), on one of several display set-ups. The first byte
// picks the set-up and the pan; the rest is the file. Covers the header and block loop, the LZW decoder with
// the real writers into video memory and the picture store, the colour set-up, the
// palette hardware and panning.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/rig.h"

namespace {

struct Setup {
  const char* profile;  // machine
  char letter;          // mode letter
};

constexpr Setup kSetups[16] = {
    {"vga", '8'},  {"vga", '9'}, {"vga", 'P'},  {"vga", 'Z'},  {"vga", '1'},  {"vga", 'A'},
    {"vga", '7'},  {"ega", '7'}, {"ega", 'P'},  {"cga", '1'},  {"cga", 'A'},  {"herc", 'A'},
    {"mcga", '8'}, {"mcga", 'A'}, {"pcjr", 'Q'}, {"pcjr", 'R'},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Setup& setup = kSetups[data[0] & 15];
  lumi::fuzz::put("PIC.GIF", data + 1, size - 1);
  lumi::fuzz::ShowRig& rig = lumi::fuzz::sharedRig(setup.profile);
  rig.markFreeMemory();
  rig.obey("F" + rig.dosName("PIC.GIF"));
  rig.obey(std::string("M") + setup.letter);
  // Panning redraws and waits for retraces whatever the file: one input in two.
  if (data[0] & 16) {
    rig.obey("PD");
    rig.obey("PR");
  }
  if (!rig.freeMemoryUntouched()) std::abort();
  return 0;
}
