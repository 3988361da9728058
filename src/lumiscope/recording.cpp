// A show recorded as an animated GIF: see recording.h. At the end the screens become the
// pages of one tall image that libvips' GIF writer reads top to bottom, quantizing page by
// page; each page is scaled as the window does when it is first read, so that only two
// scaled screens are held at a time, whatever the length of the show.
#include "lumiscope/recording.h"

#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "lumiscope/image_library.h"
#include "lumiscope/scale.h"

namespace lumi::lumiscope {

namespace {

// The target libvips writes through: the bytes go to the safe file, the first failure is
// kept (libvips' GIF writer does not pass every failed write on).
struct Sink {
  host::SafeFile* file = nullptr;
  std::error_code failed;
};

gint64 writeOut(VipsTargetCustom*, gpointer data, gint64 length, gpointer sink) {
  auto* s = static_cast<Sink*>(sink);
  if (length < 0) return -1;
  if (!s->failed) s->failed = s->file->write(data, static_cast<size_t>(length));
  return s->failed ? -1 : length;
}

// A screen as the window shows it at width x height, as packed RGB. Inside a step.
bool scaled(const RecordedScreen& s, int width, int height, std::vector<uint8_t>& rgb, std::string& why) {
  ImageRef kept, coloured, placed;
  const int bands = s.palette.empty() ? 3 : 1;
  kept.image = vips_image_new_from_memory(s.pixels.data(), s.pixels.size(), s.width, s.height, bands, VIPS_FORMAT_UCHAR);
  if (!kept.image) {
    why = imageFailure("the image library failed");
    return false;
  }
  VipsImage* screen = kept.image;
  std::vector<uint8_t> lut(256 * 3, 0);
  if (!s.palette.empty()) {
    for (size_t i = 0; i < s.palette.size(); ++i) {
      lut[i * 3] = static_cast<uint8_t>(s.palette[i] >> 16);
      lut[i * 3 + 1] = static_cast<uint8_t>(s.palette[i] >> 8);
      lut[i * 3 + 2] = static_cast<uint8_t>(s.palette[i]);
    }
    ImageRef table;
    table.image = vips_image_new_from_memory(lut.data(), lut.size(), 256, 1, 3, VIPS_FORMAT_UCHAR);
    if (!table.image || vips_maplut(kept.image, &coloured.image, table.image, nullptr) != 0) {
      why = imageFailure("the image library failed");
      return false;
    }
    screen = coloured.image;
  }
  if (!placeAsTheWindow(screen, width, height, placed, why)) return false;
  size_t length = 0;
  void* bytes = vips_image_write_to_memory(placed.image, &length);
  if (!bytes || length != static_cast<size_t>(width) * height * 3) {
    g_free(bytes);
    why = imageFailure("the image library failed");
    return false;
  }
  rgb.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  g_free(bytes);
  return true;
}

// The animation as one tall image, page under page, for libvips' GIF writer. A page is
// scaled when the writer first reads it and dropped soon after: the writer reads top to
// bottom, a few strips at once, so the two latest are all it needs.
struct Pages {
  const Recording* recording = nullptr;
  int width = 0;
  int height = 0;
  std::vector<size_t> screenOf;  // each frame's screen
  std::mutex lock;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> held;  // screens scaled, latest last
  std::string failed;
};

int generatePages(VipsRegion* out, void*, void* a, void*, gboolean*) {
  auto& p = *static_cast<Pages*>(a);
  const VipsRect& r = out->valid;
  const std::lock_guard<std::mutex> hold(p.lock);
  for (int y = r.top; y < r.top + r.height; ++y) {
    const size_t screen = p.screenOf[static_cast<size_t>(y / p.height)];
    auto at = std::find_if(p.held.begin(), p.held.end(), [&](const auto& h) { return h.first == screen; });
    if (at == p.held.end()) {
      std::vector<uint8_t> rgb;
      std::string why;
      if (!scaled(p.recording->screens[screen], p.width, p.height, rgb, why)) {
        if (p.failed.empty()) p.failed = why;
        return -1;
      }
      if (p.held.size() == 2) p.held.erase(p.held.begin());
      p.held.emplace_back(screen, std::move(rgb));
      at = p.held.end() - 1;
    }
    const size_t row = static_cast<size_t>(y % p.height);
    std::memcpy(VIPS_REGION_ADDR(out, r.left, y), at->second.data() + (row * p.width + r.left) * 3,
                static_cast<size_t>(r.width) * 3);
  }
  return 0;
}

}  // namespace

std::error_code startRecording(Recording& recording, const std::filesystem::path& target) {
  recording.screens.clear();
  recording.frames = 0;
  return recording.file.open(target);
}

bool recordScreen(Recording& recording, const host::Frame& screen, uint64_t stoodMs) {
  return host::recordScreen(recording, screen, stoodMs);
}

bool finishRecording(Recording& recording, std::string& error) {
  const std::filesystem::path target = recording.file.target();
  auto fail = [&](const std::string& why) {
    recording.file.abandon();
    recording.screens.clear();
    recording.frames = 0;
    error = host::writeFailure(target, why);
    return false;
  };
  if (!recording.file.isOpen()) return fail("the recording was not started");
  if (recording.screens.empty()) return fail("no picture was shown");
  int width = 0, height = 0;
  host::recordingSize(recording, width, height);
  const ImageStep step;

  // The frames, each the page of a screen; a screen that stands long takes several.
  Pages pages{&recording, width, height, {}, {}, {}, {}};
  std::vector<int> delaysMs;
  uint64_t fromMs = 0;
  for (size_t i = 0; i < recording.screens.size(); ++i) {
    for (const uint32_t cs : host::frameDelaysCs(fromMs, recording.screens[i].stoodMs)) {
      pages.screenOf.push_back(i);
      delaysMs.push_back(static_cast<int>(cs * 10));
    }
    fromMs += recording.screens[i].stoodMs;
  }

  ImageRef animation;
  animation.image = vips_image_new();
  vips_image_init_fields(animation.image, width, height * static_cast<int>(pages.screenOf.size()), 3, VIPS_FORMAT_UCHAR,
                         VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
  if (vips_image_pipelinev(animation.image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) != 0 ||
      vips_image_generate(animation.image, nullptr, generatePages, nullptr, &pages, nullptr) != 0) {
    return fail(imageFailure("the image library failed"));
  }
  vips_image_set_int(animation.image, "page-height", height);
  vips_image_set_array_int(animation.image, "delay", delaysMs.data(), static_cast<int>(delaysMs.size()));
  vips_image_set_int(animation.image, "loop", 0);  // for ever

  Sink sink{&recording.file, {}};
  VipsTargetCustom* out = vips_target_custom_new();
  if (!out) return fail(imageFailure("the image library failed"));
  g_signal_connect(out, "write", G_CALLBACK(writeOut), &sink);
  const int saved = vips_gifsave_target(animation.image, VIPS_TARGET(out), nullptr);
  g_object_unref(out);
  if (sink.failed) {
    imageFailure("");  // the system's reason says more than libvips' "write error"
    return fail(sink.failed.message());
  }
  if (!pages.failed.empty()) {
    imageFailure("");
    return fail(pages.failed);
  }
  if (saved != 0) return fail(imageFailure("the image library failed"));
  recording.screens.clear();
  recording.frames = 0;
  if (const std::error_code ec = recording.file.commit()) {
    error = host::writeFailure(target, ec);
    return false;
  }
  return true;
}

}  // namespace lumi::lumiscope
