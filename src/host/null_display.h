// The "none" front end: the run happens, nothing is shown and no key ever arrives.
#pragma once

#include "host/display.h"

namespace lumi::host {

class NullDisplay final : public Display {
 public:
  void tick(uint64_t, const FrameSource&) override {}
  bool wantsTicks() const override { return false; }
  void finish(uint64_t, const FrameSource&, int) override {}
};

}  // namespace lumi::host
