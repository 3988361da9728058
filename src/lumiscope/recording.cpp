// A show recorded as an animated GIF: see recording.h. At the end each screen becomes a
// page of one tall image that libvips computes as it is read (colours looked up, scaled as
// the window does), and its GIF writer quantizes page by page, so that no more than one
// scaled screen is held at a time.
#include "lumiscope/recording.h"

#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "lumiscope/image_library.h"
#include "lumiscope/render.h"
#include "lumiscope/scale.h"

namespace lumi::lumiscope {

namespace {

// The screen as it is kept: palette indices where it has at most 256 colours.
RecordedScreen keep(const host::Frame& f) {
  RecordedScreen s;
  s.width = f.width;
  s.height = f.height;
  s.pixels.resize(f.pixels.size());
  std::unordered_map<uint32_t, uint8_t> index;
  uint32_t last = 0;
  uint8_t lastIndex = 0;
  bool any = false;
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    const uint32_t c = f.pixels[i] & 0xFFFFFF;
    if (!any || c != last) {
      auto at = index.find(c);
      if (at == index.end()) {
        if (s.palette.size() == 256) {
          s.palette.clear();
          s.pixels.resize(f.pixels.size() * 3);
          for (size_t k = 0; k < f.pixels.size(); ++k) {
            s.pixels[k * 3] = static_cast<uint8_t>(f.pixels[k] >> 16);
            s.pixels[k * 3 + 1] = static_cast<uint8_t>(f.pixels[k] >> 8);
            s.pixels[k * 3 + 2] = static_cast<uint8_t>(f.pixels[k]);
          }
          return s;
        }
        at = index.emplace(c, static_cast<uint8_t>(s.palette.size())).first;
        s.palette.push_back(c);
      }
      any = true;
      last = c;
      lastIndex = at->second;
    }
    s.pixels[i] = lastIndex;
  }
  return s;
}

// The GIF frames a screen takes: the running total of the time is rounded, so that the
// delays add up to the time the screens stood, and a time longer than a frame can carry
// is shared out over several.
std::vector<uint32_t> delaysCs(uint64_t fromMs, uint64_t stoodMs) {
  const uint64_t cs = (fromMs + stoodMs + 5) / 10 - (fromMs + 5) / 10;
  const uint64_t parts = std::max<uint64_t>(1, (cs + kMaxFrameCs - 1) / kMaxFrameCs);
  std::vector<uint32_t> out;
  for (uint64_t i = 0; i < parts; ++i) out.push_back(static_cast<uint32_t>(cs / parts + (i < cs % parts ? 1 : 0)));
  return out;
}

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

}  // namespace

std::error_code startRecording(Recording& recording, const std::filesystem::path& target) {
  recording.screens.clear();
  recording.frames = 0;
  return recording.file.open(target);
}

bool recordScreen(Recording& recording, const host::Frame& screen, uint64_t stoodMs) {
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() != static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height)) {
    return true;
  }
  uint64_t fromMs = 0;
  for (const RecordedScreen& s : recording.screens) fromMs += s.stoodMs;
  const size_t frames = delaysCs(fromMs, stoodMs).size();
  if (recording.frames + frames > kMaxRecordedFrames) return false;
  recording.screens.push_back(keep(screen));
  recording.screens.back().stoodMs = stoodMs;
  recording.frames += frames;
  return true;
}

void recordingSize(const Recording& recording, int& width, int& height) {
  int w = 640, h = 480;
  for (const RecordedScreen& s : recording.screens) {
    w = std::max(w, s.width);
    h = std::max(h, s.height);
  }
  renderedSize(RenderSize{}, w, h, width, height);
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
  recordingSize(recording, width, height);
  const ImageStep step;

  // Each screen's page, as often as it takes frames; the images hold their inputs.
  std::vector<std::unique_ptr<ImageRef>> pages;
  std::vector<std::vector<uint8_t>> luts;
  std::vector<VipsImage*> frames;
  std::vector<int> delaysMs;
  uint64_t fromMs = 0;
  for (RecordedScreen& s : recording.screens) {
    const int bands = s.palette.empty() ? 3 : 1;
    ImageRef kept, rgb;
    kept.image = vips_image_new_from_memory(s.pixels.data(), s.pixels.size(), s.width, s.height, bands,
                                            VIPS_FORMAT_UCHAR);
    if (!kept.image) return fail(imageFailure("the image library failed"));
    VipsImage* screen = kept.image;
    if (!s.palette.empty()) {
      std::vector<uint8_t>& lut = luts.emplace_back(256 * 3, 0);
      for (size_t i = 0; i < s.palette.size(); ++i) {
        lut[i * 3] = static_cast<uint8_t>(s.palette[i] >> 16);
        lut[i * 3 + 1] = static_cast<uint8_t>(s.palette[i] >> 8);
        lut[i * 3 + 2] = static_cast<uint8_t>(s.palette[i]);
      }
      ImageRef table;
      table.image = vips_image_new_from_memory(lut.data(), lut.size(), 256, 1, 3, VIPS_FORMAT_UCHAR);
      if (!table.image || vips_maplut(kept.image, &rgb.image, table.image, nullptr) != 0) {
        return fail(imageFailure("the image library failed"));
      }
      screen = rgb.image;
    }
    auto& page = pages.emplace_back(std::make_unique<ImageRef>());
    std::string why;
    if (!placeAsTheWindow(screen, width, height, *page, why)) return fail(why);
    for (const uint32_t cs : delaysCs(fromMs, s.stoodMs)) {
      frames.push_back(page->image);
      delaysMs.push_back(static_cast<int>(cs * 10));
    }
    fromMs += s.stoodMs;
  }

  ImageRef joined, animation;
  if (vips_arrayjoin(frames.data(), &joined.image, static_cast<int>(frames.size()), "across", 1, nullptr) != 0 ||
      vips_copy(joined.image, &animation.image, nullptr) != 0) {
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
