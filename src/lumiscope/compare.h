// `lumiscope compare`: one PNG sheet with a picture as each adapter shows it. Each panel
// is a virtual PC of its own running vpslides on the picture, the screen taken as the png
// display takes it, scaled to one height with the 4:3 shape of the monitor and captioned
// with the machine and mode in that PC's console font. The PCs run side by side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/settle.h"

namespace lumi::lumiscope {

struct PanelSpec {
  std::string machine;                // machine profile
  char mode = 0;                      // mode letter; 0: the machine's richest
  std::vector<std::string> dosWords;  // vpslides' options for it (#J on a PCjr)
};

// CGA palettes 1 to 4 and black and white, Hercules, PCjr, EGA 16 colours, 640x480 in 16
// colours, the dithered modes P and Z, and 256 colours.
std::vector<PanelSpec> defaultPanels();
// "cga,ega:7,herc:H": machines with an optional mode letter each.
std::optional<std::vector<PanelSpec>> parsePanels(const std::string& list, std::string& error);

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the panels and their captions go on the sheet.
struct SheetLayout {
  int width = 0;
  int height = 0;
  std::vector<Box> panels;
  std::vector<Box> captions;  // under each panel
};
SheetLayout layoutSheet(size_t count, int panelHeight);

// Copies a panel, already of the box's size, into its box on the sheet.
void placePanel(const host::Frame& panel, host::Frame& sheet, const Box& box);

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
