// Where the programs are, and pictures read back for the lumiscope tests: PNG files through libpng, GIF animations
// through giflib (frames with their place and delay), ImageMagick's output as PPM.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumi::testing {

// Where the built programs and the demonstration show are.
inline const std::filesystem::path kApps = std::filesystem::path(LUMI_BINARY_DIR) / "src" / "app";

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) p.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return p;
}

// Binary PPM (P6, maxval 255), as ImageMagick and netpbm write it.
inline Picture readPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Picture p;
  in >> magic >> p.width >> p.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return {};
  std::vector<unsigned char> rgb(static_cast<size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) p.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return p;
}

struct GifFrame {
  Picture picture;  // the frame's own pixels through its own colour table
  int left = 0;     // its place on the animation's screen
  int top = 0;
  int delayCs = 0;  // how long it stands, 1/100 s
};

struct GifAnimation {
  int width = 0;   // the logical screen
  int height = 0;
  std::vector<GifFrame> frames;
  bool loops = false;  // a NETSCAPE2.0 loop block is there
};

inline GifAnimation readGif(const std::filesystem::path& path) {
  GifAnimation a;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return a;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return a;
  }
  a.width = gif->SWidth;
  a.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& s = gif->SavedImages[i];
    for (int e = 0; e < s.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = s.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0") {
        a.loops = true;
      }
    }
    GifFrame f;
    GraphicsControlBlock gcb{};
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) f.delayCs = gcb.DelayTime;
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    f.left = s.ImageDesc.Left;
    f.top = s.ImageDesc.Top;
    f.picture.width = s.ImageDesc.Width;
    f.picture.height = s.ImageDesc.Height;
    for (int k = 0; k < s.ImageDesc.Width * s.ImageDesc.Height; ++k) {
      const GifColorType c = map && s.RasterBits[k] < map->ColorCount ? map->Colors[s.RasterBits[k]] : GifColorType{0, 0, 0};
      f.picture.pixels.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
    }
    a.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return a;
}

// The mean over the pictures' pixels of |a - b| per channel, in 0..255, after both are
// averaged over blocks of `block` x `block` pixels (dithering averages out; what remains
// is whether the picture is there, in its place, in its tones). With `grey` only the
// brightness counts, each picture's stretched to 0..255: an adapter's black may be grey.
inline double meanBlockError(const Picture& a, const Picture& b, int block, bool grey) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 1e9;
  const int channels = grey ? 1 : 3;
  auto blocks = [&](const Picture& p) {
    std::vector<double> out;
    for (int by = 0; by + block <= p.height; by += block) {
      for (int bx = 0; bx + block <= p.width; bx += block) {
        double sum[3] = {0, 0, 0};
        for (int y = by; y < by + block; ++y) {
          for (int x = bx; x < bx + block; ++x) {
            const uint32_t c = p.at(x, y);
            const double r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, bl = c & 0xFF;
            if (grey) {
              sum[0] += 0.299 * r + 0.587 * g + 0.114 * bl;
            } else {
              sum[0] += r;
              sum[1] += g;
              sum[2] += bl;
            }
          }
        }
        for (int k = 0; k < channels; ++k) out.push_back(sum[k] / (block * block));
      }
    }
    if (grey && !out.empty()) {
      const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
      const double low = *lo, span = std::max(*hi - *lo, 1.0);
      for (double& v : out) v = (v - low) * 255 / span;
    }
    return out;
  };
  const std::vector<double> ba = blocks(a), bb = blocks(b);
  double total = 0;
  for (size_t i = 0; i < ba.size(); ++i) total += std::abs(ba[i] - bb[i]);
  return ba.empty() ? 1e9 : total / static_cast<double>(ba.size());
}

}  // namespace lumi::testing
