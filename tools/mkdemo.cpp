// mkdemo: draws the demonstration pictures of the slide show and writes them into the
// directory given on the command line: GIFs of several sizes and colour counts (plain
// and interlaced, one of several images with local colour tables), an RLE picture and
// a MacPaint picture. Everything is computed here; no picture comes from elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

// One image of a GIF: its place on the logical screen, its pixels (colour indices) and,
// when it has one, its local colour table.
struct Image {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<Rgb> localColours;
  bool interlaced = false;
};

struct Gif {
  uint16_t width = 0, height = 0;
  std::vector<Rgb> colours;  // global colour table; empty for none
  uint8_t background = 0;
  std::vector<Image> images;
};

// Bits of a table of n colours, at least 1 (a table holds 2^(bits) entries).
int tableBits(size_t n) {
  int bits = 1;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

void put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void putTable(Bytes& out, const std::vector<Rgb>& colours, int bits) {
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
}

// LZW compression as GIF wants it: variable code width from minCode + 1 up to 12 bits,
// least significant bit first, a clear code at the start and whenever the table is
// full, the end code last; the codes go out in sub-blocks of up to 255 bytes.
void putLzw(Bytes& out, const std::vector<uint8_t>& pixels, int minCode) {
  const int clear = 1 << minCode;
  const int end = clear + 1;
  Bytes packed;
  uint32_t acc = 0;
  int accBits = 0;
  int width = minCode + 1;
  auto emit = [&](int code) {
    acc |= static_cast<uint32_t>(code) << accBits;
    accBits += width;
    while (accBits >= 8) {
      packed.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      accBits -= 8;
    }
  };
  // Dictionary: child code for (prefix code, next byte); -1 for none.
  std::vector<int> child(4096 * 256, -1);
  int next = end + 1;
  auto reset = [&] {
    std::fill(child.begin(), child.end(), -1);
    next = end + 1;
    width = minCode + 1;
  };
  emit(clear);
  int prefix = -1;
  for (uint8_t p : pixels) {
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    const int found = child[static_cast<size_t>(prefix) * 256 + p];
    if (found >= 0) {
      prefix = found;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      child[static_cast<size_t>(prefix) * 256 + p] = next++;
      // The decoder widens its codes one entry later than the encoder adds them.
      if (next > (1 << width) && width < 12) ++width;
    } else {
      emit(clear);
      reset();
    }
    prefix = p;
  }
  if (prefix >= 0) emit(prefix);
  emit(end);
  if (accBits > 0) packed.push_back(static_cast<uint8_t>(acc & 0xFF));
  out.push_back(static_cast<uint8_t>(minCode));
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<long>(at),
               packed.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
}

// The rows of an interlaced image in the order they are stored: every 8th from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<uint8_t> interlace(const Image& im) {
  std::vector<uint8_t> out;
  out.reserve(im.pixels.size());
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < im.height; y += steps[pass])
      out.insert(out.end(), im.pixels.begin() + static_cast<long>(y) * im.width,
                 im.pixels.begin() + static_cast<long>(y + 1) * im.width);
  return out;
}

