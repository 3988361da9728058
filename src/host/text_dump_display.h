// A plain front end for shells without a live display: when the program ends it prints
// the text screens as they were left, CP437 shown as UTF-8. The live front ends print
// the same when they close, so that what the program said last outlives its screen.
#pragma once

#include <iosfwd>

#include "host/display.h"

namespace lumi::host {

// The text screens' rows from the first non-blank one to the last, trailing blanks cut;
// nothing for a screen in a graphics mode or all blank.
void printTextScreens(const FrameSource& screens, std::ostream& out);

// Where the last screen goes: standard output after a clean end, standard error when the
// exit code tells of a failure, so that the reason stays readable beside it.
std::ostream& endOfRunStream(int exitCode);

class TextDumpDisplay : public Display {
 public:
  void tick(uint64_t, const FrameSource&) override {}
  bool wantsTicks() const override { return false; }
  void finish(uint64_t, const FrameSource& screens, int exitCode) override {
    printTextScreens(screens, endOfRunStream(exitCode));
  }
};

}  // namespace lumi::host
