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

// For front ends that show no text: the last text screens on standard error after exit
// code 2 (a start-up error), where its message would otherwise be lost.
void printStartUpError(const FrameSource& screens, int exitCode);

// The "none" front end: the run happens, nothing is shown and no key ever arrives; a
// start-up error's message still reaches standard error.
class NoneDisplay final : public Display {
 public:
  void tick(uint64_t, const FrameSource&) override {}
  bool wantsTicks() const override { return false; }
  void finish(uint64_t, const FrameSource& screens, int exitCode) override {
    printStartUpError(screens, exitCode);
  }
};

class TextDumpDisplay : public Display {
 public:
  void tick(uint64_t, const FrameSource&) override {}
  bool wantsTicks() const override { return false; }
  void finish(uint64_t, const FrameSource& screens, int exitCode) override {
    printTextScreens(screens, endOfRunStream(exitCode));
  }
};

}  // namespace lumi::host
