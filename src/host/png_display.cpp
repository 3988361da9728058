// Snapshots of the screens as PNG and text files. Watching costs one integer comparison
// per screen per tick; screens are rendered only when a snapshot is due.
#include "host/png_display.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "host/safe_file.h"
#include "host/text_dump_display.h"

namespace lumi::host {

namespace fs = std::filesystem;

// Packs the pixels into RGB bytes and lets libpng encode them. A PNG cannot have zero width or
// height, so an empty frame becomes one black pixel; pixels the frame lacks stay black and surplus
// ones are ignored.
void writePng(const fs::path& path, const Frame& frame) {
  const bool empty = frame.width <= 0 || frame.height <= 0;
  const uint32_t width = empty ? 1 : static_cast<uint32_t>(frame.width);
  const uint32_t height = empty ? 1 : static_cast<uint32_t>(frame.height);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  const size_t have = empty ? 0 : std::min(frame.pixels.size(), static_cast<size_t>(width) * height);
  for (size_t i = 0; i < have; ++i) {
    // Red sits in bits 16 to 23, so 0x123456 gives the bytes 0x12, 0x34, 0x56; anything above bit
    // 23 is dropped.
    rgb[i * 3] = static_cast<uint8_t>(frame.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(frame.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(frame.pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // Put in place only when whole, so that a watcher never sees half a picture.
  SafeFile file;
  std::error_code ec = file.open(path);
  std::FILE* out = ec ? nullptr : file.stream();
  if (!ec && !out) ec = std::error_code(errno, std::system_category());
  if (ec) throw std::runtime_error(writeFailure(path, ec));
  // The first 0 asks for no conversion to 8 bits, the second for rows packed without padding, as
  // rgb is laid out.
  if (png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr) == 0) {
    std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error(writeFailure(path, why));
  }
  if ((ec = file.commit())) throw std::runtime_error(writeFailure(path, ec));
}

namespace {

void writeText(const fs::path& path, const std::string& text) {
  if (const std::error_code ec = writeFileSafely(path, text.data(), text.size())) {
    throw std::runtime_error(writeFailure(path, ec));
  }
}

// Screen names come from the machine; keep them to plain file-name characters.
std::string fileSafe(const std::string& name) {
  // Each byte outside the plain set becomes one '_', a slash or dot included, so a name cannot
  // point into another directory.
  std::string out;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

}  // namespace

PngDisplay::PngDisplay(const fs::path& dir) : dir_(dir) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // The directory itself decides, not ec, so one that already exists is accepted.
  if (!fs::is_directory(dir_)) {
    throw std::runtime_error("cannot create the snapshot directory " + dir_.string() + ": " +
                             (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
}

void PngDisplay::tick(uint64_t machineNs, const FrameSource& screens) {
  if (watch_.observe(machineNs, screens)) snapshot(screens);
}

void PngDisplay::finish(uint64_t machineNs, const FrameSource& screens, int exitCode) {
  // The result is ignored because pending() decides: a change that has not settled yet is still
  // taken at the end.
  watch_.observe(machineNs, screens);
  if (watch_.pending()) snapshot(screens);
  printStartUpError(screens, exitCode);
}

void PngDisplay::snapshot(const FrameSource& screens) {
  const size_t count = static_cast<size_t>(watch_.screens());
  std::vector<Frame> frames(count);
  for (size_t s = 0; s < count; ++s) screens.renderScreen(static_cast<int>(s), frames[s]);
  // Told before the early returns, so a duplicate counts as taken too.
  watch_.taken();
  if (count == 0) return;

  // The first snapshot, or a changed number of screens, is never a duplicate; one differing screen
  // makes all be written again.
  bool same = taken_ > 0 && lastFrames_.size() == count;
  for (size_t s = 0; same && s < count; ++s) same = samePicture(frames[s], lastFrames_[s]);
  if (same) return;  // a redraw of what the previous snapshot already shows

  char number[16];
  std::snprintf(number, sizeof number, "%04d", taken_ + 1);
  for (size_t s = 0; s < count; ++s) {
    std::string base = number;
    // One screen gives "0001.png"; with more, the name is added, or "0001-screen2.png" where it is
    // empty.
    if (count > 1) {
      std::string name = fileSafe(screens.screenName(static_cast<int>(s)));
      base += "-" + (name.empty() ? "screen" + std::to_string(s + 1) : name);
    }
    writePng(dir_ / (base + ".png"), frames[s]);
    if (frames[s].text) writeText(dir_ / (base + ".txt"), screenText(*frames[s].text));
  }
  // Reached only when every file is written: after a throw the number and the frames compared
  // against stay as they were.
  ++taken_;
  lastFrames_ = std::move(frames);
}

}  // namespace lumi::host
