// Animated GIF recording through giflib: see gif_display.h. Frames are written as they
// come, one behind, since a frame's delay is known only when the next appears. The size
// of the animation is the largest frame's, known at the end: the screen descriptor and
// each frame's position (centred) are then patched in place.
#include "host/gif_display.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "host/text_dump_display.h"
#include "host/window_scale.h"

namespace lumi::host {

namespace fs = std::filesystem;

namespace {

// Nanoseconds in a hundredth of a second, the unit of a GIF frame's delay.
constexpr uint64_t kNsPerCs = 10'000'000;
constexpr int kMaxDelayCs = 65535;  // the largest delay a frame can carry

// The screens one above the other, as wide as the widest.
Frame stack(const std::vector<Frame>& frames) {
  // A single screen is handed on whole; a stacked frame carries size and pixels but no text cells.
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
        // Pixels that a frame lacks, and the space beside a narrower screen, stay black from the
        // assign above.
        if (from < f.pixels.size()) out.pixels[static_cast<size_t>(top + y) * out.width + x] = f.pixels[from];
      }
    }
    top += std::max(f.height, 0);
  }
  return out;
}

// Squared distance in RGB. The root is not needed because results are only compared, and the
// largest, 3 * 255 * 255 = 195075, fits an int.
int distance(uint32_t a, uint32_t b) {
  const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
  const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// Overwrites two bytes at offset `at`, low byte first as GIF stores its words. It moves the
// stream's position, so ordinary output must be finished before it is used.
bool put16(std::FILE* f, uint64_t at, int value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                              static_cast<unsigned char>(value >> 8 & 0xFF)};
  return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(b, 1, 2, f) == 2;
}

// A screen of a graphics mode that shows something: not all black.
bool showsAPicture(const Frame& f) {
  if (f.text || f.width <= 0 || f.height <= 0) return false;
  return std::any_of(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
}

// The bytes giflib writes, into the safe file; the first failure is kept.
struct Sink {
  SafeFile* file = nullptr;
  std::error_code failed;
};

// giflib's write callback. Returning 0 instead of n makes giflib report a failed write; once an
// error is kept, later calls write nothing, so the first cause survives for write() to report.
int writeToSink(GifFileType* gif, const GifByteType* data, int n) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  if (n < 0) return 0;
  if (!sink->failed) sink->failed = sink->file->write(data, static_cast<size_t>(n));
  return sink->failed ? 0 : n;
}

// A frame's colours as a colour map and an index a pixel: its own colours where they are
// 256 at most, else those giflib's quantizer picks.
bool indexed(const Frame& f, ColorMapObject*& map, std::vector<GifByteType>& pixels) {
  // The caller frees `map`, also when the result is false; it is null if it could not be
  // allocated.
  const size_t n = f.pixels.size();
  pixels.assign(n, 0);
  std::unordered_map<uint32_t, GifByteType> index;
  std::vector<uint32_t> colours;
  bool fits = true;
  for (size_t i = 0; i < n && fits; ++i) {
    const uint32_t c = f.pixels[i] & 0xFFFFFF;
    auto it = index.find(c);
    if (it == index.end()) {
      // A 257th colour ends the exact attempt. The indexes set so far do not matter, since the
      // quantizer fills `pixels` anew.
      if (colours.size() == 256) {
        fits = false;
        break;
      }
      it = index.emplace(c, static_cast<GifByteType>(colours.size())).first;
      colours.push_back(c);
    }
    pixels[i] = it->second;
  }
  map = GifMakeMapObject(256, nullptr);
  if (!map) return false;
  if (fits) {
    for (size_t k = 0; k < colours.size(); ++k) {
      map->Colors[k] = {static_cast<GifByteType>(colours[k] >> 16), static_cast<GifByteType>(colours[k] >> 8),
                        static_cast<GifByteType>(colours[k])};
    }
    return true;
  }
  // The quantizer takes the channels as separate planes and reads width * height entries from
  // each, so the frame must hold that many pixels.
  std::vector<GifByteType> red(n), green(n), blue(n);
  for (size_t i = 0; i < n; ++i) {
    red[i] = static_cast<GifByteType>(f.pixels[i] >> 16);
    green[i] = static_cast<GifByteType>(f.pixels[i] >> 8);
    blue[i] = static_cast<GifByteType>(f.pixels[i]);
  }
  int size = 256;
  return GifQuantizeBuffer(static_cast<unsigned>(f.width), static_cast<unsigned>(f.height), &size, red.data(),
                           green.data(), blue.data(), pixels.data(), map->Colors) == GIF_OK;
}

}  // namespace