Bytes encodeGif(const Gif& g) {
  Bytes out{'G', 'I', 'F', '8', '7', 'a'};
  put16(out, g.width);
  put16(out, g.height);
  const int globalBits = g.colours.empty() ? 0 : tableBits(g.colours.size());
  const uint8_t flags =
      g.colours.empty() ? 0 : static_cast<uint8_t>(0x80 | (globalBits - 1) << 4 | (globalBits - 1));
  out.insert(out.end(), {flags, g.background, 0});
  if (globalBits) putTable(out, g.colours, globalBits);
  for (const Image& im : g.images) {
    out.push_back(',');
    put16(out, im.left);
    put16(out, im.top);
    put16(out, im.width);
    put16(out, im.height);
    const int localBits = im.localColours.empty() ? 0 : tableBits(im.localColours.size());
    uint8_t imFlags = im.interlaced ? 0x40 : 0;
    if (localBits) imFlags = static_cast<uint8_t>(imFlags | 0x80 | (localBits - 1));
    out.push_back(imFlags);
    if (localBits) putTable(out, im.localColours, localBits);
    const int bits = localBits ? localBits : globalBits;
    putLzw(out, im.interlaced ? interlace(im) : im.pixels, std::max(2, bits));
  }
  out.push_back(';');
  return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

uint8_t clampByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// The 16 colours of the EGA's default palette.
std::vector<Rgb> egaColours() {
  return {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
          {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
          {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
          {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
}

// 320x200, 256 colours: a plasma of sines over a smooth rainbow palette.
Gif plasma() {
  Gif g{320, 200, {}, 0, {}};
  for (int i = 0; i < 256; ++i) {
    const double a = i * 2 * std::numbers::pi / 256;
    g.colours.push_back({clampByte(128 + 127 * std::sin(a)), clampByte(128 + 127 * std::sin(a + 2.1)),
                         clampByte(128 + 127 * std::sin(a + 4.2))});
  }
  Image im{0, 0, 320, 200, {}, {}, false};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const double v = std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) +
                       std::sin(std::hypot(x - 160, y - 100) / 9.0);
      im.pixels.push_back(static_cast<uint8_t>(static_cast<int>((v + 4) * 32) & 0xFF));
    }
  g.images.push_back(std::move(im));
  return g;
}

// 640x480, 16 colours, interlaced: concentric rings, a chequered floor and bars.
Gif shapes() {
  Gif g{640, 480, egaColours(), 0, {}};
  Image im{0, 0, 640, 480, {}, {}, true};
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t c;
      if (y >= 360)
        c = ((x / 40 + (y - 360) / 30) % 2) ? 15 : 8;
      else if (x < 48)
        c = static_cast<uint8_t>(y / 24 % 16);
      else {
        const int d = static_cast<int>(std::hypot(x - 344, y - 180));
        c = d < 170 ? static_cast<uint8_t>(1 + d / 12 % 14) : 1;
      }
      im.pixels.push_back(c);
    }
  g.images.push_back(std::move(im));
  return g;
}

// 640x350, 16 colours: a night skyline under a moon, over water.
Gif skyline() {
  Gif g{640, 350, egaColours(), 0, {}};
  Image im{0, 0, 640, 350, {}, {}, false};
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t c = y < 120 ? 1 : 0;
      if (std::hypot(x - 520, y - 70) < 40) c = 14;
      const int b = x / 40;
      const int top = 120 + (b * 37 % 7) * 18;
      if (y >= top && y < 280) c = ((x % 40) > 34) ? 0 : (((x / 8 + y / 12) % 5 == 0) ? 14 : 8);
      if (y >= 280) c = ((y + x / 16) % 6 == 0) ? 9 : 1;
      im.pixels.push_back(c);
    }
  g.images.push_back(std::move(im));
  return g;
}

// 640x350, 256 shades from black to white: a ball lit from the upper left over a sky
// that brightens towards the horizon and a darker floor, so that every brightness
// threshold of the black-and-white modes draws a different picture.
Gif sphere() {
  Gif g{640, 350, {}, 0, {}};
  for (int i = 0; i < 256; ++i) {
    g.colours.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i * 15 / 16), static_cast<uint8_t>(i * 13 / 16)});
  }
  Image im{0, 0, 640, 350, {}, {}, false};
  const double cx = 330, cy = 160, radius = 130;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      double v = y < 270 ? 30 + y * 0.8 : 90 - (y - 270) * 0.9 + ((x / 40 + y / 20) % 2) * 40;
      const double dx = (x - cx) / radius, dy = (y - cy) / radius;
      const double d2 = dx * dx + dy * dy;
      if (d2 < 1) {
        // Lambertian light from up, left and in front, with a little ambient.
        const double dz = std::sqrt(1 - d2);
        const double lit = std::max(0.0, -0.5 * dx - 0.6 * dy + 0.62 * dz);
        v = 12 + 243 * lit;
      }
      im.pixels.push_back(clampByte(v));
    }
  g.images.push_back(std::move(im));
  return g;
}

// 800x600, 256 colours, interlaced: a map-like grid too large for the screen, to pan.
Gif largeMap() {
  Gif g{800, 600, {}, 0, {}};
  for (int i = 0; i < 256; ++i)
    g.colours.push_back({clampByte(i < 128 ? 20 + i : 250 - (i - 128)), clampByte(60 + i * 0.7),
                         clampByte(i < 64 ? 200 : 60)});
  Image im{0, 0, 800, 600, {}, {}, true};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double h = std::sin(x / 70.0) * std::cos(y / 55.0) + 0.5 * std::sin((x - y) / 37.0);
      uint8_t c = static_cast<uint8_t>(std::clamp((h + 1.5) * 85, 0.0, 255.0));
      if (x % 100 == 0 || y % 100 == 0) c = 0;
      if ((x / 100 + y / 100) % 2 == 0 && x % 100 < 4 && y % 100 < 4) c = 255;
      im.pixels.push_back(c);
    }
  g.images.push_back(std::move(im));
  return g;
}

