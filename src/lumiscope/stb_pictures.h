// BMP, binary PNM (PGM and PPM) and TGA pictures through stb_image: libvips reads these
// only through loaders it marks untrusted, which lumiscope blocks. Each format is told by
// its first bytes before stb_image sees the file, and read from a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lumi::lumiscope {

enum class StbFormat : uint8_t { None, Bmp, Pnm, Tga };

// The format the first bytes of a file show: "BM"; "P5" or "P6" and a blank; a TGA
// header of a kind stb_image reads (true colour, grey or colour-mapped, plain or RLE).
StbFormat stbFormatOf(const uint8_t* head, size_t size);

// The picture's size and channels from its header; false when stb_image cannot read it.
bool stbPictureInfo(int fd, int& width, int& height, int& channels);

struct StbPixels {
  std::unique_ptr<uint8_t, void (*)(void*)> data{nullptr, nullptr};
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; 8 bits each
};

// The whole picture decoded; false with stb_image's reason.
bool stbDecode(int fd, StbPixels& pixels, std::string& error);

}  // namespace lumi::lumiscope
