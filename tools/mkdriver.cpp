// mkdriver: writes the video driver file for the virtual PC's driver card, so that the
// shipped driver is built from source rather than kept as a binary.
// Usage: mkdriver OUTPUT
#include <fstream>
#include <iostream>
#include <vector>

#include "pc/video/driver_card.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkdriver OUTPUT\n";
    return 2;
  }
  using lumi::pc::DriverModeInfo;
  constexpr uint8_t kDac = lumi::pc::kDriverFlagDac;
  constexpr uint8_t kLeave = lumi::pc::kDriverFlagLeave;
  // Mode letters S, T, U, V, W in this order.
  const std::vector<DriverModeInfo> modes{
      {640, 400, 256, 6, kDac | kLeave, 8, 8},
      {640, 480, 256, 6, kDac | kLeave, 8, 8},
      {800, 600, 256, 8, kDac | kLeave, 8, 8},
      {1024, 768, 256, 8, kDac | kLeave, 16, 16},
      {800, 600, 16, 6, kLeave, 8, 8},
  };
  const std::vector<uint8_t> image = lumi::pc::buildDriverImage(modes);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::cerr << "mkdriver: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
