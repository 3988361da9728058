// `lumiscope view`: see view.h. The words are sorted into view options, host options,
// vpslides' DOS options and pictures; the pictures are probed, and the show (view_show.h)
// plays them through vpslides in this process, from a scratch directory that the virtual
// MS-DOS has as its current directory.
#include "lumiscope/view.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "lumiscope/command_words.h"
#include "lumiscope/compare.h"
#include "lumiscope/convert.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/scratch_dir.h"
#include "lumiscope/view_plan.h"
#include "lumiscope/view_show.h"
#include "lumiscope/version.h"
#include "launch/host_options.h"

namespace lumi::lumiscope {

namespace fs = std::filesystem;

namespace {

// Turns the command's words into a ViewShow and hands it to runViewShow. runView keeps view's own
// options and passes the remaining words to CommandWords, whose host and DOS words go through
// commandOptions and whose operands collect expands into file paths. Each path is then probed, and
// only pictures that pass join the show. The order counts: the words are judged first, then the
// image library starts, and the scratch directory is made once there is something to play.
std::string usage() {
  return
      "Usage: lumiscope view [host options] [view options] [DOS options] PICTURE|DIRECTORY...\n"
      "Plays pictures one after another through vpslides on the virtual PC. GIF, RLE and\n"
      "MacPaint files are shown as they are; JPEG, PNG, WebP, TIFF and HEIF (through\n"
      "libvips), BMP, PGM, PPM and TGA (through stb_image) are fitted to the screen (as a\n"
      "4:3 monitor shows it) and reduced to a palette with dithering first. Other formats\n"
      "(SVG, PDF, PBM, JPEG XL, JPEG 2000 ...) are not read: libvips reads them only through\n"
      "loaders it does not trust with hostile files, and those are blocked. A directory\n"
      "stands for the pictures in it, in name order.\n"
      "\n"
      "Keys: q, Esc, Ctrl-C or Ctrl-\\ (closing the window) end the show; Space, Right\n"
      "or PgDn show the next picture, Left, PgUp or Backspace the one before, Home and End\n"
      "the first and the last; Tab and Shift-Tab show the same picture on the next or\n"
      "the previous machine of --machines. The window's title (the terminal's status\n"
      "line) names the picture, its number, the machine and the mode.\n"
      "\n"
      "With --display=gif:FILE the pictures alone are recorded, one round, each for its\n"
      "delay, at the monitor's 4:3 shape (640x480, or larger for a larger screen), as one\n"
      "GIF that loops.\n"
      "\n"
      "View options:\n"
      "  --mode=LETTER   the display mode letter for GIF pictures; by default the richest\n"
      "                  the machine shows: 8 on vga and mcga, 7 on ega, 1 on cga, H on\n"
      "                  herc and mono, R on pcjr with the DOS option #J\n"
      "  --delay=S       seconds each picture stays (default 5; whole seconds, a fraction\n"
      "                  is rounded)\n"
      "  --once          end after the last picture (else the show starts again)\n"
      "  -r, --recursive the pictures in the folders inside a folder too\n"
      "  --machines=LIST the machines Tab goes through, each with an optional mode letter:\n"
      "                  --machines=cga:1,ega,vga; by default compare's: cga:1 to cga:4,\n"
      "                  cga:H, herc:H, pcjr:R (with #J), ega:7, vga:9, vga:P, vga:Z, vga:8\n"
      "  --no-fit        no fitting: a larger picture is panned to its far corner\n"
      "  --colours=N     colours of a converted picture: 2, 4, 8, 16, 32, 64, 128 or 256\n"
      "                  (default 256); the adapter's own colour rules do the rest\n"
      "  --max-pixels=N  the most pixels a picture may have (default 268435456, 2^28); an\n"
      "                  eighth of it for BMP, PGM, PPM, TGA and HEIF, decoded whole\n"
      "An option's value may also follow as the next word (--delay 2); -h is --help.\n"
      "DOS options (+C, #J, /A, ...; see vpslides --help) go to vpslides.\n"
      "Exit code: the show's; 2 when nothing could be shown.\n"
      "\n";
}

// from_chars accepts no leading blank or plus sign, and ptr must reach the end, so "12x" and " 12"
// are refused, as is a number too large for Int. A number outside lo..hi is refused too but has
// already been stored in `out`, so a caller must not use `out` after false.
template <typename Int>
bool parseInt(const std::string& text, Int lo, Int hi, Int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

// The files a word names: the word itself, or the regular files of a folder in name
// order (with `recursive`, those of the folders inside it too, each folder in turn).
// `folders` counts the folders a non-recursive walk passed over.
std::vector<std::string> collect(const std::string& word, bool recursive, int& folders) {
  std::error_code ec;
  folders = 0;
  // A path that does not exist is no directory either, so it comes back as a single file and
  // probePicture decides about it. The test follows links: a link to a folder named on the command
  // line is walked, unlike one found inside a folder.
  if (!fs::is_directory(word, ec)) return {word};
  std::vector<std::string> files, inside;
  // With an error code given, a folder that cannot be opened yields the end iterator: the loop
  // does not run and the list stays empty.
  for (const auto& entry : fs::directory_iterator(word, fs::directory_options::skip_permission_denied, ec)) {
    std::error_code e2;
    // Both tests follow links, so a link to a picture counts as a file. Entries that are neither,
    // such as sockets or broken links, are dropped.
    if (entry.is_regular_file(e2)) {
      files.push_back(entry.path().string());
    } else if (entry.is_directory(e2)) {
      inside.push_back(entry.path().string());
    }
  }
  // The iterator's order is unspecified. This sorts by byte value, so "10.gif" comes before
  // "2.gif" and "Z.gif" before "a.gif".
  std::sort(files.begin(), files.end());
  if (!recursive) {
    folders = static_cast<int>(inside.size());
    return files;
  }
  std::sort(inside.begin(), inside.end());
  // A folder's own files precede those of its subfolders: a/z.gif plays before a/b/1.gif.
  for (const std::string& d : inside) {
    // A link to a folder is not followed: it could lead back up the tree.
    if (fs::is_symlink(d, ec)) continue;
    int ignored = 0;
    const std::vector<std::string> more = collect(d, true, ignored);
    files.insert(files.end(), more.begin(), more.end());
  }
  return files;
}

// A --delay in seconds, a fraction allowed; the show pauses in whole seconds, so it is
// rounded, and a pause asked for stays at least one second.
bool parseDelay(const std::string& text, int& seconds) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // The fixed format stops at an exponent, so "1e3" leaves ptr short of the end and fails.
  // from_chars does read "nan" and "inf": the negated comparison catches the first, since NaN
  // compares false with everything, and the upper limit the second.
  if (text.empty() || ec != std::errc() || ptr != end || !(value >= 0) || value > 3600) return false;
  // 2.5 becomes 3, and 0.2 would round to 0 but is raised to 1. Only an exact zero gives 0, for
  // which planView writes no pause at all.
  seconds = value > 0 ? std::max(1, static_cast<int>(std::lround(value))) : 0;
  return true;
}

}  // namespace

int runView(int argc, char** argv) {
  const std::string me = argv[0];
  ViewOptions options;
  uint64_t maxPixels = kDefaultMaxPixels;
  bool recursive = false;
  std::vector<MachineChoice> machines = defaultPanels();
  CommandWords words;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    // Only the first '=' splits the word. Without one, substr(0, npos) makes the whole word the
    // name, and the value is empty just as for "--delay=", so the number parsers refuse both.
    const auto eq = w.find('=');
    const std::string name = w.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
    std::error_code ec;
    // Values of any other length fall through to the second --mode branch below, which reports
    // them, so this one has to come first. The cast keeps toupper defined for bytes above 127.
    if (name == "--mode" && value.size() == 1) {
      options.mode = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    } else if (name == "--delay") {
      if (!parseDelay(value, options.delaySeconds)) {
        std::cerr << me << ": bad --delay " << quoteName(value) << ": a number of seconds, 0 to 3600\n";
        return 2;
      }
    } else if (name == "--max-pixels") {
      if (!parseInt<uint64_t>(value, 1, kMaxPixelsLimit, maxPixels)) {
        std::cerr << me << ": bad --max-pixels " << quoteName(value) << ": a number of pixels, 1 to "
                  << kMaxPixelsLimit << "\n";
        return 2;
      }
    } else if (name == "--machines") {
      std::string why;
      auto list = parsePanels(value, why);
      if (!list) {
        std::cerr << me << ": bad --machines: " << quoteName(why) << "\n";
        return 2;
      }
      // The given list replaces the default one entirely, and a later --machines replaces an
      // earlier one.
      machines = std::move(*list);
    } else if (w == "--recursive") {
      recursive = true;
    } else if (w == "--once") {
      options.once = true;
    } else if (w == "--no-fit") {
      options.fit = false;
    } else if (name == "--colours" || name == "--colors") {
      int n = 0;
      // n & (n - 1) clears the lowest set bit, which leaves zero only for a power of two: 64 & 63
      // is 0, while 96 & 95 is 64 and is refused.
      if (!parseInt(value, 2, 256, n) || (n & (n - 1)) != 0) {
        std::cerr << me << ": bad --colours " << quoteName(value) << ": 2, 4, 8, 16, 32, 64, 128 or 256\n";
        return 2;
      }
      options.colours = n;
    } else if (name == "--mode") {
      std::cerr << me << ": bad --mode " << quoteName(value) << ": one mode letter\n";
      return 2;
    } else {
      words.add(w);
    }
  }

