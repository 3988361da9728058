// The web page's program: vpslides and vpsetup on the virtual PC, and the planning step
// of `lumiscope view` for the pictures a user opens, called from the page's script
// (web/lumiscope.js). Nothing starts by itself: the page runs one program at a time.
//
// The programs wait as they do on Linux (a key wait polls and sleeps, a pause sleeps); the
// build routes the C library's nanosleep, under std::this_thread::sleep_for, to
// emscripten_sleep, and Asyncify turns each sleep into a turn of the browser's event
// loop, so an idle key wait leaves the page idle.
#include <emscripten.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdarg>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/web/canvas_display.h"
#include "launch/host_main.h"
#include "launch/host_options.h"
#include "lumiscope/labelled_screens.h"
#include "lumiscope/picture_head.h"
#include "lumiscope/picture_start.h"
#include "lumiscope/started_show.h"
#include "lumiscope/view_plan.h"
#include "pc/machine/machine.h"
#include "setup/editor.h"
#include "setup/form.h"
#include "slides/main.h"
#include "slides/show.h"
#include "slides/title.h"

namespace {

namespace fs = std::filesystem;
namespace ls = lumi::lumiscope;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    out.push_back(line.substr(start, tab - start));
  }
  out.push_back(line.substr(start));
  return out;
}

int number(const std::string& s, int fallback) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  return end != s.c_str() && *end == '\0' && v >= -1000000 && v <= 1000000 ? static_cast<int>(v) : fallback;
}

// A name as the page sends it, written by encodeURIComponent: any character may be in it.
std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char byte = 0;
    if (s[i] == '%' && i + 2 < s.size() &&
        std::from_chars(s.data() + i + 1, s.data() + i + 3, byte, 16).ptr == s.data() + i + 3) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A DOS file name's part before the dot, in capitals: "P0001" for "p0001.gif".
std::string stemOf(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return stem;
}

char* copyOut(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// What a file is to the show. The page's own decoders read it first (width > 0 when they
// could), as libvips does for `lumiscope view`: a photo may hold the RLE escape by chance.
bool probe(const std::string& path, int width, int height, ls::ViewPicture& picture, std::string& why) {
  picture.source = path;
  std::vector<uint8_t> head(ls::kHeadBytes);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be read";
    return false;
  }
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  const std::optional<ls::HeadKind> shown = ls::kindFromHead(head.data(), static_cast<size_t>(in.gcount()));
  if (shown && shown->kind == ls::SourceKind::Gif) {
    picture.kind = ls::SourceKind::Gif;
    picture.width = shown->width;
    picture.height = shown->height;
    return true;
  }
  if (width > 0 && height > 0) {
    picture.kind = ls::SourceKind::Convert;
    picture.width = width;
    picture.height = height;
    return true;
  }
  if (shown) {
    picture.kind = shown->kind;
    return true;
  }
  why = "not a picture the page can read";
  return false;
}

// vpslides on the page. The page's request to end the run (it is about to start another)
// ends it at once, as view's keys end a PC's run: vpslides writes no file that a cut
// could spoil. A picture show of the page's making starts as view's PCs do
// (lumiscope/picture_start.h), unseen until its first picture, and says which picture
// is on show as view does.
class PageSlides final : public lumi::host::Display {
 public:
  // labels: each picture's label by its DOS name's stem ("P0001"); none for a show that
  // is not a picture show.
  explicit PageSlides(std::map<std::string, std::string> labels) : labels_(std::move(labels)) {}

  // hostMain's steer: the page's front end is `chosen`.
  lumi::host::Display& steer(lumi::host::Display& chosen, lumi::launch::HostOptions& options) {
    inner_ = &chosen;
    if (!labels_.empty()) {
      turnsReal_ = ls::realAtPicture(options, chosen.live());
      options.machine.clock = ls::kStartUpClock;
    }
    return *this;
  }

  int run(lumi::pc::Machine& machine, std::ostream& diag) {
    lumi::slides::SlideShow show(machine);
    machine_ = &machine;
    show_ = &show;
    std::ostringstream said;
    int code = lumi::pc::runProgram(machine,
                                    [&](lumi::pc::Machine&) {
                                      armed_ = true;
                                      struct Disarm {
                                        bool& armed;
                                        ~Disarm() { armed = false; }
                                      } disarm{armed_};
                                      lumi::slides::Main(show);
                                    },
                                    said);
    // A picture show that went round without a picture ends by the virtual clock's limit.
    if (code == 3 && !labels_.empty() && !pictured_) {
      diag << "nothing to show: vpslides shows none of the pictures\n";
      code = 2;
    } else {
      diag << said.str();
    }
    machine_ = nullptr;
    show_ = nullptr;
    return code;
  }

