// The script interpreter fed a whole script: the input is the script file, run from its
// first line, round and round, until Esc comes half a second of machine time after the
// start. The working directory holds a small picture the script can name (PIC.GIF),
// and the script itself.
#include <cstddef>
#include <cstdint>

#include "fuzz/rig.h"
#include "slides/script.h"
#include "slides/text_file.h"
#include "textscreen/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::putSmallGif();
  lumi::fuzz::put("VUPIXS.SCR", data, size);
  lumi::fuzz::ShowRig rig("vga", "wait:500 Esc", 2);
  rig.run([&rig](lumi::slides::SlideShow& s) {
    s.show.scriptFileName = rig.dosName("VUPIXS.SCR");
    if (lumi::slides::TextOpen(s.pc, s.show.scriptFile, s.show.scriptFileName) != lumi::pc::DosError::None) return;
    lumi::textscreen::FlushKeys(s.ts);
    lumi::slides::RunScript(s);
  });
  return 0;
}
