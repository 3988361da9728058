// stb_image for BMP, PNM and TGA: see stb_pictures.h. Only those three formats are
// compiled in; the descriptor is read through callbacks from where it stands.
#include "lumiscope/stb_pictures.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNM
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace lumi::lumiscope {

namespace {

// The descriptor from its start, read in blocks (stb_image asks for a few bytes at a time).
struct FdReader {
  // Borrowed: the reader moves the descriptor's offset but does not close it.
  int fd;
  bool end = false;
  uint8_t block[65536];
  // The bytes not yet handed out are block[at] up to block[have - 1]; equal values mean the block
  // is used up.
  size_t have = 0, at = 0;

  // Replaces the used-up block. An interrupted read is tried again; end of file and a read error
  // both set end and return false.
  bool fill() {
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      have = n > 0 ? static_cast<size_t>(n) : 0;
      at = 0;
      end = n <= 0;
      return !end;
    }
  }
  // Comes back short only when the input ends. A request for 18 bytes with 10 left in the block
  // copies 10, refills and copies 8 more.
  static int read(void* user, char* data, int size) {
    auto* r = static_cast<FdReader*>(user);
    int done = 0;
    while (done < size) {
      if (r->at == r->have && !r->fill()) break;
      const size_t n = std::min(static_cast<size_t>(size - done), r->have - r->at);
      std::memcpy(data + done, r->block + r->at, n);
      r->at += n;
      done += static_cast<int>(n);
    }
    return done;
  }
  static void skip(void* user, int n) {
    auto* r = static_cast<FdReader*>(user);
    if (n < 0) return;  // stb_image only skips forward in these formats
    size_t left = static_cast<size_t>(n);
    // Skipped bytes are read and dropped instead of seeking, so the block and the descriptor's
    // offset stay in step.
    while (left > 0) {
      if (r->at == r->have && !r->fill()) return;
      const size_t step = std::min(left, r->have - r->at);
      r->at += step;
      left -= step;
    }
  }
  static int eof(void* user) {
    auto* r = static_cast<FdReader*>(user);
    // A used-up block alone is not the end, since the next fill may bring more.
    return r->at == r->have && r->end;
  }
};

constexpr stbi_io_callbacks kCallbacks{FdReader::read, FdReader::skip, FdReader::eof};

// Rewinds first, so stbPictureInfo and stbDecode can follow each other on one descriptor. One that
// cannot seek, such as a pipe, gives null. The reader is on the heap because its block takes 64
// KiB.
std::unique_ptr<FdReader> readerFromStart(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return nullptr;
  auto r = std::make_unique<FdReader>();
  r->fd = fd;
  return r;
}

}  // namespace

StbFormat stbFormatOf(const uint8_t* h, size_t size) {
  if (size >= 2 && h[0] == 'B' && h[1] == 'M') return StbFormat::Bmp;
  // The byte after P5 or P6 must be white space or a comment sign, so that a text merely starting
  // with "P5" is not taken for a picture.
  if (size >= 3 && h[0] == 'P' && (h[1] == '5' || h[1] == '6') &&
      (h[2] == ' ' || h[2] == '\t' || h[2] == '\n' || h[2] == '\r' || h[2] == '#')) {
    return StbFormat::Pnm;
  }
  // TGA has no signature: its header's fields must each hold a value stb_image takes.
  if (size < 18) return StbFormat::None;
  const uint8_t mapType = h[1], imageType = h[2];
  // Sizes are stored low byte first: bytes 64 and 1 give 64 + 256 = 320.
  const int width = h[12] | h[13] << 8, height = h[14] | h[15] << 8, bits = h[16];
  const bool goodBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
  if (mapType == 1) {
    const int entryBits = h[7];
    // With a colour map the pixels are indices, so only the mapped types pass, at 8 or 16 bits;
    // the colour depth is that of the map's entries, tested next.
    if ((imageType != 1 && imageType != 9) || (bits != 8 && bits != 16)) return StbFormat::None;
    if (entryBits != 8 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) {
      return StbFormat::None;
    }
  } else if (mapType == 0) {
    if ((imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) || !goodBits) {
      return StbFormat::None;
    }
  } else {
    return StbFormat::None;
  }
  return width > 0 && height > 0 ? StbFormat::Tga : StbFormat::None;
}

bool stbPictureInfo(int fd, int& width, int& height, int& channels) {
  auto r = readerFromStart(fd);
  // Reads the header without decoding pixels; a descriptor that cannot be rewound gives false as
  // well.
  return r && stbi_info_from_callbacks(&kCallbacks, r.get(), &width, &height, &channels) == 1;
}

bool stbDecode(int fd, StbPixels& pixels, std::string& error) {
  auto r = readerFromStart(fd);
  if (!r) {
    error = "cannot be read";
    return false;
  }
  // The final 0 asks for the channels the file has, without conversion, so callers must go by
  // pixels.channels.
  stbi_uc* data = stbi_load_from_callbacks(&kCallbacks, r.get(), &pixels.width, &pixels.height, &pixels.channels, 0);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = why ? why : "cannot be decoded";
    return false;
  }
  // stb_image allocated the pixels, so its own release function goes along as the deleter.
  pixels.data = {data, stbi_image_free};
  return true;
}

}  // namespace lumi::lumiscope
