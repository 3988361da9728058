// libvips' start and its messages: see image_library.h.
#include "lumiscope/image_library.h"

#include <gmodule.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "lumiscope/quote_name.h"

namespace lumi::lumiscope {

namespace {

// What libvips reports, kept for the running step. It stands for libvips' own
// process-wide buffer and log handler, so there is one for the process.
struct Reports {
  std::mutex step;   // held by the running step
  std::mutex lock;   // guards what follows: warnings come from libvips' worker threads
  bool started = false;
  bool heifTried = false;
  std::string program;
  bool inStep = false;
  bool failed = false;                // the running step failed
  std::string file;                   // the running step's
  std::vector<std::string> warnings;  // the running step's lines, each once
  std::set<std::string> warned;       // the files named in a warning so far
};

Reports& reports() {
  static Reports r;
  return r;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// libvips' error buffer, emptied.
std::string takeBuffer() {
  char* copy = vips_error_buffer_copy();
  std::string text = copy ? copy : "";
  g_free(copy);
  return trimmed(text);
}

// Each line of a warning once (libvips passes a decoder's complaints on again in one
// warning of many lines).
void noteWarning(Reports& r, const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = trimmed(line);
    if (!line.empty() && std::find(r.warnings.begin(), r.warnings.end(), line) == r.warnings.end()) {
      r.warnings.push_back(line);
    }
  }
}

// libvips' own notes around a decoder's warnings: how many it gave, and the tiles left
// without pixels. Which tiles varies with the threads; the decoder's words say more.
bool bookkeeping(const std::string& line) {
  const bool count = line.rfind("read gave ", 0) == 0 && line.size() > 9 && line.substr(line.size() - 9) == " warnings";
  return count || line.rfind("error in tile ", 0) == 0;
}

void onWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
  auto& r = *static_cast<Reports*>(data);
  const std::string text = trimmed(message ? message : "");
  const std::lock_guard<std::mutex> hold(r.lock);
  if (r.inStep) {
    noteWarning(r, text);
  } else {
    std::cerr << r.program << ": warning: " << quoteName(text) << "\n";
  }
}

}  // namespace

bool startImageLibrary(const char* argv0, std::string& error) {
  Reports& r = reports();
  const std::lock_guard<std::mutex> hold(r.step);
  if (r.started) return true;
  // libvips starts by loading every module beside it: on Debian 12 those for HEIF, JPEG
  // XL, ImageMagick, PDF and OpenSlide, with some hundred libraries that take longer to
  // load and link than the first picture takes to convert, and that make every later
  // symbol lookup slower. It looks for them under $VIPSHOME/lib when that is set, so a
  // home that does not exist starts it with its built-in loaders only; HEIF's module is
  // opened when a picture needs it (openHeifModule). A VIPSHOME of the user's is kept.
  const bool ownHome = std::getenv("VIPSHOME") == nullptr;
  if (ownHome) ::setenv("VIPSHOME", "/nonexistent", 1);
  const int started = VIPS_INIT(argv0);
  if (ownHome) ::unsetenv("VIPSHOME");
  if (started != 0) {
    error = "cannot start libvips: " + takeBuffer();
    return false;
  }
  r.program = argv0;
  g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), onWarning, &r);
  vips_block_untrusted_set(TRUE);
  // Each picture is read once: results kept for later would only hold memory.
  vips_cache_set_max(0);
  r.started = true;
  return true;
}

bool openHeifModule() {
  Reports& r = reports();
  if (r.heifTried) return false;
  r.heifTried = true;
  GModule* module = g_module_open(LUMI_VIPS_MODULE_DIR "/vips-heif.so",
                                  static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
  if (!module) return false;
  // Its classes stay registered: the module must stay too.
  g_module_make_resident(module);
  vips_block_untrusted_set(TRUE);
  return true;
}

ImageStep::ImageStep(std::string file) : hold_(reports().step) {
  Reports& r = reports();
  vips_error_clear();
  const std::lock_guard<std::mutex> hold(r.lock);
  r.inStep = true;
  r.failed = false;
  r.file = std::move(file);
  r.warnings.clear();
}

ImageStep::~ImageStep() {
  Reports& r = reports();
  // libvips 8.14 keeps a decoder's complaints about a picture it did decode (corrupt
  // JPEG data) in the error buffer: they are warnings.
  std::string left = takeBuffer();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (!r.failed) noteWarning(r, left);
  r.inStep = false;
  if (r.failed || r.warnings.empty() || (!r.file.empty() && !r.warned.insert(r.file).second)) return;
  const auto said = std::find_if(r.warnings.begin(), r.warnings.end(), [](const std::string& w) { return !bookkeeping(w); });
  std::cerr << r.program << ": " << (r.file.empty() ? "" : quoteName(r.file) + ": ") << "warning: "
            << quoteName(said != r.warnings.end() ? *said : r.warnings.front()) << "\n";
}

std::string imageFailure(const char* otherwise) {
  std::string why = takeBuffer();
  const size_t nl = why.rfind('\n');
  if (nl != std::string::npos) why = why.substr(nl + 1);
  Reports& r = reports();
  const std::lock_guard<std::mutex> hold(r.lock);
  r.failed = true;
  return why.empty() ? otherwise : why;
}

ImageRef::~ImageRef() {
  if (image) g_object_unref(image);
}

VipsImage* imageOfFrame(const host::Frame& frame, std::string& error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
  for (size_t i = 0; i < rgb.size() / 3; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(frame.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(frame.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(frame.pixels[i]);
  }
  VipsImage* image =
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), frame.width, frame.height, 3, VIPS_FORMAT_UCHAR);
  if (!image) error = imageFailure("the image library failed");
  return image;
}

std::optional<host::Frame> frameOfImage(VipsImage* image, std::string& error) {
  size_t length = 0;
  void* bytes = vips_image_write_to_memory(image, &length);
  const int width = vips_image_get_width(image), height = vips_image_get_height(image);
  if (!bytes || vips_image_get_bands(image) != 3 || length != static_cast<size_t>(width) * height * 3) {
    g_free(bytes);
    error = imageFailure("the image library failed");
    return std::nullopt;
  }
  host::Frame out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    out.pixels[i] = uint32_t{b[i * 3]} << 16 | uint32_t{b[i * 3 + 1]} << 8 | b[i * 3 + 2];
  }
  g_free(bytes);
  return out;
}

}  // namespace lumi::lumiscope
