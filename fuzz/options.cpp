// The start of vpslides with any settings file and any command line: the input up to
// its last NUL byte is VUPIX.CFG in the program directory, the rest the command line
// (split into words at blanks, as DOS hands it over). The program then runs its show of
// a one-line script, or ends on a start-up error. Esc comes every 50 ms of machine time
// from the end of the start-up pause on, so that the first one after the script has
// started ends the show: the time goes to the start-up the input steers, not to
// showing the same picture over and over. The words go through the host's translation
// of Linux paths and long names first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/rig.h"
#include "launch/host_options.h"
#include "pc/machine/dos_command_line.h"
#include "slides/main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::putSmallGif();
  static const std::string script = lumi::fuzz::put("VUPIXS.SCR", "FPIC.GIF\r\nM1\r\n");
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.rfind('\0');
  const std::string settings = nul == std::string::npos ? input : input.substr(0, nul);
  const std::string line = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  lumi::fuzz::put("VUPIX.CFG", settings);

  static const std::string keys = [] {
    std::string k = "wait:2000";
    for (int i = 0; i < 40; ++i) k += " Esc wait:50";
    return k;
  }();
  lumi::pc::MachineConfig c = lumi::fuzz::config("vga", keys, 2);
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = line.find(' ', at);
    const std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!word.empty()) c.args.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::ostringstream hints;
  lumi::pc::prepareDosCommandLine(c, "vpslides", hints, lumi::launch::isHostOptionName);
  lumi::host::NullDisplay display;
  std::ostringstream out;
  lumi::pc::Machine machine(c, display, out);
  std::ostringstream diag;
  lumi::slides::RunSlides(machine, diag);
  return 0;
}
