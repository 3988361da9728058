// Decoding speed of the slide show's GIF decoder against giflib (DGifGetLine),
// stb_image and, when the build was given its source, Wuffs, on the same files in the
// same run. The pictures are made with netpbm when
// the benchmark starts: large 256-colour ones (smooth and dithered, plain and
// interlaced, as wide as the decoder's 1444-pixel rows allow) and small ones. The
// decoder runs the whole GIF path of the show (header, block loop, colour set-up, row
// hand-off with the keyboard poll through the virtual BIOS) into a writer that copies
// each row into a host picture, as giflib's caller does. The per-row work is measured
// on its own too. At the end a table gives each decoder's pixels per second and its
// ratio to giflib, and ours to Wuffs', from CPU time so that a busy host skews the
// figures less. With --paired, it times only our decoder against Wuffs, in pairs of runs
// close together in time (see runPairs), which a busy host disturbs least.
//
// The display paths (see kPaths) time what the user sees: the show's own display set-up
// for an M command's letter on a virtual card, then the decoder into the mode's store
// and show writers, through the card into its video memory. A second table gives their
// pixels per second and, in pairs, their ratio to Wuffs decoding into a plain buffer.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stb/stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decode/detect.h"
#include "decode/gif_parser.h"
#include "decode/read_block.h"
#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "pc/video/driver_card.h"
#include "slides/main.h"
#include "slides/script.h"
#include "slides/show.h"
#include "textscreen/services.h"
#include "video/driver.h"
#include "video/show.h"
#include "video/writers.h"
#include "show_player.h"

#ifdef LUMI_WUFFS_HEADER
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include LUMI_WUFFS_HEADER
#endif

namespace {

using namespace lumi;
using namespace lumi::bench;
using Bytes = std::vector<uint8_t>;

// A benchmark picture.
struct Picture {
  std::string name;  // shown in the results
  std::string path;  // the GIF file
  Bytes bytes;       // its contents
  int width;         // size
  int height;
};

// A show whose row sink copies every row into a host picture.
struct CopyingShow : slides::SlideShow, decode::RowSink {
  using SlideShow::SlideShow;
  void packRow(const uint8_t*, uint16_t, pc::FarPtr, uint16_t, uint16_t) override {}
  void putRow(const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column, pc::FarPtr,
              uint16_t) override {
    if (y >= height || column >= width) return;
    const size_t count = std::min<size_t>(n, static_cast<size_t>(width - column));
    std::memcpy(canvas.data() + static_cast<size_t>(y) * width + column, pixels, count);
  }
  std::vector<uint8_t> canvas;  // the picture, row after row
  int width = 0;                // canvas size
  int height = 0;
};

// One virtual PC with the show's read block, the picture file open, and the copying
// writer.
struct Player {
  explicit Player(const Picture& p) {
    pc::MachineConfig config;
    config.clock = pc::ClockKind::Virtual;
    config.timeLimitSec = 0xFFFFFFFF;  // each row's keyboard poll moves virtual time 1 ms
    config.memoryKb = 600;
    machine = std::make_unique<pc::Machine>(config, display, out);
    show = std::make_unique<CopyingShow>(*machine);
    decode::layoutReadBlock(*machine, show->decode.mem, decode::kMediumCapacity);
    const uint16_t rows = 200;
    show->decode.mem.pictureBuffer = *machine->heap().allocate(rows * 640u);
    show->decode.mem.pictureRows = rows;
    show->canvas.assign(static_cast<size_t>(p.width) * p.height, 0);
    show->width = p.width;
    show->height = p.height;
    sink = show.get();
    const auto handle = machine->dos().open(machine->dos().dosPath(p.path), pc::OpenMode::Read);
    decode::detectKind(show->decoder(), handle.value);
    decode::RowOutput r = decode::loadRowOutput(machine->bus(), show->decode.mem);
    r.screenWidth = 0xFFFF;
    r.screenHeight = 0xFFFF;
    r.bufferRows = rows;
    for (int i = 0; i < 256; ++i) r.colourMap[i] = static_cast<uint8_t>(i);
    decode::storeRowOutput(machine->bus(), show->decode.mem, r);
  }
  // The M command's calling order: header, then the block loop from the first block. Not
  // inlined, so that a profiler can count one decoding (valgrind --toggle-collect).
  [[gnu::noinline]] uint16_t play() {
    decode::rewindToHeader(show->decoder());
    decode::readScreenHeader(show->decoder());
    decode::readBlocks(show->decoder(), *sink);
    return show->decode.decodeResult;
  }

