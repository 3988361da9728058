// A frame source for the front ends' tests: screens whose content a test sets directly.
#pragma once

#include <string>
#include <vector>

#include "host/display.h"

namespace lumi::host {

// A screen whose content the test sets directly.
struct FakeScreen {
  std::string name;    // "" on a single-screen machine
  uint64_t gen = 1;    // bumped by the test on every change
  Frame frame;         // what renderScreen hands out
};

class FakeSource : public FrameSource {
 public:
  std::vector<FakeScreen> screens;
  mutable int renders = 0;  // renderScreen calls

  int screenCount() const override { return static_cast<int>(screens.size()); }
  std::string screenName(int s) const override { return screens[static_cast<size_t>(s)].name; }
  uint64_t screenGeneration(int s) const override { return screens[static_cast<size_t>(s)].gen; }
  void renderScreen(int s, Frame& out) const override {
    ++renders;
    out = screens[static_cast<size_t>(s)].frame;
  }
};

// A small picture whose pixels all differ, seeded so that two seeds give two pictures.
inline Frame graphicsFrame(uint32_t seed, int w = 5, int h = 3) {
  Frame f;
  f.width = w;
  f.height = h;
  for (int i = 0; i < w * h; ++i) f.pixels.push_back((seed * 0x9E3779B9u + i * 0x010203u) & 0xFFFFFF);
  return f;
}

}  // namespace lumi::host
