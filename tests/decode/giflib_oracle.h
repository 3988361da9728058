// giflib as the judge of what a GIF holds: every image's placement and its rows in the
// order the file stores them, decoded with DGifGetLine from bytes in memory.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumi::decode::testing {

// One image as giflib decodes it.
struct OracleImage {
  int left = 0;                            // position on the logical screen
  int top = 0;
  int width = 0;                           // size
  int height = 0;
  bool interlaced = false;                 // rows stored in four passes
  std::vector<std::vector<uint8_t>> rows;  // colour indices, in file order
};

// What giflib made of a file.
struct OracleResult {
  bool ok = false;                  // giflib reached the trailer without an error
  std::vector<OracleImage> images;  // the images decoded, complete ones only
};

// The bytes giflib reads from, and how far it has got.
struct OracleSource {
  const std::vector<uint8_t>* bytes;  // the whole file
  size_t at;                          // next byte
};

inline int oracleRead(GifFileType* gif, GifByteType* dst, int n) {
  auto* src = static_cast<OracleSource*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n), src->bytes->size() - src->at);
  std::memcpy(dst, src->bytes->data() + src->at, take);
  src->at += take;
  return static_cast<int>(take);
}

inline OracleResult giflibDecode(const std::vector<uint8_t>& file) {
  OracleResult out;
  OracleSource src{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, oracleRead, &error);
  if (!gif) return out;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == TERMINATE_RECORD_TYPE) {
      out.ok = true;
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
      while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
    OracleImage img;
    img.left = gif->Image.Left;
    img.top = gif->Image.Top;
    img.width = gif->Image.Width;
    img.height = gif->Image.Height;
    img.interlaced = gif->Image.Interlace;
    bool good = true;
    for (int y = 0; y < img.height && good; ++y) {
      std::vector<uint8_t> row(static_cast<size_t>(img.width));
      good = DGifGetLine(gif, row.data(), img.width) == GIF_OK;
      if (good) img.rows.push_back(std::move(row));
    }
    if (!good) break;
    out.images.push_back(std::move(img));
  }
  DGifCloseFile(gif, &error);
  return out;
}

// The picture rows of an image of `height` rows from `top`, in the order a GIF stores them.
inline std::vector<int> fileRowOrder(int top, int height, bool interlaced) {
  std::vector<int> ys;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) ys.push_back(top + y);
    return ys;
  }
  const int start[4] = {0, 4, 2, 1};
  const int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) ys.push_back(top + y);
  }
  return ys;
}

}  // namespace lumi::decode::testing
