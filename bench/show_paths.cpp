// The show's display paths on given GIF files, timed by one harness that builds both for
// Linux and, with emscripten, for the browser: scripts/web.sh bench runs the two on the
// demonstration pictures and sets their rates side by side. Google Benchmark does not
// build for the page, and a ratio is only fair when both sides are timed the same way.
//
// For each path and picture: the player is checked to give the screen of the cards'
// byte-by-byte way, then play() runs in batches of about 20 ms; a line gives the fastest
// batch's time of one play (other work on the host only ever slows a batch):
//   path/NAME WIDTH HEIGHT MICROSECONDS
// Usage: lumi_show_paths PICTURE.GIF...
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/video/driver_card.h"
#include "show_player.h"

namespace {

using namespace lumi;
using namespace lumi::bench;
using Clock = std::chrono::steady_clock;

constexpr int kBatches = 25;
constexpr double kBatchSeconds = 0.02;

// The fastest batch's time of one play in microseconds; 0 when a play fails.
double timePlays(ShowPlayer& player) {
  int plays = 1;
  for (;;) {  // enough plays for a batch of about kBatchSeconds
    const auto start = Clock::now();
    for (int i = 0; i < plays; ++i) {
      if (player.play() != 0) return 0;
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (s >= kBatchSeconds || plays >= (1 << 20)) break;
    plays = s <= 0 ? plays * 16 : std::max(plays + 1, static_cast<int>(plays * kBatchSeconds / s * 1.1));
  }
  std::vector<double> us;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (int i = 0; i < plays; ++i) player.play();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / plays);
  }
  return *std::min_element(us.begin(), us.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PICTURE.GIF...\n", argv[0]);
    return 2;
  }
  // The driver file of the "S" path: its first mode is 640x480 with 256 colours.
  std::string dir = (std::filesystem::temp_directory_path() / "lumiPathsXXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string driverFile = dir + "/video.drv";
  {
    const std::vector<uint8_t> image = pc::buildDriverImage({{640, 480, 256, 6, 0, 8, 1}});
    std::ofstream f(driverFile, std::ios::binary);
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  int status = 0;
  for (int a = 1; a < argc; ++a) {
    const std::string gif = argv[a];
    const std::string name = std::filesystem::path(gif).filename().string();
    // The logical screen's size, from the header.
    unsigned char head[10] = {};
    std::ifstream(gif, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
    const int w = head[6] | head[7] << 8, h = head[8] | head[9] << 8;
    for (const DisplayPath& path : kPaths) {
      if (const std::string why = checkPath(gif, path, driverFile); !why.empty()) {
        std::printf("%s/%s skipped: %s\n", path.name, name.c_str(), why.c_str());
        status = 1;
        continue;
      }
      ShowPlayer player(gif, path, driverFile, true);
      std::printf("%s/%s %d %d %.3f\n", path.name, name.c_str(), w, h, timePlays(player));
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