// 320x200 screen of four 160x100 images, each with its own 4-colour local table.
Gif tiles() {
  Gif g{320, 200, {{0, 0, 0}, {255, 255, 255}}, 0, {}};
  const std::vector<std::vector<Rgb>> tables = {
      {{0, 0, 0}, {255, 0, 0}, {255, 128, 0}, {255, 255, 0}},
      {{0, 0, 64}, {0, 0, 255}, {0, 160, 255}, {200, 255, 255}},
      {{0, 32, 0}, {0, 128, 0}, {64, 255, 64}, {220, 255, 160}},
      {{40, 0, 40}, {160, 0, 160}, {255, 64, 255}, {255, 200, 255}}};
  for (int t = 0; t < 4; ++t) {
    Image im{static_cast<uint16_t>(t % 2 * 160), static_cast<uint16_t>(t / 2 * 100), 160, 100, {},
             tables[static_cast<size_t>(t)], t % 2 == 1};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) im.pixels.push_back(static_cast<uint8_t>((x / 20 + y / 25 + t) % 4));
    g.images.push_back(std::move(im));
  }
  return g;
}

// 256x192 two-colour RLE picture (type "H"): a ringed planet. Runs alternate dark, lit.
Bytes rlePicture() {
  Bytes out{0x1B, 'G', 'H'};
  std::vector<bool> lit;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      const double dx = x - 128, dy = (y - 96) * 1.2;
      const double r = std::hypot(dx, dy);
      const double ring = std::hypot(dx, dy * 4.0);
      bool on = r < 60 ? ((x + y) % 3 != 0 || r < 45) : (ring > 95 && ring < 110);
      if ((x * 7 + y * 13) % 211 == 0) on = true;  // stars
      lit.push_back(on);
    }
  size_t i = 0;
  while (i < lit.size()) {
    unsigned dark = 0, light = 0;
    while (i < lit.size() && !lit[i] && dark < 223) ++dark, ++i;
    while (i < lit.size() && lit[i] && light < 223) ++light, ++i;
    out.push_back(static_cast<uint8_t>(dark + 32));
    out.push_back(static_cast<uint8_t>(light + 32));
  }
  out.insert(out.end(), {0x1B, 'G', 'N'});
  return out;
}

// 576x720 MacPaint picture: header of version 2 with the solid-black first pattern,
// then 720 rows of 72 bytes, each packed on its own. Ink is 1 in the file.
Bytes paintPicture() {
  Bytes out(512, 0);
  out[3] = 2;
  for (int i = 4; i < 12; ++i) out[static_cast<size_t>(i)] = 0xFF;
  for (int y = 0; y < 720; ++y) {
    Bytes row(72, 0);
    for (int x = 0; x < 576; ++x) {
      const double r = std::hypot(x - 288, y - 300);
      bool ink = false;
      if (r < 200) ink = ((x + y) % 4 == 0) || (r > 190);                    // the moon
      if (std::hypot(x - 220, y - 250) < 40) ink = (x + y) % 2 == 0;        // a crater
      if (y > 560) ink = ((x / 24 + y / 24) % 2 == 0);                       // a chequered floor
      if (x < 4 || x >= 572 || y < 4 || y >= 716) ink = true;               // the frame
      if (ink) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    // PackBits: runs of equal bytes as (1 - n, byte), the rest as (n - 1, bytes).
    size_t at = 0;
    while (at < row.size()) {
      size_t run = 1;
      while (at + run < row.size() && row[at + run] == row[at] && run < 128) ++run;
      if (run >= 2) {
        out.push_back(static_cast<uint8_t>(257 - run));
        out.push_back(row[at]);
        at += run;
      } else {
        size_t lit = 1;
        while (at + lit < row.size() && lit < 128 &&
               !(at + lit + 1 < row.size() && row[at + lit] == row[at + lit + 1]))
          ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(at), row.begin() + static_cast<long>(at + lit));
        at += lit;
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkdemo DIRECTORY\n";
    return 1;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeFile(dir / "PLASMA.GIF", encodeGif(plasma()));
    writeFile(dir / "SHAPES.GIF", encodeGif(shapes()));
    writeFile(dir / "SKYLINE.GIF", encodeGif(skyline()));
    writeFile(dir / "MAP.GIF", encodeGif(largeMap()));
    writeFile(dir / "SPHERE.GIF", encodeGif(sphere()));
    writeFile(dir / "TILES.GIF", encodeGif(tiles()));
    writeFile(dir / "PLANET.RLE", rlePicture());
    writeFile(dir / "MOON.MAC", paintPicture());
  } catch (const std::exception& e) {
    std::cerr << "mkdemo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
