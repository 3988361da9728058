// A slide show on a fresh virtual PC, set up as the program's start-up leaves it (text
// services, adapter class, read block, picture store, allowed letters) and driven by the
// script interpreter's own commands, so a test can show a picture and then look at the
// rendered screen, video memory, the picture store and the pan state. Pictures are made
// during the run by netpbm's encoder from small recipes; giflib's gif2rgb decodes them
// back as the oracle.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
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

namespace lumi::video::testing {

using Rgb = uint32_t;  // 0xRRGGBB
using Recipe = std::function<Rgb(int x, int y)>;

// A scratch directory removed with the object.
struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/lumiShowXXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path;  // host path
};

// Writes a w x h picture from a recipe as a PPM and encodes it with pamtogif (extra
// options such as "-interlace" go to the encoder). Returns the GIF's host path.
inline std::string makeGif(const std::string& dir, const std::string& name, int w, int h,
                           const Recipe& recipe, const std::string& options = "") {
  const std::string ppm = dir + "/" + name + ".ppm";
  const std::string gif = dir + "/" + name + ".gif";
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb c = recipe(x, y);
        const char px[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
        f.write(px, 3);
      }
    }
  }
  const std::string cmd = "pamtogif " + options + " " + ppm + " > " + gif + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return gif;
}

// A colour map file for pamtogif's -mapfile: the colours in this order, so that pictures
// made from the same colours get the same colour table.
inline std::string makeMap(const std::string& dir, const std::vector<Rgb>& colours) {
  const std::string path = dir + "/map.ppm";
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << colours.size() << " 1\n255\n";
  for (const Rgb c : colours) {
    const char px[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    f.write(px, 3);
  }
  return path;
}

// The logical screen as giflib's gif2rgb paints it, row by row, 0xRRGGBB.
inline std::vector<Rgb> giflibPixels(const std::string& gif, const std::string& dir) {
  const std::string out = dir + "/oracle.rgb";
  const std::string cmd = "gif2rgb -1 -o " + out + " " + gif + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out, std::ios::binary);
  std::vector<Rgb> px;
  uint8_t c[3];
  while (f.read(reinterpret_cast<char*>(c), 3)) px.push_back(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
  return px;
}

// A colour at the precision of a 6-bit DAC, rendered back as the PC renders DAC values.
inline Rgb dac6(Rgb c) {
  auto comp = [](uint32_t v) { const uint32_t d = v >> 2; return (d << 2) | (d >> 4); };
  return comp(c >> 16 & 0xFF) << 16 | comp(c >> 8 & 0xFF) << 8 | comp(c & 0xFF);
}

// 256 distinct colours (by their red), dark and bright ones mixed.
inline Rgb distinctColour(int i) {
  const auto v = static_cast<uint32_t>(i & 0xFF);
  return v << 16 | ((v * 5) & 0xFF) << 8 | ((v * 11) & 0xFF);
}

struct ShowRig {
  // memoryKb bounds the heap, so the picture store; options go to the show state;
  // `tweak` changes the machine's set-up (host options, DOS command line) before it starts.
  explicit ShowRig(const std::string& profile = "vga", uint32_t memoryKb = 600,
                   const std::function<void(pc::MachineConfig&)>& tweak = {}) {
    pc::MachineConfig c;
    c.profile = profile;
    c.clock = pc::ClockKind::Virtual;
    c.start = pc::DateTime{2026, 3, 4, 13, 30, 0, 0, 3};
    c.timeLimitSec = 0xFFFFFFFF;  // the idle millisecond per decoded row must never end a run
    c.memoryKb = memoryKb;
    if (tweak) tweak(c);
    machine = std::make_unique<pc::Machine>(c, display, out);
    show = std::make_unique<slides::SlideShow>(*machine);
    slides::SlideShow& s = *show;
    textscreen::StartTextServices(s.ts);
    slides::ClassifyAdapter(s);
    if (s.show.output.adapterClass == video::AdapterClass::Vga) s.show.output.mode480 = 18;
    EXPECT_TRUE(decode::layoutReadBlock(s.pc, s.decode.mem, decode::kMediumCapacity));
    const uint32_t rows = std::min<uint32_t>(machine->heap().maxAvail() / 640, 1000);
    s.decode.mem.pictureBuffer = machine->heap().allocate(rows * 640).value_or(pc::FarPtr{});
    s.decode.mem.pictureRows = static_cast<uint16_t>(rows);
    allow();
  }
  ShowRig(const ShowRig&) = delete;
  ShowRig& operator=(const ShowRig&) = delete;

  // Rebuilds the allowed letters after a test changed the options.
  void allow() { slides::BuildAllowedModes(*show); }
  // A script line, as the interpreter obeys it.
  void obey(const std::string& line) { slides::ObeyLine(*show, line); }
  void openGif(const std::string& hostPath) { obey("F" + machine->dos().dosPath(hostPath)); }
  void showGif(const std::string& hostPath, char letter) {
    openGif(hostPath);
    obey(std::string("M") + letter);
  }

  // The screen that shows pictures: the colour one on a dual-screen machine.
  host::Frame frame() {
    int screen = 0;
    for (int i = 0; i < machine->screenCount(); ++i) {
      if (machine->screenName(i) == "colour") screen = i;
    }
    host::Frame f;
    machine->renderScreen(screen, f);
    return f;
  }
  static std::set<Rgb> colours(const host::Frame& f) { return {f.pixels.begin(), f.pixels.end()}; }

  slides::SlideShow& s() { return *show; }
  pc::Bus& bus() { return machine->bus(); }
  decode::RowOutput rowOutput() { return decode::loadRowOutput(bus(), show->decode.mem); }
  decode::ReadHeader header() { return decode::loadHeader(bus(), show->decode.mem); }
  // Byte i of store row r.
  uint8_t store(uint32_t r, uint32_t i) {
    return bus().read8(show->decode.mem.pictureBuffer.linear() + r * show->decode.store.rowPitch + i);
  }
  // The 4-bit colour of planar pixel (x, y) at a row stride, read plane by plane.
  uint8_t planarPixel(uint32_t x, uint32_t y, uint32_t stride) {
    uint8_t v = 0;
    for (uint8_t plane = 0; plane < 4; ++plane) {
      bus().out8(0x3CE, 4);
      bus().out8(0x3CF, plane);
      const uint8_t b = bus().read8(0xA0000 + y * stride + x / 8);
      v = static_cast<uint8_t>(v | (((b >> (7 - x % 8)) & 1) << plane));
    }
    return v;
  }

  host::NullDisplay display;                // nothing is shown
  std::ostringstream out;                   // the program's standard output
  std::unique_ptr<pc::Machine> machine;     // the PC
  std::unique_ptr<slides::SlideShow> show;  // the program's state
  ScratchDir dir;                           // picture files
};

}  // namespace lumi::video::testing