// giflib's write callback for GifDisplay. The running count in written_ is what lets writeFrame
// note where each image descriptor lies; a short write returns fewer than n, which giflib takes as
// failure.
int writeOut(GifFileType* gif, const unsigned char* data, int n) {
  auto* self = static_cast<GifDisplay*>(gif->UserData);
  const size_t done = std::fwrite(data, 1, static_cast<size_t>(n), self->out_);
  self->written_ += done;
  return static_cast<int>(done);
}

// The stream in out_ belongs to file_. When a step here throws, the destructor does not run, but
// file_ as a finished member is still destroyed.
GifDisplay::GifDisplay(const fs::path& file) : path_(file) {
  if (const std::error_code ec = file_.open(file)) throw std::runtime_error(writeFailure(path_, ec));
  out_ = file_.stream();
  if (!out_) throw std::runtime_error(writeFailure(path_, std::error_code(errno, std::system_category())));
  int error = 0;
  gif_ = EGifOpen(this, writeOut, &error);
  if (!gif_) throw std::runtime_error(writeFailure(path_, GifErrorString(error)));
  // Selects GIF89a, which the delay and loop extensions need. It must come before the screen
  // descriptor, because giflib writes the signature along with that.
  EGifSetGifVersion(gif_, true);
}

// An unfinished recording goes with file_.
GifDisplay::~GifDisplay() {
  // close() clears gif_, so this acts only on a recording that was cut short. giflib still writes
  // its trailer through writeOut here, while out_ is usable because members are destroyed after
  // this body.
  if (gif_) EGifCloseFile(gif_, nullptr);
}

// The first frame is dated 0 instead of its time of change, so the time before it appeared counts
// as its own.
void GifDisplay::tick(uint64_t machineNs, const FrameSource& screens) {
  if (watch_.observe(machineNs, screens)) take(pending_.present ? watch_.changedAt() : 0, screens);
}

// A change the watch still holds is taken without further waiting, and its start is capped at the
// end of the run. The last frame then lasts until machineNs, and only after that can close() patch
// the sizes.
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
  // Told before the early returns below, so that a redraw without a difference also counts as
  // taken.
  watch_.taken();
  if (frames.empty()) return;
  Frame frame = stack(frames);
  // A redraw of what is showing already: the frame showing stands on.
  if (pending_.present && samePicture(frame, pending_.frame)) return;
  // The frame that was showing ends where the new one starts; only now is its delay known.
  writePending(startNs);
  pending_.present = true;
  pending_.frame = std::move(frame);
  pending_.startNs = startNs;
}

void GifDisplay::writePending(uint64_t endNs) {
  if (!pending_.present || !gif_) return;
  // Rounded on the running total, so that the delays add up to the machine time.
  const uint64_t endCs = (endNs + kNsPerCs / 2) / kNsPerCs;
  // Frame ends at 16, 33 and 50 ms round to 2, 3 and 5 cs, giving delays of 2, 1 and 2. Rounding
  // each duration by itself would give 2, 2 and 2, one too many. An end that is not past the total
  // gives 0.
  uint64_t delay = endCs > writtenCs_ ? endCs - writtenCs_ : 0;
  writtenCs_ = std::max(writtenCs_, endCs);
  // Runs at least once, so a frame with delay 0 is still written. A longer stand is split by
  // repeating the frame: 70000 cs becomes 65535 and 4465.
  do {
    const int part = static_cast<int>(std::min<uint64_t>(delay, kMaxDelayCs));
    writeFrame(pending_.frame, part);
    delay -= static_cast<uint64_t>(part);
  } while (delay > 0);
  pending_.present = false;
}

