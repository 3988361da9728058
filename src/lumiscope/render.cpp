// `lumiscope render`: see render.h. The machine is started once to learn what vpslides
// makes of it; then each picture is probed, planned and, when it is not a GIF, RLE or
// MacPaint file, converted in a scratch directory, and shown on a PC of its own by a
// one-picture show. Workers take the pictures in name order; a printer reports them in
// that order as they complete, so that the output reads the same on one thread or many.
#include "lumiscope/render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "host/placement.h"
#include "host/safe_file.h"
#include "lumiscope/command_words.h"
#include "lumiscope/compare.h"
#include "lumiscope/convert.h"
#include "lumiscope/image_library.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/scale.h"
#include "lumiscope/scratch_dir.h"
#include "lumiscope/started_show.h"
#include "lumiscope/view_plan.h"
#include "slides/main.h"

namespace lumi::lumiscope {

namespace fs = std::filesystem;

namespace {

// Settles the options, the picture list and a target path for each picture first, then lets worker
// threads render while the calling thread prints. A bad option, a machine that does not start or a
// scratch directory that cannot be made ends the run with 2 before any worker exists. After that a
// failure is text returned by renderOne, so it costs only its own picture. Workers and printer
// share the outcomes, guarded by one mutex, and an atomic counter that hands out the pictures; the
// lists, the facts and the configuration are only read by then.
constexpr int kMaxSide = 8192;

// The bracketed options come from the command table's entry for "render", which must exist because
// its pointer is followed unchecked; only the longer descriptions below are written by hand.
std::string usage() {
  std::string options;
  for (const CommandOption& o : findCommand("render")->options) options += std::string(" [") + o.name + o.value + "]";
  return "Usage: lumiscope render PICTURE|DIRECTORY..." + options +
         "\n       [--machine=PROFILE] [host options] [DOS options]\n"
         "Writes each picture as the adapter shows it, as a PNG without captions: the\n"
         "screen vpslides leaves it on in the mode --mode names (by default the richest the\n"
         "machine shows, as lumiscope view picks it). Pictures other than GIF, RLE and\n"
         "MacPaint are fitted to the screen as lumiscope view fits them. A directory stands\n"
         "for the files in it.\n"
         "\n"
         "  -o OUT.png      where the PNG goes (one picture only)\n"
         "  --out-dir=DIR   the PNGs go into DIR (made when missing), each named as its\n"
         "                  picture with .png; by default into the current directory\n"
         "  --mode=LETTER   the display mode letter for GIF pictures\n"
         "  --size=SIZE     native: the screen's own pixels; 4:3 (default): the smallest\n"
         "                  4:3 area as wide and as high as the screen, reached as the window\n"
         "                  scales (whole pixels, then one smooth step); WxH: that size,\n"
         "                  the 4:3 area centred in it on black\n"
         "  -j N            N pictures at a time, each on a PC of its own (default: one per\n"
         "                  core)\n"
         "\n"
         "The written files are listed on standard output in name order; on a terminal a\n"
         "progress line shows on standard error. A picture that cannot be shown is named\n"
         "there and the others go on. Exit code: 0 when every picture was written, 1 when\n"
         "one or more were not, 2 for a bad command line or a machine vpslides refuses.\n"
         "\n";
}

// The frame as PNG bytes.
bool encodePng(const host::Frame& f, std::vector<uint8_t>& png, std::string& error) {
  // Declared before the image reference so that it is destroyed after it: the image is released
  // while the step still stands.
  const ImageStep step;
  ImageRef in;
  in.image = imageOfFrame(f, error);
  void* buffer = nullptr;
  size_t length = 0;
  if (!in.image) return false;
  if (vips_pngsave_buffer(in.image, &buffer, &length, "strip", TRUE, nullptr) != 0) {
    error = imageFailure("the image library failed");
    return false;
  }
  // The library allocated the buffer, so the bytes are copied out and the buffer goes back through
  // g_free, not delete.
  png.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  g_free(buffer);
  return true;
}

// Through the one safe write: a unique name beside the target, fsync, then rename.
bool writeFile(const fs::path& target, const std::vector<uint8_t>& bytes, std::string& error) {
  const std::error_code ec = host::writeFileSafely(target, bytes.data(), bytes.size());
  if (ec) error = host::writeFailure(target, ec);
  return !ec;
}

// The pictures of the words: files as given, directories as the regular files in them.
std::vector<std::string> expandPictures(const std::vector<std::string>& words) {
  std::vector<std::string> pictures;
  for (const std::string& w : words) {
    std::error_code ec;
    // A word that cannot be examined counts as a file, so it stays in the list and is reported by
    // name when it is probed.
    if (fs::is_directory(w, ec)) {
      std::vector<std::string> inside;
      for (const auto& e : fs::directory_iterator(w, ec)) {
        // Subdirectories are not descended into.
        if (e.is_regular_file(ec)) inside.push_back(e.path().string());
      }
      std::sort(inside.begin(), inside.end());
      pictures.insert(pictures.end(), inside.begin(), inside.end());
    } else {
      pictures.push_back(w);
    }
  }
  // Sorts by the whole path, byte by byte, so "B.gif" comes before "a.gif". Repeated words stay in
  // the list; the target check in runRender deals with them. This order is also the order of
  // numbering and reporting.
  std::stable_sort(pictures.begin(), pictures.end());
  return pictures;
}

// One per picture, at the picture's index. Once workers run, it is read and written under
// runRender's lock; a target clash sets it before they start.
struct Outcome {
  bool done = false;
  std::string problem;  // empty when written
};

// Rounds to whole seconds and treats a negative time as zero: 75.4 gives "1:15", 3661 gives
// "1:01:01".
std::string clock(double seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

std::optional<RenderSize> parseRenderSize(const std::string& text) {
  if (text == "native") return RenderSize{RenderSize::Kind::Native, 0, 0};
  if (text == "4:3") return RenderSize{RenderSize::Kind::FourThree, 0, 0};
  const auto x = text.find('x');
  // At most 11 characters with a digit on each side of the x leave no number longer than 9 digits,
  // so std::stoi below cannot overflow an int.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the first x is exempt from the digit test, so a second x, a sign or a space refuses the
    // text.
    if (i != x && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return RenderSize{RenderSize::Kind::Exact, w, h};
}

void renderedSize(const RenderSize& size, int width, int height, int& outWidth, int& outHeight) {
  switch (size.kind) {
    case RenderSize::Kind::Native:
      outWidth = width;
      outHeight = height;
      break;
    case RenderSize::Kind::FourThree:
      host::fourThreeSize(width, height, outWidth, outHeight);
      break;
    // The screen's own size plays no part here; scaleAsTheWindow centres the picture in whatever
    // area is asked for.
    case RenderSize::Kind::Exact:
      outWidth = size.width;
      outHeight = size.height;
      break;
  }
}

std::string progressLine(size_t done, size_t total, double seconds) {
  std::ostringstream s;
  s << done << "/" << total << " pictures";
  // Without a finished picture or elapsed time there is no rate, and dividing by it would give no
  // usable time left. With 12 of 100 done in 1.5 seconds the rate is 8.0 and the remaining 88 take
  // 11 seconds, "0:11".
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char r[32];
    std::snprintf(r, sizeof r, "%.1f", rate);
    s << "  " << r << " a second  " << clock(static_cast<double>(total - done) / rate) << " left";
  }
  return s.str();
}

int runRender(int argc, char** argv) {
  const std::string me = argv[0];
  CommandWords words;
  std::string output, outDir;
  RenderSize size;
  char mode = 0;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    const auto eq = w.find('=');
    // Without an equals sign eq is npos and name is the whole word, so "--mode" alone reaches the
    // --mode branch with an empty value and is refused there.
    const std::string name = w.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
    // Checked before either branch advances i, so that argv[++i] below always has a word to read.
    if ((w == "-o" || w == "-j") && i + 1 == argc) {
      std::cerr << me << ": " << w << " needs a value\n";
      return 2;
    }
    if (w == "-o") {
      output = argv[++i];
    } else if (w == "-j") {
      const std::string n = argv[++i];
      // The four-digit limit is tested before std::stoi runs, which keeps the number in range; "0"
      // and "0000" fail the last test.
      if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
        std::cerr << me << ": bad -j " << quoteName(n) << ": a number of threads, 1 to 9999\n";
        return 2;
      }
      threads = static_cast<unsigned>(std::stoi(n));
    } else if (name == "--out-dir" && !value.empty()) {
      outDir = value;
    } else if (name == "--mode") {
      // The cast to unsigned char is needed because std::toupper is undefined for negative values.
      // A lower-case letter is accepted and raised: g becomes G.
      const char letter = value.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))) : 0;
      // A zero letter must be refused first, since strchr would find it at the string's
      // terminator.
      if (!letter || !std::strchr(kModeLetters, letter)) {
        std::cerr << me << ": bad --mode " << quoteName(value) << ": one mode letter, 1 to 9 or A to Z\n";
        return 2;
      }
      mode = letter;
    } else if (name == "--size") {
      const auto parsed = parseRenderSize(value);
      if (!parsed) {
        std::cerr << me << ": bad --size " << quoteName(value) << ": native, 4:3 or WxH\n";
        return 2;
      }
      size = *parsed;
    } else {
      // Whatever no branch took is kept for the shared option parser or as a picture name,
      // including "--out-dir=" with nothing after it.
      words.add(w);
    }
  }
  int exitCode = 0;
  const auto host = commandOptions(me, words.hostAndDos(), argv[0], usage(), "", exitCode);
  if (!host) return exitCode;
  const std::vector<std::string> pictures = expandPictures(words.operands);
  if (pictures.empty()) {
    std::cerr << me << ": name the pictures (see --help)\n";
    return 2;
  }
  // Counted after directories are expanded, so -o with a directory is accepted when that directory
  // holds exactly one file.
  if (!output.empty() && (pictures.size() > 1 || !outDir.empty())) {
    std::cerr << me << ": -o takes one picture and no --out-dir; --out-dir=DIR takes many\n";
    return 2;
  }
  std::string error;
  if (!startImageLibrary(argv[0], error)) {
    std::cerr << me << ": " << error << "\n";
    return 2;
  }
  std::error_code ec;
  // An existing directory is tested for first because create_directories returns false when it had
  // nothing to create.
  if (!outDir.empty() && !fs::is_directory(outDir, ec) && !fs::create_directories(outDir, ec)) {
    std::cerr << me << ": cannot make " << quoteName(outDir) << ": " << ec.message() << "\n";
    return 2;
  }

  // Where each picture goes; two pictures of one name would write one file.
  std::vector<fs::path> targets(pictures.size());
  std::vector<Outcome> outcomes(pictures.size());
  std::map<fs::path, size_t> claimed;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const fs::path name = fs::path(pictures[i]).filename().replace_extension(".png");
    targets[i] = !output.empty() ? fs::path(output) : outDir.empty() ? name : fs::path(outDir) / name;
    // Canonical paths make two spellings of one file compare equal, even when the file does not
    // exist yet.
    const fs::path key = fs::weakly_canonical(targets[i], ec);
    // emplace keeps the first claim. With a.bmp and a.gif both going to a.png, a.bmp sorts first
    // and is written, and a.gif is marked done with a problem that names a.bmp. A picture named
    // twice is caught the same way.
    const auto [at, fresh] = claimed.emplace(key, i);
    // Marking the outcome done here is what makes the workers pass the picture over.
    if (!fresh) {
      outcomes[i] = {true, "writes the same file as " + quoteName(pictures[at->second])};
    } else if (fs::equivalent(pictures[i], targets[i], ec)) {
      outcomes[i] = {true, "would be written over itself; use -o or --out-dir"};
    }
  }

  pc::MachineConfig config = host->machine;
  // Set before startShow and before the per-picture copies, so the trial start and every rendered
  // show run under the same kind of clock.
  config.clock = pc::ClockKind::Virtual;
  const ShowFacts facts = startShow(config);
  if (!facts.started) {
    std::cerr << me << ": " << facts.startMessage << "\n";
    return 2;
  }
  // Lives until runRender returns, after the workers are joined; its destructor also removes the
  // files that a failed picture leaves behind.
  const ScratchDir scratchDir;
  if (!scratchDir.ok()) {
    std::cerr << me << ": cannot make a scratch directory\n";
    return 2;
  }
  const fs::path scratch = scratchDir.path();

  // One picture, start to end; its outcome's problem is empty when it was written.
  auto renderOne = [&](size_t i) -> std::string {
    ViewPicture picture;
    std::string why;
    std::error_code local;
    // The path must be absolute: a link made in the scratch directory resolves a relative target
    // from there, not from the user's current directory.
    const std::string source = fs::absolute(pictures[i], local).string();
    // The picture is named in front of the message already.
    auto unnamed = [&](std::string message) {
      return message.rfind(source + ": ", 0) == 0 ? message.substr(source.size() + 2) : message;
    };
    if (!probePicture(source, kDefaultMaxPixels, picture, why)) return unnamed(why);
    ViewOptions options;
    options.mode = mode;
    options.delaySeconds = 1;
    options.once = true;
    ViewPlan plan = planView({picture}, options, facts);
    // Asked before anything is converted or started, so an impossible mode costs no run.
    if (!modeScreen(plan.mode, facts)) return "this machine shows no mode " + std::string(1, plan.mode);
    PreparedFile& f = plan.files[0];
    const std::string tag = std::to_string(i + 1);
    // The picture's number keeps the workers' files apart in the one scratch directory. The first
    // picture becomes P1.GIF when it is converted and otherwise keeps the extension of its planned
    // DOS name.
    const std::string name = "P" + tag + (f.convert ? ".GIF" : fs::path(f.dosName).extension().string());
    // The script line holds the old name from its second character on. It must be replaced before
    // dosName changes, because the old name's length says how much to cut.
    f.lines.replace(1, f.dosName.size(), name);
    f.dosName = name;
    const fs::path file = scratch / name;
    if (f.convert) {
      if (!convertPicture(f, kDefaultMaxPixels, file.string(), why)) return unnamed(why);
    } else {
      std::error_code e;
      fs::create_symlink(f.source, file, e);
      if (e) return e.message();
    }
    const std::string scriptName = "R" + tag + ".SCR";
    {
      // The stream closes at the end of this block, so the script is complete on disk before the
      // machine opens it. The flush brings a write error out while it can still be reported.
      std::ofstream script(scratch / scriptName, std::ios::binary);
      script << viewScript(plan);
      if (!script.flush()) return "cannot write into the scratch directory";
    }
    pc::MachineConfig own = config;
    own.args.push_back(scriptName);
    // Declared outside the try block so that it outlives the machine that draws on it; its picture
    // is read after the machine is gone.
    SnapshotKeeper keeper;
    std::ostringstream out, diag;
    // An exception from the machine becomes this picture's problem. If it left the worker thread
    // it would end the whole process through std::terminate.
    try {
      pc::Machine machine(own, keeper, out);
      // The script and the picture are named without a path, so the machine has to start in the
      // scratch directory to find them.
      machine.dos().setCurrentDirectory(machine.dos().dosPath(scratch.string()));
      slides::RunSlides(machine, diag);
    } catch (const std::exception& e) {
      return e.what();
    }
    std::error_code e;
    // Removed picture by picture so that a long batch does not pile up converted files; a failure
    // is ignored because the scratch directory is emptied at the end anyway.
    fs::remove(file, e);
    fs::remove(scratch / scriptName, e);
    if (!keeper.picture()) return "nothing shown";
    const host::Frame& shown = *keeper.picture();
    int width = 0, height = 0;
    renderedSize(size, shown.width, shown.height, width, height);
    std::optional<host::Frame> scaled;
    if (size.kind != RenderSize::Kind::Native) {
      scaled = scaleAsTheWindow(shown, width, height, why);
      if (!scaled) return why;
    }
    std::vector<uint8_t> png;
    if (!encodePng(scaled ? *scaled : shown, png, why) || !writeFile(targets[i], png, why)) return why;
    return "";
  };

  std::mutex lock;
  std::condition_variable changed;
  std::atomic<size_t> next{0};
  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  const auto start = std::chrono::steady_clock::now();
  auto work = [&] {
    // The atomic increment gives each index to one worker only. Each worker stops at its first
    // index past the end, so the counter may finish above the number of pictures.
    for (size_t i; (i = next++) < pictures.size();) {
      {
        std::lock_guard<std::mutex> hold(lock);
        if (outcomes[i].done) continue;
      }
      // Runs without the lock; holding it here would let only one picture render at a time.
      std::string problem = renderOne(i);
      std::lock_guard<std::mutex> hold(lock);
      outcomes[i] = {true, std::move(problem)};
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // Never more threads than pictures: -j 8 with three pictures starts three.
  for (unsigned t = 0; t < std::min<size_t>(threads, pictures.size()); ++t) workers.emplace_back(work);

  // The printer: each picture in name order once it is done, the progress line beneath.
  int failed = 0;
  {
    std::unique_lock<std::mutex> hold(lock);
    size_t reported = 0, finished = 0;
    while (reported < pictures.size()) {
      // The lock is released only while waiting here. The time limit matters: clashes marked
      // before the workers started send no notice, and one sent before this wait is missed, so the
      // outcomes are looked at again after 250 ms at the latest. It also keeps the progress line
      // moving.
      changed.wait_for(hold, std::chrono::milliseconds(250));
      finished = static_cast<size_t>(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done; }));
      // Wipes the progress line first, so that file names and messages do not land on top of it.
      if (showProgress) std::cerr << "\r\033[K";
      // Stops at the first unfinished picture. With pictures 1 and 3 done, only 1 is printed,
      // while the progress line already counts 2.
      for (; reported < pictures.size() && outcomes[reported].done; ++reported) {
        const Outcome& o = outcomes[reported];
        if (o.problem.empty()) {
          std::cout << quoteName(targets[reported].string()) << "\n";
        } else {
          ++failed;
          std::cerr << me << ": " << quoteName(pictures[reported]) << ": " << quoteName(o.problem) << "\n";
        }
      }
      // Flushed before the progress line is written, so that on a terminal the names appear above
      // it.
      std::cout.flush();
      if (showProgress && reported < pictures.size()) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cerr << progressLine(finished, pictures.size(), seconds) << std::flush;
      }
    }
  }
  // Joined before the locals the workers use go away; destroying a thread that is still joinable
  // would also end the process.
  for (std::thread& t : workers) t.join();
  return failed > 0 ? 1 : 0;
}

}  // namespace lumi::lumiscope
