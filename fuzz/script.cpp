// The script interpreter fed a whole script: the input is the script file, run from its
// first line, round and round, until Esc comes half a second of machine time after the
// start (and two seconds more end a run that does not stop for it). The working
// directory holds a small picture the script can name (PIC.GIF), and the script itself.
// The slide show is kept for the process, as the picture targets keep theirs: each input
// gets its own keys, and the script and picture are closed after it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/rig.h"
#include "pc/keyboard/keyscript.h"
#include "slides/script.h"
#include "slides/text_file.h"
#include "textscreen/keyboard.h"

namespace {

lumi::fuzz::ShowRig& scriptRig() {
  static std::unique_ptr<lumi::fuzz::ShowRig> rig;
  if (!rig || rig->ended) rig = std::make_unique<lumi::fuzz::ShowRig>("vga", "", 2);
  return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::putSmallGif();
  lumi::fuzz::put("VUPIXS.SCR", data, size);
  static const std::vector<lumi::pc::KeyStep> keys = lumi::pc::parseKeyScript("wait:500 Esc");
  lumi::fuzz::ShowRig& rig = scriptRig();
  rig.machine->feedKeys(keys);
  rig.run([&rig](lumi::slides::SlideShow& s) {
    lumi::textscreen::FlushKeys(s.ts);
    s.show.scriptFileName = rig.dosName("VUPIXS.SCR");
    if (lumi::slides::TextOpen(s.pc, s.show.scriptFile, s.show.scriptFileName) != lumi::pc::DosError::None) return;
    lumi::slides::RunScript(s);
    lumi::slides::TextClose(s.pc, s.show.scriptFile);
    lumi::slides::ClosePicture(s);
  });
  return 0;
}
