// `lumiscope render`: pictures as PNG files, each as the adapter shows it, without
// captions, for scripts and batches. Each picture runs on a PC of its own (vpslides on a
// one-picture show, as compare's panels do); the PCs run on N threads. The screen is kept
// at its own size or scaled as the window scales it (scale.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumi::lumiscope {

struct RenderSize {
  enum class Kind : uint8_t {
    Native,     // the screen's own pixels
    FourThree,  // the smallest 4:3 area as wide as the screen and as high
    Exact,      // width x height, the 4:3 area centred in it on black
  };
  Kind kind = Kind::FourThree;
  int width = 0;   // Exact only
  int height = 0;
};

// "native", "4:3" or "WxH" (1 to 8192 each); nothing for anything else.
std::optional<RenderSize> parseRenderSize(const std::string& text);

// The size of the PNG for a screen of width x height.
void renderedSize(const RenderSize& size, int width, int height, int& outWidth, int& outHeight);

// The progress line: "12/100 pictures  8.3 a second  0:11 left".
std::string progressLine(size_t done, size_t total, double seconds);

int runRender(int argc, char** argv);

}  // namespace lumi::lumiscope