  int exitCode = 0;
  // No options back means the run ends here with the code commandOptions stored. The check for
  // operands follows it, so a run that ends here needs no picture named.
  const auto host = commandOptions(me, words.hostAndDos(), argv[0], usage(), launch::hostOptionsHelp(), exitCode);
  if (!host) return exitCode;
  if (words.operands.empty()) {
    std::cerr << me << ": name the pictures to show (see --help)\n";
    return 2;
  }

  std::string error;
  if (!startImageLibrary(argv[0], error)) {
    std::cerr << me << ": " << error << "\n";
    return 2;
  }
  std::vector<ViewPicture> pictures;
  for (const std::string& w : words.operands) {
    int folders = 0;
    // Remembered to tell afterwards whether this word added any picture.
    const size_t before = pictures.size();
    for (const std::string& path : collect(w, recursive, folders)) {
      ViewPicture p;
      std::error_code ec;
      // Paths are made absolute because the show links unconverted pictures into the scratch
      // directory, and a relative link target would be looked up from there instead of from the
      // user's directory.
      const std::string absolute = fs::absolute(path, ec).string();
      if (pictures.size() >= kMaxViewPictures) {
        std::cerr << me << ": at most " << kMaxViewPictures << " pictures are shown\n";
        break;
      }
      // A picture that fails its probe is reported and passed over without ending the command. If
      // no absolute path could be made, the path is tried as it was given.
      if (probePicture(ec ? path : absolute, maxPixels, p, error)) {
        pictures.push_back(p);
      } else {
        std::cerr << me << ": skipped " << quoteName(path) << ": " << quoteName(error) << "\n";
      }
    }
    std::error_code ec;
    // Only folders get this message, since a single file that failed has already been named above.
    // The hint about -r depends on the count from collect, which stays 0 in a recursive walk.
    if (pictures.size() == before && fs::is_directory(w, ec)) {
      std::cerr << me << ": nothing to show in the folder " << quoteName(w)
                << (folders > 0 ? " (the folders inside it are walked with -r)" : "") << "\n";
    }
  }
  if (pictures.empty()) {
    std::cerr << me << ": nothing to show\n";
    return 2;
  }

  // A local of this function, so the directory outlasts runViewShow, which keeps its script, links
  // and converted pictures there.
  ScratchDir scratch;
  if (!scratch.ok()) {
    std::cerr << me << ": cannot make a scratch directory\n";
    return 2;
  }
  ViewShow show;
  show.me = me;
  show.host = *host;
  show.pictures = std::move(pictures);
  show.options = options;
  show.machines = std::move(machines);
  // The converter gets the same pixel limit the pictures were probed with.
  show.maxPixels = maxPixels;
  show.scratchDir = scratch.path();
  return runViewShow(show);
}

}  // namespace lumi::lumiscope