void GifDisplay::writeFrame(const Frame& frame, int delayCs) {
  // A GIF image needs at least one pixel, so an empty frame becomes a single black one.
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
        // Starts at 1 because `at` is already 0; on a tie the earlier colour stays. The result
        // goes into `index`, so the search runs once for each surplus colour.
        for (size_t k = 1; k < colours.size(); ++k) {
          if (distance(colours[k], c) < distance(colours[at], c)) at = static_cast<GifByteType>(k);
        }
      }
      it = index.emplace(c, at).first;
    }
    pixels[i] = it->second;
  }
  if (colours.empty()) colours.push_back(0);
  // giflib makes colour maps only in powers of two: 5 colours need 3 bits and 8 entries, 256 need
  // 8 bits.
  int bits = 1;
  while ((1u << bits) < colours.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (size_t k = 0; k < colours.size(); ++k) {
    map->Colors[k] = {static_cast<GifByteType>(colours[k] >> 16), static_cast<GifByteType>(colours[k] >> 8),
                      static_cast<GifByteType>(colours[k])};
  }

  bool ok = true;
  // No image noted yet means this is the first frame, so the screen descriptor and loop extension
  // go out now. The size given is this frame's own and stands only until close() patches it.
  if (imageAt_.empty()) {
    ok = EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_OK;
    // Loop for ever.
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  }
  GraphicsControlBlock gcb{};
  // Clears the frame's area before the next one. Frames differ in size and are centred, so a
  // larger one would otherwise show around a smaller one that follows.
  gcb.DisposalMode = DISPOSE_BACKGROUND;
  gcb.DelayTime = delayCs;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const size_t extLen = EGifGCBToExtension(&gcb, ext);
  ok = ok && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) == GIF_OK;
  // Must be read after the extension and before the descriptor is put: it is then the offset of
  // the descriptor's separator byte, with left at +1 and top at +3, where close() patches them.
  imageAt_.push_back(written_);
  imageWidth_.push_back(width);
  imageHeight_.push_back(height);
  ok = ok && EGifPutImageDesc(gif_, 0, 0, width, height, false, map) == GIF_OK;
  for (int y = 0; ok && y < height; ++y) {
    ok = EGifPutLine(gif_, pixels.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
  }
  // Freed before the throw below so that both outcomes release it; giflib keeps its own copy for
  // the image.
  GifFreeMapObject(map);
  maxWidth_ = std::max(maxWidth_, width);
  maxHeight_ = std::max(maxHeight_, height);
  if (!ok) throw std::runtime_error(writeFailure(path_, GifErrorString(gif_->Error)));
}

