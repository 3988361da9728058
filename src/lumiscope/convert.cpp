// Picture probing and conversion through libvips: see convert.h. Debian 12's libvips
// (8.14) writes GIF through cgif with libimagequant choosing the palette and dithering;
// its palette size is a power of two, so colour counts are too.
#include "lumiscope/convert.h"

#include <vips/vips.h>

#include <array>
#include <cstring>
#include <fstream>

#include "decode/detect.h"

namespace lumi::lumiscope {

namespace {

constexpr size_t kProbeBytes = 1024;  // covers every test of the show's detection

std::string vipsError(const std::string& path) {
  std::string why = vips_error_buffer();
  vips_error_clear();
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  const size_t nl = why.rfind('\n');
  if (nl != std::string::npos) why = why.substr(nl + 1);
  return path + ": " + (why.empty() ? "cannot be decoded" : why);
}

int bitDepthFor(int colours) {
  int bits = 1;
  while ((1 << bits) < colours && bits < 8) ++bits;
  return bits;
}

// Loaders that go by the file's name rather than its content would take any text file.
bool loaderReadsContent(const char* loader) {
  return std::strcmp(loader, "VipsForeignLoadCsvFile") != 0 &&
         std::strcmp(loader, "VipsForeignLoadMatrixFile") != 0;
}

}  // namespace

bool startImageLibrary(const char* argv0, std::string& error) {
  if (VIPS_INIT(argv0) != 0) {
    error = "cannot start libvips: " + std::string(vips_error_buffer());
    vips_error_clear();
    return false;
  }
  return true;
}

bool probePicture(const std::string& path, ViewPicture& picture, std::string& error) {
  picture.source = path;
  std::array<uint8_t, kProbeBytes> head{};
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = path + ": cannot be read";
      return false;
    }
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.bad()) {
      error = path + ": cannot be read";
      return false;
    }
  }
  if (std::memcmp(head.data(), "GIF", 3) == 0) {
    picture.kind = SourceKind::Gif;
    picture.width = head[6] | head[7] << 8;
    picture.height = head[8] | head[9] << 8;
    return true;
  }
  // A format with a signature libvips knows comes first: a photo may hold the show's RLE
  // escape by chance among its first bytes. ImageMagick's loader claims files it then
  // cannot read (MacPaint among them), so a failed load leaves the show's own kinds.
  std::string loadError;
  const char* loader = vips_foreign_find_load(path.c_str());
  vips_error_clear();
  if (loader && loaderReadsContent(loader)) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (image) {
      const bool swap = vips_image_get_orientation_swap(image);
      picture.kind = SourceKind::Convert;
      picture.width = swap ? vips_image_get_height(image) : vips_image_get_width(image);
      picture.height = swap ? vips_image_get_width(image) : vips_image_get_height(image);
      g_object_unref(image);
      return true;
    }
    loadError = vipsError(path);
  }
  uint16_t paintOffset = 0;
  switch (decode::classifyFirstBytes(head.data(), paintOffset)) {
    case decode::ImageKind::Rle:
      picture.kind = SourceKind::Rle;
      return true;
    case decode::ImageKind::MacPaint:
      picture.kind = SourceKind::MacPaint;
      return true;
    default:
      error = loadError.empty() ? path + ": not a picture of a kind lumiscope knows" : loadError;
      return false;
  }
}

bool convertPicture(const PreparedFile& file, const std::string& target, std::string& error) {
  const Placement& p = file.place;
  if (p.width <= 0 || p.height <= 0 || p.canvasWidth > 65535 || p.canvasHeight > 65535) {
    error = file.source + ": no size to show it at";
    return false;
  }
  VipsImage* context = vips_image_new();
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(context), 5));
  // Shrunk while it is read (JPEG and WebP decode smaller; others stream by lines), turned
  // upright by its orientation tag, to exactly the box: the pixels need not be square.
  bool ok = vips_thumbnail(file.source.c_str(), &t[0], p.width, "height", p.height, "size",
                           VIPS_SIZE_FORCE, "fail_on", VIPS_FAIL_ON_ERROR, nullptr) == 0 &&
            vips_colourspace(t[0], &t[1], VIPS_INTERPRETATION_sRGB, nullptr) == 0;
  if (ok) {
    // Transparent parts show as the screen's black.
    VipsImage* opaque = t[1];
    if (vips_image_hasalpha(t[1])) {
      ok = vips_flatten(t[1], &t[2], nullptr) == 0;
      opaque = t[2];
    }
    ok = ok && vips_cast_uchar(opaque, &t[3], nullptr) == 0 &&
         vips_embed(t[3], &t[4], p.x, p.y, p.canvasWidth, p.canvasHeight, "extend",
                    VIPS_EXTEND_BLACK, nullptr) == 0 &&
         vips_gifsave(t[4], target.c_str(), "bitdepth", bitDepthFor(file.colours), "dither", 1.0,
                      "effort", 4, nullptr) == 0;
  }
  if (!ok) error = vipsError(file.source);
  g_object_unref(context);
  return ok;
}

}  // namespace lumi::lumiscope