  host::NullDisplay display;            // nothing is shown
  std::ostringstream out;               // standard output of the PC
  std::unique_ptr<pc::Machine> machine; // the PC
  std::unique_ptr<CopyingShow> show;    // the program's state
  decode::RowSink* sink = nullptr;      // the row hand-off
};

// giflib over bytes in memory.
struct MemorySource {
  const Bytes* bytes;  // the file
  size_t at;           // next byte
};

int readMemory(GifFileType* gif, GifByteType* dst, int n) {
  auto* src = static_cast<MemorySource*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n), src->bytes->size() - src->at);
  std::memcpy(dst, src->bytes->data() + src->at, take);
  src->at += take;
  return static_cast<int>(take);
}

// Decodes every image with DGifGetLine into the picture, interlaced rows in their places.
bool giflibDecode(const Bytes& file, std::vector<uint8_t>& canvas, int width) {
  MemorySource src{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, readMemory, &error);
  if (!gif) return false;
  bool ok = false;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == TERMINATE_RECORD_TYPE) {
      ok = true;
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
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    const GifImageDesc& d = gif->Image;
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    bool good = true;
    for (int pass = 0; pass < (d.Interlace ? 4 : 1) && good; ++pass) {
      for (int y = d.Interlace ? start[pass] : 0; y < d.Height && good; y += d.Interlace ? step[pass] : 1) {
        good = DGifGetLine(gif, canvas.data() + static_cast<size_t>(d.Top + y) * width + d.Left, d.Width) == GIF_OK;
      }
    }
    if (!good) break;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

#ifdef LUMI_WUFFS_HEADER
// Wuffs into an indexed picture: the 1024-byte palette, then the pixels.
struct WuffsDecoder {
  explicit WuffsDecoder(const Picture& p)
      : decoder(static_cast<wuffs_gif__decoder*>(std::malloc(sizeof__wuffs_gif__decoder()))),
        buffer(WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH + size_t(p.width) * p.height) {}
  ~WuffsDecoder() { std::free(decoder); }
  WuffsDecoder(const WuffsDecoder&) = delete;
  WuffsDecoder& operator=(const WuffsDecoder&) = delete;

  // Decodes every frame of `file`; false on any error. Not inlined, as play() above.
  [[gnu::noinline]] bool decode(const Bytes& file) {
    // As Wuffs' own benchmarks do: the large tables inside are left for it to fill.
    if (wuffs_gif__decoder__initialize(decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                       WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED)
            .repr) {
      return false;
    }
    wuffs_base__io_buffer src =
        wuffs_base__ptr_u8__reader(const_cast<uint8_t*>(file.data()), file.size(), true);
    wuffs_base__image_config config{};
    if (wuffs_gif__decoder__decode_image_config(decoder, &config, &src).repr) return false;
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE,
                                  wuffs_base__pixel_config__width(&config.pixcfg),
                                  wuffs_base__pixel_config__height(&config.pixcfg));
    if (wuffs_base__pixel_buffer__set_from_slice(&pixels, &config.pixcfg,
                                                 wuffs_base__make_slice_u8(buffer.data(), buffer.size()))
            .repr) {
      return false;
    }
    work.resize(wuffs_gif__decoder__workbuf_len(decoder).max_incl);
    for (;;) {
      const wuffs_base__status status =
          wuffs_gif__decoder__decode_frame(decoder, &pixels, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                           wuffs_base__make_slice_u8(work.data(), work.size()), nullptr);
      if (status.repr == wuffs_base__note__end_of_data) return true;
      if (status.repr) return false;
    }
  }
  // The decoded picture's first pixel; rows follow at its width.
  const uint8_t* picture() const { return pixels.private_impl.planes[0].ptr; }

  wuffs_gif__decoder* decoder;  // its state, some 20 KB
  std::vector<uint8_t> buffer;  // palette and pixels
  std::vector<uint8_t> work;    // its work buffer
  wuffs_base__pixel_buffer pixels{};
};