// giflib must finish first, since the patches move the stream's position. gif_ is cleared before a
// throw is possible, so the destructor does not close it a second time.
void GifDisplay::close() {
  if (!gif_) return;
  int error = 0;
  const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  if (!ok) throw std::runtime_error(writeFailure(path_, GifErrorString(error)));
  // The animation is as large as its largest frame; smaller frames sit in its middle.
  bool patched = put16(out_, 6, maxWidth_) && put16(out_, 8, maxHeight_);
  // In an animation 640 wide, a frame 320 wide gets left = (640 - 320) / 2 = 160. The first failed
  // patch ends the loop and keeps the file from being committed.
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

GifPicturesDisplay::GifPicturesDisplay(const fs::path& file, std::string program)
    : path_(file), program_(std::move(program)) {
  // Opened before the run, so a path that cannot be written fails here and not after the recording
  // is done.
  if (const std::error_code ec = file_.open(file)) throw std::runtime_error(writeFailure(path_, ec));
}

void GifPicturesDisplay::tick(uint64_t machineNs, const FrameSource& screens) {
  if (over_) return;
  look(machineNs, screens);
  for (size_t s = 0; s < seen_.size(); ++s) {
    const Seen& at = seen_[s];
    // Taken once its generation has stood for kSettleNs, and not again until it changes. look()
    // has just set changedAt to this time or left an earlier one, so the unsigned difference
    // cannot wrap while machine time runs forward.
    if (at.generation != at.taken && machineNs - at.changedAt >= SettleWatch::kSettleNs) {
      take(machineNs, screens, static_cast<int>(s));
    }
  }
}

// One round is enough: stop() closes the recording, and returning true asks the program to end.
// The file itself is written in finish().
bool GifPicturesDisplay::roundDone(uint64_t machineNs, const FrameSource& screens) {
  stop(machineNs, screens);
  return true;
}

void GifPicturesDisplay::finish(uint64_t machineNs, const FrameSource& screens, int exitCode) {
  stop(machineNs, screens);
  // The reason a run could not start comes before the recording it leaves empty.
  printStartUpError(screens, exitCode);
  if (full_) {
    std::cerr << program_ << ": a recording holds at most " << kMaxRecordedFrames << " frames: it ends there\n";
  }
  write();
}

// When each screen changed last, and when the picture on show began to go.
void GifPicturesDisplay::look(uint64_t machineNs, const FrameSource& screens) {
  const size_t count = static_cast<size_t>(std::max(screens.screenCount(), 0));
  // On a new screen count the notes start afresh. Both counters get the same value, so a screen
  // has nothing to take until its generation is seen to differ.
  if (seen_.size() != count) seen_.assign(count, Seen{~uint64_t{0}, ~uint64_t{0}, machineNs});
  for (size_t s = 0; s < count; ++s) {
    const uint64_t g = screens.screenGeneration(static_cast<int>(s));
    if (g == seen_[s].generation) continue;
    seen_[s].generation = g;
    seen_[s].changedAt = machineNs;
  }
  const auto on = static_cast<size_t>(showing_.screen);
  // Only the first change is noted, so a slow redraw does not lengthen the old picture's stand.
  // take() withdraws the note if the same picture comes back.
  if (showing_.present && !showing_.leftNs && on < count && seen_[on].generation != showing_.generation) {
    showing_.leftNs = seen_[on].changedAt;
  }
}

// Screen `s` has settled: a picture when it is in a graphics mode and not black.
void GifPicturesDisplay::take(uint64_t machineNs, const FrameSource& screens, int s) {
  Seen& at = seen_[static_cast<size_t>(s)];
  // Marked before the frame is judged, so a text or black screen is not rendered again until it
  // changes.
  at.taken = at.generation;
  Frame frame;
  screens.renderScreen(s, frame);
  if (!showsAPicture(frame)) {
    // Only the screen that holds the picture can end it by going blank; a blank on another screen
    // leaves it standing.
    if (showing_.present && showing_.screen == s) end(showing_.leftNs.value_or(machineNs));
    return;
  }
  if (showing_.present && samePicture(frame, showing_.frame)) {
    // Drawn again as it was: it stands on.
    showing_.screen = s;
    // Without the new generation here, look() would take the redraw for the picture's leaving.
    showing_.generation = at.generation;
    showing_.leftNs.reset();
    return;
  }
  // The old picture ends when it began to go and the new one counts from its last change. If
  // drawing runs from 5.0 to 5.4 s, those 0.4 s belong to neither and are left out of the
  // recording.
  end(showing_.leftNs.value_or(machineNs));
  showing_.present = true;
  showing_.frame = std::move(frame);
  showing_.screen = s;
  showing_.generation = at.generation;
  showing_.fromNs = at.changedAt;
  showing_.leftNs.reset();
}

void GifPicturesDisplay::end(uint64_t endNs) {
  if (!showing_.present) return;
  showing_.present = false;
  // Rounded to the nearest millisecond: 1,600,000 ns gives 2, and 499,999 ns gives 0, which drops
  // the picture. The max turns an end before the start into 0 instead of a wrapped value.
  const uint64_t stoodMs = (std::max(endNs, showing_.fromNs) - showing_.fromNs + 500'000) / 1'000'000;
  if (stoodMs == 0 || full_) return;
  if (!recordScreen(recorded_, showing_.frame, stoodMs)) full_ = true;
}

// The run goes no further for the recording: the picture on show ends now or when it
// began to go.
void GifPicturesDisplay::stop(uint64_t machineNs, const FrameSource& screens) {
  // Both roundDone() and finish() come here; the second call must not add anything.
  if (over_) return;
  look(machineNs, screens);
  // Screens that changed but have not settled are taken as they stand, so a picture drawn just
  // before the end is kept.
  for (size_t s = 0; s < seen_.size(); ++s) {
    if (seen_[s].generation != seen_[s].taken) take(machineNs, screens, static_cast<int>(s));
  }
  end(showing_.leftNs.value_or(machineNs));
  over_ = true;
}

// Does not return, so callers in write() can rely on what they checked. The file is given up and
// the recorded screens are released first.
void GifPicturesDisplay::failWrite(const std::string& why) {
  file_.abandon();
  recorded_ = {};
  throw std::runtime_error(writeFailure(path_, why));
}

void GifPicturesDisplay::write() {
  if (!file_.isOpen()) return;
  if (recorded_.screens.empty()) failWrite("no picture was shown");
  int width = 0, height = 0;
  // The size is known before anything is written, so unlike GifDisplay this needs no patching
  // afterwards.
  recordingSize(recorded_, width, height);
  Sink sink{&file_, {}};
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, writeToSink, &error);
  if (!gif) failWrite(GifErrorString(error));
  EGifSetGifVersion(gif, true);
  const GifByteType loop[3] = {1, 0, 0};  // for ever
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK &&
            EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
            EGifPutExtensionTrailer(gif) == GIF_OK;
  // Start of the current picture on the recording's own time, the sum of the stands before it.
  uint64_t fromMs = 0;
  for (const RecordedScreen& screen : recorded_.screens) {
    if (!ok) break;
    const Frame scaled = scaleAsTheWindow(frameOf(screen), width, height);
    ColorMapObject* map = nullptr;
    std::vector<GifByteType> pixels;
    ok = indexed(scaled, map, pixels);
    // A picture may need several delays; the whole image is then written once for each, from the
    // same map and indexes.
    for (const uint32_t cs : frameDelaysCs(fromMs, screen.stoodMs)) {
      GraphicsControlBlock gcb{};
      // Each image covers the full screen area, so nothing has to be cleared between them.
      gcb.DisposalMode = DISPOSE_DO_NOT;
      gcb.DelayTime = static_cast<int>(cs);
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      const size_t extLen = EGifGCBToExtension(&gcb, ext);
      ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) == GIF_OK &&
           EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
      for (int y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
      }
    }
    GifFreeMapObject(map);
    fromMs += screen.stoodMs;
  }
  // Read before closing, which frees `gif`. The close comes first in the next condition so that it
  // also runs after a failure.
  const int gifError = gif->Error;
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  // The sink's error is reported first because it holds the system's cause, where giflib knows
  // only that a write failed.
  if (sink.failed) failWrite(sink.failed.message());
  if (!ok) failWrite(GifErrorString(gifError ? gifError : error));
  recorded_ = {};
  if (const std::error_code ec = file_.commit()) throw std::runtime_error(writeFailure(path_, ec));
}

}  // namespace lumi::host
