// `lumiscope compare`: one PNG sheet with a picture as each adapter shows it. Each panel
// is a virtual PC of its own running vpslides on the picture, the screen taken as the png
// display takes it, scaled to one height with the 4:3 shape of the monitor and captioned
// with the machine and mode in that PC's console font. The PCs run side by side. The
// sheet holds the panels in rows of up to four, 16 pixels apart and from its edges, each
// caption in a strip 40 pixels high beneath its panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/settle.h"

namespace lumi::lumiscope {

// A machine as compare and view take it from a list: its profile, mode and DOS words.
struct MachineChoice {
  std::string machine;                // machine profile
  char mode = 0;                      // mode letter; 0: the machine's richest
  std::vector<std::string> dosWords;  // vpslides' options for it (#J on a PCjr)
};

// CGA palettes 1 to 4 and black and white, Hercules, PCjr, EGA 16 colours, 640x480 in 16
// colours, the dithered modes P and Z, and 256 colours.
std::vector<MachineChoice> defaultPanels();
// "cga,ega:7,herc:H": machines with an optional mode letter each.
std::optional<std::vector<MachineChoice>> parsePanels(const std::string& list, std::string& error);

// Keeps the screens as the png display would snapshot them, in memory: compare and render
// take the picture a show settled on from it.
class SnapshotKeeper : public host::Display {
 public:
  void tick(uint64_t machineNs, const host::FrameSource& screens) override {
    if (watch_.observe(machineNs, screens)) take(screens);
  }
  void finish(uint64_t, const host::FrameSource&, int) override {}
  // The last graphics screen taken, the picture.
  const std::optional<host::Frame>& picture() const { return picture_; }

 private:
  void take(const host::FrameSource& screens) {
    for (int s = 0; s < watch_.screens(); ++s) {
      host::Frame f;
      screens.renderScreen(s, f);
      if (!f.text && f.width > 0) picture_ = std::move(f);
    }
    watch_.taken();
  }
  host::SettleWatch watch_;
  std::optional<host::Frame> picture_;
};

int runCompare(int argc, char** argv);

}  // namespace lumi::lumiscope