void BM_Wuffs(benchmark::State& state, const Picture* p) {
  WuffsDecoder wuffs(*p);
  std::vector<uint8_t> reference(static_cast<size_t>(p->width) * p->height);
  if (!wuffs.decode(p->bytes) || !giflibDecode(p->bytes, reference, p->width) ||
      std::memcmp(wuffs.picture(), reference.data(), reference.size()) != 0) {
    state.SkipWithError("the picture differs from giflib's");
    return;
  }
  for (auto _ : state) {
    if (!wuffs.decode(p->bytes)) state.SkipWithError("Wuffs failed");
    benchmark::DoNotOptimize(wuffs.buffer.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(p->width) * p->height * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
#endif

void BM_Lumiscope(benchmark::State& state, const Picture* p) {
  Player player(*p);
  // The figures only compare like with like when both give the same picture.
  std::vector<uint8_t> reference(static_cast<size_t>(p->width) * p->height);
  if (player.play() != 0 || !giflibDecode(p->bytes, reference, p->width) ||
      player.show->canvas != reference) {
    state.SkipWithError("the picture differs from giflib's");
    return;
  }
  for (auto _ : state) {
    if (player.play() != 0) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(player.show->canvas.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(p->width) * p->height * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_Path(benchmark::State& state, const Picture* p, const DisplayPath* path, const std::string* driverFile) {
  if (const std::string why = checkPath(p->path, *path, *driverFile); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  ShowPlayer player(p->path, *path, *driverFile, true);
  for (auto _ : state) {
    if (player.play() != 0) state.SkipWithError("decoding failed");
  }
  state.counters["pixels/s"] = benchmark::Counter(double(p->width) * p->height * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_Giflib(benchmark::State& state, const Picture* p) {
  std::vector<uint8_t> canvas(static_cast<size_t>(p->width) * p->height);
  for (auto _ : state) {
    if (!giflibDecode(p->bytes, canvas, p->width)) state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(canvas.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(p->width) * p->height * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_StbImage(benchmark::State& state, const Picture* p) {
  for (auto _ : state) {
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(p->bytes.data(), static_cast<int>(p->bytes.size()), &w, &h, &comp, 0);
    if (!rgba) state.SkipWithError("stb_image failed");
    benchmark::DoNotOptimize(rgba);
    stbi_image_free(rgba);
  }
  state.counters["pixels/s"] = benchmark::Counter(double(p->width) * p->height * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The three parts of the per-row work, for a 1024-pixel row.
void BM_RowColourMap(benchmark::State& state) {
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(255 - i);
  std::vector<uint8_t> row(1024);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    for (auto& px : row) px = map[px];
    benchmark::DoNotOptimize(row.data());
  }
}

void BM_RowWriterCall(benchmark::State& state, const Picture* p) {
  Player player(*p);
  std::vector<uint8_t> row(1024, 5);
  uint16_t y = 0;
  for (auto _ : state) {
    player.sink->putRow(row.data(), 1024, y, 0, pc::FarPtr{}, 0);
    y = static_cast<uint16_t>((y + 1) % 1024);
  }
}

void BM_RowKeyboardPoll(benchmark::State& state, const Picture* p) {
  Player player(*p);
  for (auto _ : state) benchmark::DoNotOptimize(player.machine->keyboard().peekKey());
}

// Collects the CPU time per iteration of every benchmark for the closing table (the host
// may be shared): the median over the repetitions when there are several.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[name] = r.GetAdjustedCPUTime();
      } else if (r.run_type == Run::RT_Iteration) {
        sums[name].first += r.GetAdjustedCPUTime();
        ++sums[name].second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of a benchmark in its unit; 0 when it did not run.
  double seconds(const std::string& name) const {
    if (const auto it = medians.find(name); it != medians.end()) return it->second;
    const auto it = sums.find(name);
    return it == sums.end() ? 0.0 : it->second.first / it->second.second;
  }

 private:
  std::map<std::string, double> medians;                // median aggregates
  std::map<std::string, std::pair<double, int>> sums;   // total and count of the single runs
};

constexpr int kPairs = 300;  // pairs of runs per picture

// What paired runs found: sorted ratios (Wuffs' time over ours) and each side's fastest.
struct Pairs {
  std::vector<double> ratios;  // sorted
  double oursUs = 0;           // our fastest decoding
  double theirsUs = 0;         // Wuffs' fastest
  double median() const { return ratios[ratios.size() / 2]; }
};

#ifdef LUMI_WUFFS_HEADER
// Paired runs: batches of our decodings and of Wuffs' on the same picture, one after the
// other, many times. A host shared with other work slows both sides of a pair alike, so
// the median of the pairs' ratios stays put where a table of separate runs wanders.
template <typename Play>
Pairs runPairs(const Picture& p, Play&& play) {
  using Clock = std::chrono::steady_clock;
  WuffsDecoder wuffs(p);
  const int batch = std::max(1, static_cast<int>(3e5 / (double(p.width) * p.height)));
  Pairs out;
  std::vector<double> ours, theirs;
  for (int i = 0; i < kPairs; ++i) {
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < batch; ++k) play();
    const Clock::time_point t1 = Clock::now();
    for (int k = 0; k < batch; ++k) wuffs.decode(p.bytes);
    const Clock::time_point t2 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / batch);
    theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / batch);
    out.ratios.push_back(theirs.back() / ours.back());
  }
  std::sort(out.ratios.begin(), out.ratios.end());
  out.oursUs = *std::min_element(ours.begin(), ours.end());
  out.theirsUs = *std::min_element(theirs.begin(), theirs.end());
  return out;
}

Pairs runPairs(const Picture& p) {
  Player player(p);
  return runPairs(p, [&] { player.play(); });
}

// A display path against Wuffs; no pairs when the path fails its check.
std::optional<Pairs> runPathPairs(const Picture& p, const DisplayPath& path, const std::string& driverFile) {
  if (!checkPath(p.path, path, driverFile).empty()) return std::nullopt;
  ShowPlayer player(p.path, path, driverFile, true);
  return runPairs(p, [&] { player.play(); });
}

void printPair(const std::string& name, const Pairs& r) {
  std::printf("%-41s ours %10.2f us  wuffs %10.2f us (fastest)  vs wuffs %.3f (median of %d pairs; quartiles %.3f %.3f)\n",
              name.c_str(), r.oursUs, r.theirsUs, r.median(), kPairs, r.ratios[kPairs / 4], r.ratios[kPairs * 3 / 4]);
}

// --paired[=part of a name]: every picture and path whose "path/picture" name holds it.
bool printPairs(const std::vector<std::unique_ptr<Picture>>& pictures, const std::string& only,
                const std::string& driverFile) {
  for (const auto& p : pictures) {
    if (("lumiscope/" + p->name).find(only) != std::string::npos) printPair("lumiscope/" + p->name, runPairs(*p));
    for (const DisplayPath& path : kPaths) {
      const std::string name = std::string(path.name) + "/" + p->name;
      if (name.find(only) == std::string::npos) continue;
      if (const std::optional<Pairs> r = runPathPairs(*p, path, driverFile)) {
        printPair(name, *r);
      } else {
        std::printf("%-41s %s\n", name.c_str(), checkPath(p->path, path, driverFile).c_str());
      }
    }
  }
  return true;
}
#else
bool printPairs(const std::vector<std::unique_ptr<Picture>>&, const std::string&, const std::string&) {
  std::cerr << "--paired needs Wuffs (LUMI_WUFFS_SOURCE)\n";
  return false;
}
#endif

bool make(const std::string& pipeline, const std::string& path) {
  const std::string command = "bash -o pipefail -c '{ " + pipeline + " > " + path + "; } 2>/dev/null'";
  return std::system(command.c_str()) == 0;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // --paired[=part of a picture's name]: paired runs against Wuffs instead of the benchmarks.
  std::optional<std::string> paired;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--paired") paired = "";
    if (arg.rfind("--paired=", 0) == 0) paired = arg.substr(9);
  }
  char tmpl[] = "/tmp/lumiBenchXXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;

  struct Recipe {
    std::string name;      // shown in the results
    std::string pipeline;  // netpbm commands writing the GIF
    int width, height;     // its size
  };
  // ppmforge makes a square of the larger side, hence the cut.
  auto planet = [](int w, int h, const std::string& quant, const std::string& gif) {
    return "ppmforge -width=" + std::to_string(w) + " -height=" + std::to_string(h) +
           " -seed=7 | pamcut -width=" + std::to_string(w) + " -height=" + std::to_string(h) +
           " | pnmquant " + quant + " | pamtogif " + gif;
  };
  const std::vector<Recipe> recipes = {
      {"1024x1024_smooth", planet(1024, 1024, "256", ""), 1024, 1024},
      {"1024x1024_smooth_interlaced", planet(1024, 1024, "256", "-interlace"), 1024, 1024},
      {"1024x1024_dithered", planet(1024, 1024, "-fs 256", ""), 1024, 1024},
      {"1024x1024_dithered_interlaced", planet(1024, 1024, "-fs 256", "-interlace"), 1024, 1024},
      {"1400x3000_smooth", planet(1400, 3000, "256", ""), 1400, 3000},
      {"1400x3000_dithered_interlaced", planet(1400, 3000, "-fs 256", "-interlace"), 1400, 3000},
      {"320x200_dithered", planet(320, 200, "-fs 256", ""), 320, 200},
      {"64x64_16colours", planet(64, 64, "-fs 16", ""), 64, 64},
      {"32x32_2colours", "ppmpat -g2 32 32 | pamtogif", 32, 32},
  };
  std::cerr << "Making the pictures with netpbm in " << dir << " ...\n";
  std::vector<std::unique_ptr<Picture>> pictures;
  for (const Recipe& r : recipes) {
    auto p = std::make_unique<Picture>(Picture{r.name, dir + "/" + std::to_string(pictures.size()) + ".gif", {}, r.width, r.height});
    if (!make(r.pipeline, p->path)) {
      std::cerr << "could not make " << r.name << " (is netpbm installed?)\n";
      return 1;
    }
    p->bytes = readFile(p->path);
    if (p->bytes.size() < 13) return 1;
    // netpbm may round a size; the logical screen is what counts.
    p->width = p->bytes[6] | p->bytes[7] << 8;
    p->height = p->bytes[8] | p->bytes[9] << 8;
    pictures.push_back(std::move(p));
  }
  // The driver file of the "S" path.
  const std::string driverFile = dir + "/video.drv";
  {
    const std::vector<uint8_t> image = pc::buildDriverImage({{640, 480, 256, 6, 0, 8, 1}});
    std::ofstream f(driverFile, std::ios::binary);
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  if (paired) {
    if (!printPairs(pictures, *paired, driverFile)) return 1;
    benchmark::Shutdown();
    return 0;
  }
  for (const auto& p : pictures) {
    benchmark::RegisterBenchmark(("lumiscope/" + p->name).c_str(), BM_Lumiscope, p.get())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("giflib/" + p->name).c_str(), BM_Giflib, p.get())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("stb_image/" + p->name).c_str(), BM_StbImage, p.get())->Unit(benchmark::kMicrosecond);
#ifdef LUMI_WUFFS_HEADER
    benchmark::RegisterBenchmark(("wuffs/" + p->name).c_str(), BM_Wuffs, p.get())->Unit(benchmark::kMicrosecond);
#endif
    for (const DisplayPath& path : kPaths) {
      benchmark::RegisterBenchmark((std::string(path.name) + "/" + p->name).c_str(), BM_Path, p.get(), &path,
                                   &driverFile)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("row/colour_map_1024", BM_RowColourMap);
  benchmark::RegisterBenchmark("row/writer_call_1024", BM_RowWriterCall, pictures.front().get());
  benchmark::RegisterBenchmark("row/keyboard_poll", BM_RowKeyboardPoll, pictures.front().get());

  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The last column times us against Wuffs once more in pairs (see runPairs): separate
  // runs, as in the columns before it, wander with the host's load.
  std::printf("\n%-32s %15s %13s %10s %12s %9s %10s %12s %9s %9s\n", "picture", "lumiscope Mpx/s",
              "giflib Mpx/s", "stb Mpx/s", "wuffs Mpx/s", "vs giflib", "stb/giflib", "wuffs/giflib", "vs wuffs",
              "paired");
  auto rateOf = [&](const std::string& who, const Picture& p) {
    const double us = reporter.seconds(who + "/" + p.name);  // the benchmarks' unit
    return us == 0 ? 0.0 : double(p.width) * p.height / 1e6 / (us / 1e6);
  };
  for (const auto& p : pictures) {
    auto rate = [&](const std::string& who) { return rateOf(who, *p); };
    const double ours = rate("lumiscope"), gif = rate("giflib"), stb = rate("stb_image"), wuffs = rate("wuffs");
    if (gif == 0) continue;
    std::printf("%-32s %15.1f %13.1f %10.1f %12.1f %8.2fx %9.2fx %11.2fx", p->name.c_str(), ours, gif, stb, wuffs,
                ours / gif, stb / gif, wuffs / gif);
    if (wuffs > 0) {
#ifdef LUMI_WUFFS_HEADER
      std::printf(" %8.2fx %8.2fx\n", ours / wuffs, runPairs(*p).median());
#endif
    } else {
      std::printf(" %9s %9s\n", "-", "-");
    }
  }

  // The display paths: pixels per second, and against Wuffs in pairs.
  std::printf("\n%-32s", "display path, Mpx/s (paired)");
  for (const DisplayPath& path : kPaths) std::printf(" %19s", path.name);
  std::printf("\n");
  for (const auto& p : pictures) {
    bool any = false;
    for (const DisplayPath& path : kPaths) any = any || rateOf(path.name, *p) > 0;
    if (!any) continue;
    std::printf("%-32s", p->name.c_str());
    for (const DisplayPath& path : kPaths) {
      const double rate = rateOf(path.name, *p);
      if (rate == 0) {
        std::printf(" %19s", "-");
        continue;
      }
#ifdef LUMI_WUFFS_HEADER
      const std::optional<Pairs> r = runPathPairs(*p, path, driverFile);
      std::printf(" %9.1f (%6.2fx)", rate, r ? r->median() : 0.0);
#else
      std::printf(" %9.1f %9s", rate, "");
#endif
    }
    std::printf("\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  benchmark::Shutdown();
  return 0;
}
