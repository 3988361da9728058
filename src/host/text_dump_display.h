// A plain front end for shells without a live display: when the program ends it prints
// the text screens as they were left, CP437 shown as UTF-8.
#pragma once

#include <iostream>

#include "host/cp437.h"
#include "host/display.h"

namespace lumi::host {

class TextDumpDisplay : public Display {
 public:
  void tick(uint64_t, const FrameSource&) override {}
  bool wantsTicks() const override { return false; }
  void finish(uint64_t, const FrameSource& screens) override {
    for (int s = 0; s < screens.screenCount(); ++s) {
      Frame frame;
      screens.renderScreen(s, frame);
      if (!frame.text) continue;
      const TextCells& t = *frame.text;
      for (int r = 0; r < t.rows; ++r) {
        std::string line;
        for (int c = 0; c < t.cols; ++c) {
          const uint8_t ch = t.chars[static_cast<size_t>(r * t.cols + c)];
          line += ch == 0 ? std::string(" ") : cp437ToUtf8(ch);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << '\n';
      }
    }
  }
};

}  // namespace lumi::host
