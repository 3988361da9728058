// Animated GIF recording through giflib: see gif_display.h. Frames are written as they
// come, one behind, since a frame's delay is known only when the next appears. The size
// of the animation is the largest frame's, known at the end: the screen descriptor and
// each frame's position (centred) are then patched in place.
#include "host/gif_display.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "host/text_dump_display.h"

namespace lumi::host {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kNsPerCs = 10'000'000;
constexpr int kMaxDelayCs = 65535;  // the largest delay a frame can carry

// The screens one above the other, as wide as the widest.
Frame stack(const std::vector<Frame>& frames) {
  if (frames.size() == 1) return frames[0];
  Frame out;
  for (const Frame& f : frames) {
    out.width = std::max(out.width, f.width);
    out.height += std::max(f.height, 0);
  }
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  int top = 0;
  for (const Frame& f : frames) {
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const size_t from = static_cast<size_t>(y) * f.width + x;
        if (from < f.pixels.size()) out.pixels[static_cast<size_t>(top + y) * out.width + x] = f.pixels[from];
      }
    }
    top += std::max(f.height, 0);
  }
  return out;
}

int distance(uint32_t a, uint32_t b) {
  const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
  const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

bool put16(std::FILE* f, uint64_t at, int value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                              static_cast<unsigned char>(value >> 8 & 0xFF)};
  return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(b, 1, 2, f) == 2;
}

}  // namespace

int writeOut(GifFileType* gif, const unsigned char* data, int n) {
  auto* self = static_cast<GifDisplay*>(gif->UserData);
  const size_t done = std::fwrite(data, 1, static_cast<size_t>(n), self->out_);
  self->written_ += done;
  return static_cast<int>(done);
}

GifDisplay::GifDisplay(const fs::path& file) : path_(file) {
  if (const std::error_code ec = file_.open(file)) throw std::runtime_error(writeFailure(path_, ec));
  out_ = file_.stream();
  if (!out_) throw std::runtime_error(writeFailure(path_, std::error_code(errno, std::system_category())));
  int error = 0;
  gif_ = EGifOpen(this, writeOut, &error);
  if (!gif_) throw std::runtime_error(writeFailure(path_, GifErrorString(error)));
  EGifSetGifVersion(gif_, true);
}

// An unfinished recording goes with file_.
GifDisplay::~GifDisplay() {
  if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifDisplay::tick(uint64_t machineNs, const FrameSource& screens) {
  if (watch_.observe(machineNs, screens)) take(pending_.present ? watch_.changedAt() : 0, screens);
}

void GifDisplay::finish(uint64_t machineNs, const FrameSource& screens, int exitCode) {
  watch_.observe(machineNs, screens);
  if (watch_.pending()) take(pending_.present ? std::min(watch_.changedAt(), machineNs) : 0, screens);
  writePending(machineNs);
  close();
  printStartUpError(screens, exitCode);
}

void GifDisplay::take(uint64_t startNs, const FrameSource& screens) {
  std::vector<Frame> frames(static_cast<size_t>(watch_.screens()));
  for (size_t s = 0; s < frames.size(); ++s) screens.renderScreen(static_cast<int>(s), frames[s]);
  watch_.taken();
  if (frames.empty()) return;
  Frame frame = stack(frames);
  // A redraw of what is showing already: the frame showing stands on.
  if (pending_.present && samePicture(frame, pending_.frame)) return;
  writePending(startNs);
  pending_.present = true;
  pending_.frame = std::move(frame);
  pending_.startNs = startNs;
}

void GifDisplay::writePending(uint64_t endNs) {
  if (!pending_.present || !gif_) return;
  // Rounded on the running total, so that the delays add up to the machine time.
  const uint64_t endCs = (endNs + kNsPerCs / 2) / kNsPerCs;
  uint64_t delay = endCs > writtenCs_ ? endCs - writtenCs_ : 0;
  writtenCs_ = std::max(writtenCs_, endCs);
  do {
    const int part = static_cast<int>(std::min<uint64_t>(delay, kMaxDelayCs));
    writeFrame(pending_.frame, part);
    delay -= static_cast<uint64_t>(part);
  } while (delay > 0);
  pending_.present = false;
}

void GifDisplay::writeFrame(const Frame& frame, int delayCs) {
  const int width = std::max(frame.width, 1), height = std::max(frame.height, 1);
  // The frame's own colours; past 256 (two full screens) the nearest of those first seen.
  std::unordered_map<uint32_t, GifByteType> index;
  std::vector<uint32_t> colours;
  std::vector<GifByteType> pixels(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < frame.pixels.size() && i < pixels.size(); ++i) {
    const uint32_t c = frame.pixels[i] & 0xFFFFFF;
    auto it = index.find(c);
    if (it == index.end()) {
      GifByteType at = 0;
      if (colours.size() < 256) {
        at = static_cast<GifByteType>(colours.size());
        colours.push_back(c);
      } else {
        for (size_t k = 1; k < colours.size(); ++k) {
          if (distance(colours[k], c) < distance(colours[at], c)) at = static_cast<GifByteType>(k);
        }
      }
      it = index.emplace(c, at).first;
    }
    pixels[i] = it->second;
  }
  if (colours.empty()) colours.push_back(0);
  int bits = 1;
  while ((1u << bits) < colours.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (size_t k = 0; k < colours.size(); ++k) {
    map->Colors[k] = {static_cast<GifByteType>(colours[k] >> 16), static_cast<GifByteType>(colours[k] >> 8),
                      static_cast<GifByteType>(colours[k])};
  }

  bool ok = true;
  if (imageAt_.empty()) {
    ok = EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_OK;
    // Loop for ever.
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  }
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_BACKGROUND;
  gcb.DelayTime = delayCs;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const size_t extLen = EGifGCBToExtension(&gcb, ext);
  ok = ok && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) == GIF_OK;
  imageAt_.push_back(written_);
  imageWidth_.push_back(width);
  imageHeight_.push_back(height);
  ok = ok && EGifPutImageDesc(gif_, 0, 0, width, height, false, map) == GIF_OK;
  for (int y = 0; ok && y < height; ++y) {
    ok = EGifPutLine(gif_, pixels.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
  }
  GifFreeMapObject(map);
  maxWidth_ = std::max(maxWidth_, width);
  maxHeight_ = std::max(maxHeight_, height);
  if (!ok) throw std::runtime_error(writeFailure(path_, GifErrorString(gif_->Error)));
}

void GifDisplay::close() {
  if (!gif_) return;
  int error = 0;
  const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  if (!ok) throw std::runtime_error(writeFailure(path_, GifErrorString(error)));
  // The animation is as large as its largest frame; smaller frames sit in its middle.
  bool patched = put16(out_, 6, maxWidth_) && put16(out_, 8, maxHeight_);
  for (size_t i = 0; patched && i < imageAt_.size(); ++i) {
    patched = put16(out_, imageAt_[i] + 1, (maxWidth_ - imageWidth_[i]) / 2) &&
              put16(out_, imageAt_[i] + 3, (maxHeight_ - imageHeight_[i]) / 2);
  }
  std::error_code ec = patched ? file_.commit() : std::error_code(errno ? errno : EIO, std::system_category());
  out_ = nullptr;
  if (ec) {
    file_.abandon();
    throw std::runtime_error(writeFailure(path_, ec));
  }
}

}  // namespace lumi::host
