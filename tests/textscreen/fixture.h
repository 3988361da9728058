// A machine with the text-screen units started, as both programs have it.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "textscreen/services.h"

namespace lumi::textscreen::testing {

// Builds a simulated machine with its text services and, unless told otherwise, starts them, so
// that tests can read the results from ts or straight from video memory. Members are constructed
// in the order declared: display and out must precede the machine that is given them, and ts comes
// last because it is built on the machine.
struct Started {
  explicit Started(pc::MachineConfig config, bool start = true)
      : machine(std::make_unique<pc::Machine>(config, display, out)), ts(*machine) {
    if (start) StartTextServices(ts);
  }
  static pc::MachineConfig config(const std::string& profile) {
    pc::MachineConfig c;
    c.profile = profile;
    // The final 4 is the weekday counted from Sunday as 0, a Thursday.
    c.start = pc::DateTime{2026, 3, 5, 13, 30, 0, 0, 4};
    c.programHostPath = "/opt/lumi/bin/vpslides";
    return c;
  }
  uint16_t cellAt(int row, int col) {
    // Row 24, column 50 lies at (24 * 80 + 50) * 2 = 3940 bytes into the segment.
    return machine->bus().read16((uint32_t{ts.screen.videoSegment} << 4) + static_cast<uint32_t>((row * 80 + col) * 2));
  }
  std::string textAt(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(cellAt(row, col + i) & 0xFF));
    return s;
  }

  host::NullDisplay display;           // nothing is shown
  std::ostringstream out;              // the program's standard output
  std::unique_ptr<pc::Machine> machine;
  TextServices ts;
};

}  // namespace lumi::textscreen::testing