  void tick(uint64_t machineNs, const lumi::host::FrameSource& screens) override {
    if (armed_ && lumi_page_stop_requested()) {
      armed_ = false;
      throw lumi::pc::ProgramExit{0};
    }
    if (labels_.empty()) {
      inner_->tick(machineNs, screens);
      return;
    }
    if (!show_ || (!pictured_ && !ls::pictureAppeared(*machine_, *show_, turnsReal_))) return;
    pictured_ = true;
    // A picture is on show from its M line on; the show keeps the open picture's name
    // for its palette file.
    const std::string& line = show_->show.scriptLine;
    const std::string& open = show_->video.paletteFileName;
    if (!line.empty() && std::toupper(static_cast<unsigned char>(line[0])) == 'M' && open != onShow_) {
      onShow_ = open;
      const auto found = labels_.find(stemOf(open));
      labelled_.label(++labelsShown_, found == labels_.end() ? "" : found->second);
    }
    labelled_.use(screens);
    inner_->tick(machineNs, labelled_);
  }
  void finish(uint64_t machineNs, const lumi::host::FrameSource& screens, int exitCode) override {
    inner_->finish(machineNs, screens, exitCode);
  }
  bool pollKey(lumi::host::HostKey& out) override { return inner_->pollKey(out); }
  bool givesKeys() const override { return inner_->givesKeys(); }
  void speaker(uint64_t machineNs, uint32_t hz) override {
    if (labels_.empty() || pictured_) inner_->speaker(machineNs, hz);
  }
  bool live() const override { return inner_->live(); }

 private:
  std::map<std::string, std::string> labels_;
  lumi::host::Display* inner_ = nullptr;
  lumi::pc::Machine* machine_ = nullptr;
  const lumi::slides::SlideShow* show_ = nullptr;
  bool turnsReal_ = false;  // the clock turns real at the first picture
  bool pictured_ = false;   // the first picture has appeared
  bool armed_ = false;      // the program runs: the page's stop ends it
  std::string onShow_;      // the picture on show, as the show keeps its name
  uint64_t labelsShown_ = 0;
  ls::LabelledScreens labelled_;
};

const lumi::launch::HostProgram* programNamed(const std::string& name) {
  static const lumi::launch::HostProgram kSlides{
      "vpslides", std::string("vpslides (Lumiscope " LUMI_PRODUCT_VERSION ") ") + lumi::slides::kSlidesVersion, "",
      [](lumi::pc::Machine& machine, std::ostream& diag) { return lumi::slides::RunSlides(machine, diag); }};
  static const lumi::launch::HostProgram kSetup{
      "vpsetup", std::string("vpsetup (Lumiscope " LUMI_PRODUCT_VERSION ") ") + lumi::setup::kSetupVersion, "",
      [](lumi::pc::Machine& machine, std::ostream& diag) { return lumi::setup::RunSetup(machine, diag); }};
  if (name == "vpslides") return &kSlides;
  if (name == "vpsetup") return &kSetup;
  return nullptr;
}

}  // namespace

