// vpsetup with any VUPIX.CFG: the editor loads the file, every field is passed, and the
// record is saved. What it saves must read back to the same bytes: a
// file the editor wrote is one it reads without change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/rig.h"
#include "setup/editor.h"
#include "setup/settings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = lumi::fuzz::put("VUPIX.CFG", data, size);
  // The nine colour fields, then the options; the forced video and buffer size letters
  // are typed, since a letter the file may hold outside their choices is refused.
  const std::string keys =
      "wait:100 Enter Enter Enter Enter Enter Enter Enter Enter Enter"
      " wait:100 \"c\" Enter Enter Enter Enter \"m\" Enter Enter Enter Enter Enter Enter Enter wait:100";
  lumi::pc::MachineConfig c = lumi::fuzz::config("vga", keys, 1);
  c.programHostPath = lumi::fuzz::scratch() + "/vpsetup";
  lumi::host::NullDisplay display;
  std::ostringstream out;
  lumi::pc::Machine machine(c, display, out);
  std::ostringstream diag;
  if (lumi::setup::RunSetup(machine, diag) != 0) return 0;

  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (saved.size() != lumi::setup::kSettingsSize) std::abort();
  lumi::setup::SettingsBytes bytes{};
  std::copy(saved.begin(), saved.end(), bytes.begin());
  const lumi::setup::SettingsBytes again = lumi::setup::encodeSettings(lumi::setup::decodeSettings(bytes));
  if (again != bytes) std::abort();
  return 0;
}
