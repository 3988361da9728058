// Picture probing and conversion: see convert.h. Debian 12's libvips (8.14) writes GIF
// through cgif with libimagequant choosing the palette and dithering; its palette size is
// a power of two, so colour counts are too.
#include "lumiscope/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "lumiscope/picture_head.h"
#include "lumiscope/stb_pictures.h"

namespace lumi::lumiscope {

namespace {

// The libvips loaders lumiscope uses; every other one is refused even where libvips
// trusts it (the matrix and CSV loaders would take any text file).
constexpr const char* kVipsLoaders[] = {"VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",
                                        "VipsForeignLoadWebpSource", "VipsForeignLoadTiffSource",
                                        "VipsForeignLoadHeifSource"};
// libheif decodes the whole picture at once.
constexpr const char* kWholeVipsLoader = "VipsForeignLoadHeifSource";

int bitDepthFor(int colours) {
  int bits = 1;
  while ((1 << bits) < colours && bits < 8) ++bits;
  return bits;
}

// A picture file opened for reading, closed when it goes.
struct PictureFile {
  int fd = -1;
  std::array<uint8_t, kHeadBytes> head{};  // its first bytes, zeros behind a short file's end
  size_t headSize = 0;
  PictureFile() = default;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens without waiting (a FIFO would block the open for ever) and takes only a regular
// file of a size that can be read: no FIFO, device, directory or socket.
bool openPicture(const std::string& path, PictureFile& f, std::string& error) {
  f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f.fd < 0) {
    error = "cannot be opened: " + std::generic_category().message(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  if (st.st_size > kMaxPictureBytes) {
    error = "larger than " + std::to_string(kMaxPictureBytes >> 20) + " MB";
    return false;
  }
  ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  for (;;) {
    const ssize_t n = ::pread(f.fd, f.head.data() + f.headSize, f.head.size() - f.headSize,
                              static_cast<off_t>(f.headSize));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot be read: " + std::generic_category().message(errno);
      return false;
    }
    if (n == 0 || (f.headSize += static_cast<size_t>(n)) == f.head.size()) break;
  }
  return true;
}

enum class Decoder : uint8_t { Show, Vips, Stb };

// What a picture file holds, from its header.
struct Header {
  SourceKind kind = SourceKind::Convert;
  Decoder decoder = Decoder::Show;
  int width = 0;   // as shown upright
  int height = 0;
  VipsSource* source = nullptr;  // libvips' reader of the file
  Header() = default;
  Header(const Header&) = delete;
  Header& operator=(const Header&) = delete;
  ~Header() {
    if (source) g_object_unref(source);
  }
};

bool withinLimit(int width, int height, uint64_t maxPixels, std::string& error) {
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (width > 0 && height > 0 && pixels <= maxPixels) return true;
  error = std::to_string(width) + "x" + std::to_string(height) + " is more than the " + std::to_string(maxPixels) +
          " pixels allowed (--max-pixels)";
  return false;
}

// libvips' reading of the file's header, when one of the loaders lumiscope uses takes it:
// false with no error when none does.
bool vipsHeader(const PictureFile& f, uint64_t maxPixels, Header& h, std::string& error) {
  h.source = vips_source_new_from_descriptor(f.fd);
  if (!h.source) {
    error = imageFailure("cannot be decoded");
    return false;
  }
  const char* loader = vips_foreign_find_load_source(h.source);
  if (!loader && openHeifModule()) loader = vips_foreign_find_load_source(h.source);
  vips_error_clear();
  bool ours = false;
  for (const char* name : kVipsLoaders) ours = ours || (loader && std::strcmp(loader, name) == 0);
  if (!ours) return false;
  VipsImage* image = vips_image_new_from_source(h.source, "", nullptr);
  if (!image) {
    error = imageFailure("cannot be decoded");
    return false;
  }
  const bool swap = vips_image_get_orientation_swap(image);
  const int w = vips_image_get_width(image), ht = vips_image_get_height(image);
  g_object_unref(image);
  h.kind = SourceKind::Convert;
  h.decoder = Decoder::Vips;
  h.width = swap ? ht : w;
  h.height = swap ? w : ht;
  const bool whole = std::strcmp(loader, kWholeVipsLoader) == 0;
  return withinLimit(w, ht, whole ? maxPixels / kWholePictureShare : maxPixels, error);
}

bool stbHeader(const PictureFile& f, uint64_t maxPixels, Header& h, std::string& error) {
  int channels = 0;
  if (!stbPictureInfo(f.fd, h.width, h.height, channels)) {
    error = "cannot be decoded";
    return false;
  }
  h.kind = SourceKind::Convert;
  h.decoder = Decoder::Stb;
  return withinLimit(h.width, h.height, maxPixels / kWholePictureShare, error);
}

// The header of an open file. The order matters where a format has no signature: a
// photo may hold the show's RLE escape by chance among its first bytes, and a TGA
// header is a few fields that other files may hold.
bool readHeader(const PictureFile& f, uint64_t maxPixels, Header& h, std::string& error) {
  const uint8_t* head = f.head.data();
  const std::optional<HeadKind> shown = kindFromHead(head, f.headSize);
  if (shown && shown->kind == SourceKind::Gif) {
    h.kind = SourceKind::Gif;
    h.width = shown->width;
    h.height = shown->height;
    return true;
  }
  const StbFormat stb = stbFormatOf(head, f.headSize);
  if (stb == StbFormat::Bmp || stb == StbFormat::Pnm) return stbHeader(f, maxPixels, h, error);
  if (vipsHeader(f, maxPixels, h, error)) return true;
  if (!error.empty()) return false;
  if (shown) {
    h.kind = shown->kind;
    return true;
  }
  if (stb == StbFormat::Tga) return stbHeader(f, maxPixels, h, error);
  error = "not a picture of a kind lumiscope reads";
  return false;
}

// The picture shrunk to exactly the box, upright (its orientation tag obeyed): the
// pixels need not be square. JPEG and WebP decode smaller; the others stream by rows.
bool shrink(const PictureFile& f, const Header& h, const Placement& p, VipsImage* context, VipsImage** out,
            std::string& error) {
  if (h.decoder == Decoder::Vips) {
    if (vips_thumbnail_source(h.source, out, p.width, "height", p.height, "size", VIPS_SIZE_FORCE, "fail_on",
                              VIPS_FAIL_ON_ERROR, nullptr) != 0) {
      error = imageFailure("cannot be decoded");
      return false;
    }
    return true;
  }
  auto* pixels = new StbPixels;
  if (!stbDecode(f.fd, *pixels, error)) {
    delete pixels;
    return false;
  }
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(context), 2));
  const size_t bytes = static_cast<size_t>(pixels->width) * pixels->height * pixels->channels;
  t[0] = vips_image_new_from_memory(pixels->data.get(), bytes, pixels->width, pixels->height, pixels->channels,
                                    VIPS_FORMAT_UCHAR);
  if (!t[0]) {
    delete pixels;
    error = imageFailure("cannot be decoded");
    return false;
  }
  // The pixels live as long as the image that stands for them.
  g_signal_connect(t[0], "postclose", G_CALLBACK(+[](VipsImage*, gpointer data) { delete static_cast<StbPixels*>(data); }),
                   pixels);
  if (vips_copy(t[0], &t[1], "interpretation",
                pixels->channels < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, nullptr) != 0 ||
      vips_thumbnail_image(t[1], out, p.width, "height", p.height, "size", VIPS_SIZE_FORCE, nullptr) != 0) {
    error = imageFailure("cannot be decoded");
    return false;
  }
  return true;
}

// The file as libvips reads it in a conversion that may be cancelled: a read or seek
// fails once the conversion is not wanted, so that the decoder stops within a piece of
// the file instead of at its end.
struct CancellableRead {
  int fd = -1;
  gint64 at = 0;
  gint64 size = 0;
  const std::atomic<bool>* cancelled = nullptr;
};

gint64 readCancellable(VipsSourceCustom*, void* buffer, gint64 length, gpointer data) {
  auto* r = static_cast<CancellableRead*>(data);
  if (length < 0 || r->cancelled->load()) return -1;
  for (;;) {
    const ssize_t n = ::pread(r->fd, buffer, static_cast<size_t>(length), static_cast<off_t>(r->at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    r->at += n;
    return n;
  }
}

gint64 seekCancellable(VipsSourceCustom*, gint64 offset, int whence, gpointer data) {
  auto* r = static_cast<CancellableRead*>(data);
  if (r->cancelled->load()) return -1;
  const gint64 to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r->at + offset : whence == SEEK_END ? r->size + offset : -1;
  if (to < 0) return -1;
  r->at = to;
  return to;
}

// libvips' progress on the image it is computing (the writer's own, downstream of the one
// the progress is asked of): a conversion no longer wanted is killed there, and fails at
// the next piece of work.
void stopWhenCancelled(VipsImage*, VipsProgress* progress, gpointer cancelled) {
  if (static_cast<const std::atomic<bool>*>(cancelled)->load() && progress && progress->im) {
    vips_image_set_kill(progress->im, TRUE);
  }
}

}  // namespace

bool probePicture(const std::string& path, uint64_t maxPixels, ViewPicture& picture, std::string& error) {
  picture.source = path;
  error.clear();
  const ImageStep step(path);
  PictureFile f;
  Header h;
  if (!openPicture(path, f, error) || !readHeader(f, maxPixels, h, error)) return false;
  picture.kind = h.kind;
  picture.width = h.width;
  picture.height = h.height;
  return true;
}

bool convertPicture(const PreparedFile& file, uint64_t maxPixels, const std::string& target, std::string& error,
                    const std::atomic<bool>* cancelled) {
  const Placement& p = file.place;
  error.clear();
  if (p.width <= 0 || p.height <= 0 || p.canvasWidth > 65535 || p.canvasHeight > 65535) {
    error = "no size to show it at";
    return false;
  }
  const ImageStep step(file.source);
  // Opened and judged again: the file may have changed since it was probed.
  PictureFile f;
  CancellableRead reading;  // outlives h's source
  Header h;
  if (!openPicture(file.source, f, error) || !readHeader(f, maxPixels, h, error)) return false;
  if (h.kind != SourceKind::Convert) {
    error = "changed while it was waiting to be shown";
    return false;
  }
  struct stat st {};
  if (cancelled && h.source && ::fstat(f.fd, &st) == 0) {
    VipsSourceCustom* custom = vips_source_custom_new();
    reading = {f.fd, 0, st.st_size, cancelled};
    g_signal_connect(custom, "read", G_CALLBACK(readCancellable), &reading);
    g_signal_connect(custom, "seek", G_CALLBACK(seekCancellable), &reading);
    g_object_unref(h.source);
    h.source = VIPS_SOURCE(custom);
  }
  VipsImage* context = vips_image_new();
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(context), 5));
  bool ok = shrink(f, h, p, context, &t[0], error);
  if (ok) {
    // Transparent parts show as the screen's black.
    ok = vips_colourspace(t[0], &t[1], VIPS_INTERPRETATION_sRGB, nullptr) == 0;
    VipsImage* opaque = t[1];
    if (ok && vips_image_hasalpha(t[1])) {
      ok = vips_flatten(t[1], &t[2], nullptr) == 0;
      opaque = t[2];
    }
    ok = ok && vips_cast_uchar(opaque, &t[3], nullptr) == 0 &&
         vips_embed(t[3], &t[4], p.x, p.y, p.canvasWidth, p.canvasHeight, "extend", VIPS_EXTEND_BLACK, nullptr) == 0;
    if (ok && cancelled) {
      vips_image_set_progress(t[4], TRUE);
      g_signal_connect(t[4], "eval", G_CALLBACK(stopWhenCancelled), const_cast<std::atomic<bool>*>(cancelled));
    }
    ok = ok && vips_gifsave(t[4], target.c_str(), "bitdepth", bitDepthFor(file.colours), "dither", 1.0, "effort", 4,
                            nullptr) == 0;
    if (!ok) error = imageFailure("cannot be decoded");
  }
  g_object_unref(context);
  return ok;
}

}  // namespace lumi::lumiscope