extern "C" {

// Runs a program. words: one a line, the program's file first (its folder is the program
// directory, where VUPIX.CFG and VIDEO.DRV are), then host options and the DOS command
// line. pictures: for a picture show of the page's making, a line "DOSNAME<TAB>LABEL"
// for each picture (lumi_web_plan_view's); else empty. The current directory is the
// page's to set. Returns the exit code.
int lumi_web_run(const char* words, const char* pictures) {
  std::vector<std::string> w = splitLines(words);
  if (w.empty()) return 2;
  const lumi::launch::HostProgram* program = programNamed(fs::path(w[0]).filename().string());
  if (!program) {
    std::cerr << "no program " << w[0] << "\n";
    return 2;
  }
  std::map<std::string, std::string> labels;
  for (const std::string& line : splitLines(pictures)) {
    const std::vector<std::string> f = splitTabs(line);
    if (f.size() == 2) labels[stemOf(f[0])] = f[1];
  }
  PageSlides slides(std::move(labels));
  lumi::launch::HostProgram steered = *program;
  if (steered.name == "vpslides") {
    steered.steer = [&slides](lumi::host::Display& chosen, lumi::launch::HostOptions& options) -> lumi::host::Display& {
      return slides.steer(chosen, options);
    };
    steered.run = [&slides](lumi::pc::Machine& machine, std::ostream& diag) { return slides.run(machine, diag); };
  }
  std::vector<char*> argv;
  for (std::string& word : w) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int code = lumi::launch::hostMain(static_cast<int>(w.size()), argv.data(), steered);
  std::cout.flush();
  return code;
}

// The plan of a view run over the pictures in a folder. request: "key=value" lines
// (program: vpslides' file; dir: the folder; machine; mode, delay, once, fit, colours
// as `lumiscope view` takes them) and a line "picture=PATH<TAB>WIDTH<TAB>HEIGHT<TAB>NAME"
// for each picture, with the size the page's decoders found (0 when they could not read
// it) and the name the user knows it by, percent-encoded (the file's name in PATH
// without it). With write set, the pictures whose files are not in the folder (a
// conversion failed) drop out and the script is written there. Returns lines of
// tab-separated fields: "file", DOS name, source, convert (0/1), canvas width and height,
// box x, y, width, height, colours, the label the show gives it; "skipped", path, why;
// "error", message. The caller frees it.
char* lumi_web_plan_view(const char* request, int write) {
  std::string program = "vpslides", dir = ".", machine = "vga";
  ls::ViewOptions options;
  std::vector<ls::ViewPicture> pictures;
  std::map<std::string, std::string> names;  // by source
  std::ostringstream out;
  for (const std::string& line : splitLines(request)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "program") program = value;
    else if (key == "dir") dir = value;
    else if (key == "machine") machine = value;
    else if (key == "mode") options.mode = value.size() == 1 ? static_cast<char>(std::toupper(value[0])) : 0;
    else if (key == "delay") options.delaySeconds = std::clamp(number(value, 5), 0, 3600);
    else if (key == "once") options.once = value == "1";
    else if (key == "fit") options.fit = value != "0";
    else if (key == "colours") {
      const int n = number(value, 256);
      options.colours = n >= 2 && n <= 256 && (n & (n - 1)) == 0 ? n : 256;
    } else if (key == "picture") {
      const std::vector<std::string> f = splitTabs(value);
      ls::ViewPicture p;
      std::string why;
      if (probe(f[0], f.size() > 1 ? number(f[1], 0) : 0, f.size() > 2 ? number(f[2], 0) : 0, p, why)) {
        names[f[0]] = f.size() > 3 ? percentDecoded(f[3]) : fs::path(f[0]).filename().string();
        pictures.push_back(p);
      } else {
        out << "skipped\t" << f[0] << "\t" << why << "\n";
      }
    }
  }
  std::vector<std::string> env;
  const auto parsed = lumi::launch::parseHostOptions({"--machine=" + machine}, env, program);
  if (!parsed.error.empty()) {
    out << "error\t" << parsed.error << "\n";
    return copyOut(out.str());
  }
  const ls::ShowFacts facts = ls::startShow(parsed.options.machine);
  if (!facts.started) {
    out << "error\tvpslides does not start on this machine: " << facts.startMessage << "\n";
    return copyOut(out.str());
  }
  const char mode = options.mode ? options.mode : ls::defaultMode(facts);
  if (!ls::modeScreen(mode, facts)) {
    out << "error\tmode " << mode << " shows no GIF picture on this machine\n";
    return copyOut(out.str());
  }
  ls::ViewPlan plan = ls::planView(pictures, options, facts);
  if (write) {
    std::erase_if(plan.files, [&](const ls::PreparedFile& f) {
      std::error_code ec;
      return !fs::exists(fs::path(dir) / f.dosName, ec);
    });
    std::ofstream script(fs::path(dir) / ls::kViewScriptName, std::ios::binary);
    script << ls::viewScript(plan);
    if (plan.files.empty() || !script.flush()) out << "error\tnothing to show\n";
  }
  for (size_t i = 0; i < plan.files.size(); ++i) {
    const ls::PreparedFile& f = plan.files[i];
    const ls::Placement& p = f.place;
    out << "file\t" << f.dosName << "\t" << f.source << "\t" << (f.convert ? 1 : 0) << "\t"
        << p.canvasWidth << "\t" << p.canvasHeight << "\t" << p.x << "\t" << p.y << "\t" << p.width
        << "\t" << p.height << "\t" << f.colours << "\t"
        << ls::pictureLabel(names[f.source], i + 1, plan.files.size(), machine, f.lines) << "\n";
  }
  return copyOut(out.str());
}

// A picture of the page's show is converted when the show is about to need it: the page
// answers at once for any other file, and for such a picture when it is ready.
void lumi_page_ready(const char* path);
int __real_open(const char* path, int flags, ...);

// The C library's open, for every file the programs open: the page has the file ready.
int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  lumi_page_ready(path);
  return __real_open(path, flags, mode);
}

// The C library's sleep, for std::this_thread::sleep_for: the browser's turn (see above).
int __wrap_nanosleep(const struct timespec* request, struct timespec* remaining) {
  const double ms = static_cast<double>(request->tv_sec) * 1000 + static_cast<double>(request->tv_nsec) / 1e6;
  emscripten_sleep(static_cast<unsigned>(ms + 0.5));
  if (remaining) *remaining = {};
  return 0;
}

}  // extern "C"
