// Host time of the whole M command for a 640x480 GIF with 256 colours: mode "8" (the
// 256-colour writer, the picture cut to 320x200 on screen and kept whole in the store)
// and mode "9" (the 640x480 planar writer through the graphics controller). The picture
// is made with netpbm when the benchmark starts; each iteration obeys the script line
// "M8" or "M9" on the open picture on a virtual VGA, as the show does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "show_player.h"
#include "slides/script.h"

namespace {

using namespace lumi;
using lumi::bench::ShowMachine;

// A 640x480 picture of 256 colours, smooth areas and edges, encoded by pamtogif.
std::string makePicture(const std::string& dir) {
  const std::string ppm = dir + "/bench.ppm";
  const std::string gif = dir + "/bench.gif";
  std::ofstream f(ppm, std::ios::binary);
  f << "P6\n640 480\n255\n";
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int i = ((x / 40) * 16 + (y / 30) + (x * y / 3000)) & 0xFF;
      const char px[3] = {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>((i * 7) & 0xFF)};
      f.write(px, 3);
    }
  }
  f.close();
  if (std::system(("pamtogif " + ppm + " > " + gif + " 2>/dev/null").c_str()) != 0) return {};
  return gif;
}

std::string picturePath() {
  static const std::string path = [] {
    const std::string dir = (std::filesystem::temp_directory_path() / "lumi_show_bench").string();
    std::filesystem::create_directories(dir);
    return makePicture(dir);
  }();
  return path;
}

void showInMode(benchmark::State& state, const std::string& line) {
  const std::string gif = picturePath();
  if (gif.empty()) {
    state.SkipWithError("pamtogif failed");
    return;
  }
  ShowMachine b("vga", gif, {}, true);  // a virtual VGA as the show's start-up leaves it
  for (auto _ : state) {
    slides::ObeyLine(*b.show, line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_ShowGif640x480Mode8(benchmark::State& state) { showInMode(state, "M8"); }
void BM_ShowGif640x480Mode9(benchmark::State& state) { showInMode(state, "M9"); }

BENCHMARK(BM_ShowGif640x480Mode8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ShowGif640x480Mode9)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
