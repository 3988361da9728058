// mkicon: draws the desktop icon, a monitor of the 1980s showing a picture in the four
// colours of the CGA's palette 1, and writes it into the directory given on the command
// line as lumiscope-N.png for each of the desktop's usual sizes. Shapes are drawn in
// coordinates from 0 to 1 and sampled 4x4 times a pixel, so every size is drawn afresh
// rather than scaled from another.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

struct Shape {
  std::function<bool(double, double)> inside;
  Rgb colour;
};

std::function<bool(double, double)> roundedBox(double x0, double y0, double x1, double y1, double radius) {
  return [=](double x, double y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

std::function<bool(double, double)> disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// The screen's picture is clipped to the screen.
std::function<bool(double, double)> onScreen(std::function<bool(double, double)> shape) {
  const auto screen = roundedBox(0.15, 0.17, 0.85, 0.67, 0.04);
  return [=](double x, double y) { return screen(x, y) && shape(x, y); };
}

// Painted in order, the last on top.
std::vector<Shape> icon() {
  const Rgb caseColour{0.86, 0.82, 0.74}, edge{0.45, 0.42, 0.38}, black{0, 0, 0};
  const Rgb cyan{0x55 / 255.0, 1, 1}, magenta{1, 0x55 / 255.0, 1}, white{1, 1, 1};
  return {
      {[](double x, double y) { return y >= 0.78 && y <= 0.94 && std::abs(x - 0.5) <= 0.12 + (y - 0.78) * 0.6; },
       edge},
      {roundedBox(0.04, 0.06, 0.96, 0.82, 0.09), edge},
      {roundedBox(0.07, 0.09, 0.93, 0.79, 0.07), caseColour},
      {roundedBox(0.15, 0.17, 0.85, 0.67, 0.04), black},
      {onScreen(disc(0.62, 0.38, 0.12)), magenta},
      {onScreen([](double x, double y) { return y >= 0.48 + std::abs(x - 0.34) * 0.55; }), cyan},
      {onScreen([](double, double y) { return y >= 0.61; }), white},
      {disc(0.82, 0.74, 0.025), Rgb{0.2, 0.75, 0.3}},
  };
}

bool writeIcon(const std::filesystem::path& path, int size, const std::vector<Shape>& shapes) {
  constexpr int kSamples = 4;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size;
          const double y = (py + (sy + 0.5) / kSamples) / size;
          const Shape* top = nullptr;
          for (const Shape& s : shapes) {
            if (s.inside(x, y)) top = &s;
          }
          if (!top) continue;
          r += top->colour.r;
          g += top->colour.g;
          b += top->colour.b;
          covered += 1;
        }
      }
      uint8_t* p = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      if (covered > 0) {
        p[0] = static_cast<uint8_t>(std::lround(255 * r / covered));
        p[1] = static_cast<uint8_t>(std::lround(255 * g / covered));
        p[2] = static_cast<uint8_t>(std::lround(255 * b / covered));
      }
      p[3] = static_cast<uint8_t>(std::lround(255 * covered / (kSamples * kSamples)));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkicon DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::vector<Shape> shapes = icon();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const auto path = dir / ("lumiscope-" + std::to_string(size) + ".png");
    if (!writeIcon(path, size, shapes)) {
      std::cerr << "mkicon: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
