// A slide show on a fresh virtual PC for the one-bit pictures (RLE and MacPaint), and
// for GIFs once the allowed mode letters are built: set up as the start-up leaves it
// (text services, adapter class, read block, picture store) and driven by the script's
// own F, M and P lines, so a test looks at the rendered screen, video memory, the
// picture store and the tone log. Bitmaps go through netpbm (PBM files, raw form) both
// to make pictures and to decode them back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decode/read_block.h"
#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "slides/main.h"
#include "slides/script.h"
#include "slides/show.h"
#include "textscreen/services.h"

namespace lumi::decode::testing {

using Bytes = std::vector<uint8_t>;

// A one-bit picture, true for black (ink), as PBM counts it.
struct Bitmap {
  int width = 0;            // pixels
  int height = 0;           // pixels
  std::vector<bool> black;  // width * height, row-major

  bool at(int x, int y) const { return black[static_cast<size_t>(y * width + x)]; }
  long blackCount() const { return static_cast<long>(std::count(black.begin(), black.end(), true)); }
};

inline Bitmap makeBitmap(int w, int h, const std::function<bool(int, int)>& isBlack) {
  Bitmap b{w, h, std::vector<bool>(static_cast<size_t>(w * h))};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.black[static_cast<size_t>(y * w + x)] = isBlack(x, y);
  }
  return b;
}

// A scrambled value of (x, y, salt) for patterns without long-range order.
inline uint32_t scramble(int x, int y, uint32_t salt = 0) {
  uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ salt;
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  return v ^ (v >> 12);
}

inline Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writePbm(const std::string& path, const Bitmap& b) {
  std::ofstream f(path, std::ios::binary);
  f << "P4\n" << b.width << " " << b.height << "\n";
  const int rowBytes = (b.width + 7) / 8;
  for (int y = 0; y < b.height; ++y) {
    std::vector<char> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < b.width; ++x) {
      if (b.at(x, y)) row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    }
    f.write(row.data(), rowBytes);
  }
}

// A raw PBM ("P4") as netpbm's decoders write it.
inline Bitmap readPbm(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  Bitmap b;
  f >> magic >> b.width >> b.height;
  f.get();  // the one whitespace byte before the raster
  EXPECT_EQ(magic, "P4") << path;
  const int rowBytes = (b.width + 7) / 8;
  b.black.resize(static_cast<size_t>(b.width * b.height));
  std::vector<char> row(static_cast<size_t>(rowBytes));
  for (int y = 0; y < b.height && f.read(row.data(), rowBytes); ++y) {
    for (int x = 0; x < b.width; ++x) {
      b.black[static_cast<size_t>(y * b.width + x)] = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
    }
  }
  return b;
}

// Runs a netpbm command line; stderr is dropped.
inline void runTool(const std::string& cmd) {
  const std::string line = cmd + " 2>/dev/null";
  ASSERT_EQ(std::system(line.c_str()), 0) << cmd;
}

struct PictureRig {
  // storeRows 0: every 640-byte row the heap gives, as the start-up takes them.
  explicit PictureRig(const std::string& profile, uint16_t storeRows = 0) {
    pc::MachineConfig c;
    c.profile = profile;
    c.clock = pc::ClockKind::Virtual;
    c.start = pc::DateTime{2026, 3, 4, 13, 30, 0, 0, 3};
    c.timeLimitSec = 0xFFFFFFFF;
    c.memoryKb = 600;
    machine = std::make_unique<pc::Machine>(c, display, out);
    show = std::make_unique<slides::SlideShow>(*machine);
    slides::SlideShow& s = *show;
    textscreen::StartTextServices(s.ts);
    slides::ClassifyAdapter(s);
    EXPECT_TRUE(layoutReadBlock(s.pc, s.decode.mem, kMediumCapacity));
    const uint32_t rows = storeRows != 0 ? storeRows : machine->heap().maxAvail() / 640;
    s.decode.mem.pictureBuffer = machine->heap().allocate(rows * 640).value_or(pc::FarPtr{});
    s.decode.mem.pictureRows = static_cast<uint16_t>(rows);
    char tmpl[] = "/tmp/lumiPaintXXXXXX";
    EXPECT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  ~PictureRig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  PictureRig(const PictureRig&) = delete;
  PictureRig& operator=(const PictureRig&) = delete;

  slides::SlideShow& s() { return *show; }
  pc::Bus& bus() { return machine->bus(); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // A script line, as the interpreter obeys it.
  void obey(const std::string& line) { slides::ObeyLine(*show, line); }
  // F with a host file.
  void open(const std::string& hostPath) { obey("F" + machine->dos().dosPath(hostPath)); }
  // Writes the bytes as a picture file and opens it.
  void openBytes(const Bytes& bytes) {
    const std::string p = path("pic" + std::to_string(files++));
    writeFile(p, bytes);
    open(p);
  }

  // The rendered picture screen.
  host::Frame frame() {
    host::Frame f;
    machine->renderScreen(0, f);
    return f;
  }
  static uint32_t pixel(const host::Frame& f, int x, int y) {
    return f.pixels[static_cast<size_t>(y * f.width + x)];
  }
  // Byte i of the picture store.
  uint8_t store(uint32_t i) { return bus().read8(show->decode.mem.pictureBuffer.linear() + i); }
  // Tones of the given frequency in the speaker's log.
  int tones(uint32_t hz) {
    int n = 0;
    for (const pc::Tone& t : machine->speaker().log()) n += t.hz == hz ? 1 : 0;
    return n;
  }

  host::NullDisplay display;                // nothing is shown
  std::ostringstream out;                   // the program's standard output
  std::unique_ptr<pc::Machine> machine;     // the PC
  std::unique_ptr<slides::SlideShow> show;  // the program's state
  std::string dir;                          // scratch directory
  int files = 0;                            // picture files written
};

// How `b` must look on a two-colour screen: picture pixel (x, y) covers `scale`
// screen pixels from (left + scale * x, top + y); every screen pixel off the picture
// inside [0, width) x [0, rows) must be black. Returns the first difference, or "".
inline std::string compareScreen(const host::Frame& f, const Bitmap& b, int left, int rows, int scale,
                                 bool inverted = false, int firstRow = 0) {
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const int px = x - left;
      const int py = y + firstRow;
      bool white = false;
      if (px >= 0 && px < b.width * scale && py < b.height) white = !b.at(px / scale, py) != inverted;
      const bool shown = PictureRig::pixel(f, x, y) != 0;
      if (shown != white) {
        std::ostringstream m;
        m << "screen (" << x << "," << y << ") is " << (shown ? "white" : "black");
        return m.str();
      }
    }
  }
  return "";
}

}  // namespace lumi::decode::testing
