// What a test reads back to compare with what a person would see: a PNG file as RGB
// pixels, and the colour sequences in a terminal's bytes.
#pragma once

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace lumi::testing {

// An image read back from a PNG file.
struct RgbImage {
  int width = 0;             // pixels
  int height = 0;            // pixels
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  // Mean colour of a rectangle, per channel.
  std::array<double, 3> mean(int x0, int y0, int x1, int y1) const {
    std::array<double, 3> m{};
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        for (size_t c = 0; c < 3; ++c) m[c] += at(x, y)[c];
        ++n;
      }
    }
    for (double& v : m) v /= std::max(n, 1);
    return m;
  }
};

// Empty (0x0) when the file cannot be read.
inline RgbImage readPng(const std::filesystem::path& path) {
  RgbImage img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_RGB;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) img = {};
  return img;
}

// How many colour parameters (30-38, 40-48, 90-97, 100-107) the SGR sequences in a
// terminal's bytes hold.
inline int colourSequences(const std::string& bytes) {
  int found = 0;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::stringstream params(bytes.substr(at + 2, end - at - 2));
    std::string p;
    while (std::getline(params, p, ';')) {
      const int n = p.empty() ? 0 : std::atoi(p.c_str());
      found += (n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) ||
               (n >= 100 && n <= 107);
    }
  }
  return found;
}

}  // namespace lumi::testing
