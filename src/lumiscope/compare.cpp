// `lumiscope compare`: see compare.h. The picture is converted once per screen size in
// a scratch directory (GIF, RLE and MacPaint pictures go as they are); then each panel's
// PC runs a three-line show of it in a thread of its own, with a front end that keeps
// the settled screens in memory, as the png display would write them.
#include "lumiscope/compare.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "host/png_display.h"
#include "host/settle.h"
#include "lumiscope/command_words.h"
#include "lumiscope/convert.h"
#include "lumiscope/image_library.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/scale.h"
#include "lumiscope/scratch_dir.h"
#include "lumiscope/started_show.h"
#include "lumiscope/view_plan.h"
#include "pc/video/profiles.h"
#include "pc/video/text_render.h"
#include "slides/main.h"

namespace lumi::lumiscope {

namespace {

namespace fs = std::filesystem;

// Draws one picture as several machines show it and joins the screens into a captioned PNG sheet.
// After reading its words and probing the picture, runCompare works in three parallel rounds: it
// starts each machine and plans its show, prepares each distinct scratch file once, then runs the
// shows and keeps their last graphics screens. Each round needs the one before complete, because
// plans, configs, results and file names are handed on by panel index. A job writes only its own
// slots; the text of a thrown error is shared under a lock. composeSheet lays out the scaled
// screens at the end.
constexpr int kMargin = 16;
constexpr int kCaptionHeight = 40;
constexpr int kColumns = 4;
// Must stay a grey: composeSheet gives its lowest byte to all three bands, while captionText uses
// the whole value.
constexpr uint32_t kBackground = 0x303030;
constexpr uint32_t kCaptionColour = 0xD8D8D8;
constexpr int kDefaultHeight = 480;

constexpr const char* kUsage =
    "Usage: lumiscope compare PICTURE [-o SHEET.png] [--machines=LIST] [--height=N]\n"
    "       [--colours=N] [--max-pixels=N] [host options]\n"
    "Writes one PNG sheet with the picture as each adapter shows it, each panel the\n"
    "screen as the png display takes it, scaled to N rows (default 480) with the 4:3\n"
    "shape of the monitor, captioned with the machine and mode. By default: CGA palettes\n"
    "1 to 4 and black and white (H), Hercules (H), PCjr (R), EGA (7), VGA 640x480 (9), the\n"
    "dithered modes P and Z, and VGA 256 colours (8). LIST names machines, each with an\n"
    "optional mode letter: --machines=cga:2,ega,herc:D. Pictures other than GIF, RLE and\n"
    "MacPaint are fitted to each screen as lumiscope view fits them; the formats read and\n"
    "--max-pixels are view's (see lumiscope view --help).\n"
    "The sheet goes to PICTURE's name with -compare.png in the current directory unless\n"
    "-o names it.\n"
    "\n";

// The glyph height of the console font of the card that shows the pictures.
int fontHeightFor(const std::string& profile) {
  const pc::MachineProfile* p = pc::findProfile(profile);
  // An unknown profile or one without cards gets the 16-row font.
  if (!p || p->cards.empty()) return 16;
  // With two or more cards, a first one on a mono monitor is passed over for the second; a lone
  // mono card is kept.
  const pc::AdapterSpec& card = p->cards.size() > 1 && p->cards[0].monitor == pc::Monitor::Mono ? p->cards[1] : p->cards[0];
  switch (card.kind) {
    case pc::CardKind::Cga: case pc::CardKind::PcJr: case pc::CardKind::Plain: return 8;
    case pc::CardKind::Mcga: case pc::CardKind::Vga: return 16;
    default: return 14;
  }
}

// The caption's text in the console font, light on the background, one pixel a dot.
host::Frame captionText(const std::string& text, int fontHeight) {
  const auto font = pc::consoleFont(fontHeight);
  host::Frame f;
  f.width = static_cast<int>(text.size()) * 8;
  f.height = font->height;
  f.pixels.assign(static_cast<size_t>(f.width) * f.height, kBackground);
  for (size_t i = 0; i < text.size(); ++i) {
    // Made unsigned so that a character above 127 does not give a negative index into the font.
    const auto code = static_cast<uint8_t>(text[i]);
    for (int row = 0; row < font->height; ++row) {
      // The font holds one byte per row and font->height rows per character: with 16 rows, row 2
      // of "A" (65) is byte 65 * 16 + 2 = 1042.
      const uint8_t bits = font->rows[static_cast<size_t>(code) * font->height + row];
      for (int col = 0; col < 8; ++col) {
        // The top bit is the leftmost dot.
        if (bits & (0x80 >> col)) f.pixels[static_cast<size_t>(row) * f.width + i * 8 + col] = kCaptionColour;
      }
    }
  }
  return f;
}

// One cell of the sheet. The order of the panels is the order of the cells, row by row.
// composeSheet does not resize a picture, so it must come in at the panel's size.
struct SheetPanel {
  std::optional<host::Frame> picture;  // already of the panel's size; black without one
  std::string caption;
  int fontHeight = 16;
};

// The sheet, laid out by libvips: each panel over its caption (the text enlarged by whole
// pixels to about 26 rows, centred), the cells in rows of up to kColumns, kMargin apart
// and from the edges.
std::optional<host::Frame> composeSheet(const std::vector<SheetPanel>& panels, int panelHeight, std::string& error) {
  // Rounded to the nearest pixel: 480 rows give 1921 / 3 = 640, 50 rows give 201 / 3 = 67.
  // runCompare scales the pictures by the same formula, and the two must agree.
  const int panelWidth = (panelHeight * 4 + 1) / 3;
  const int n = static_cast<int>(panels.size());
  std::vector<host::Frame> texts;
  // Drawn ahead and held until the function returns, since libvips computes pixels on demand.
  for (const SheetPanel& p : panels) texts.push_back(captionText(p.caption, p.fontHeight));
  const double grey = kBackground & 0xFF;
  VipsArrayDouble* background = vips_array_double_newv(3, grey, grey, grey);
  const ImageStep step;
  ImageRef context;
  context.image = vips_image_new();
  // Four steps of each cell, the cells, the grid, the sheet: all go with the context.
  auto** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(context.image), 5 * n + 2));
  // For 12 panels the array has 62 slots: 48 for the steps, 12 cells from slot 48, the grid at 60
  // and the sheet at 61.
  VipsImage** cells = t + 4 * n;
  VipsImage** grid = cells + n;
  VipsImage** sheet = grid + 1;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    const SheetPanel& p = panels[static_cast<size_t>(i)];
    VipsImage** own = t + 4 * i;
    const host::Frame& text = texts[static_cast<size_t>(i)];
    // Rounds 26 / height to a whole factor, at least 1: an 8-row font is enlarged 3 times to 24
    // rows, a 14-row one twice to 28, a 16-row one twice to 32. All fit the caption strip.
    const int scale = std::max(1, (26 + text.height / 2) / text.height);
    ok = (p.picture ? (own[0] = imageOfFrame(*p.picture, error)) != nullptr
                    : vips_black(&own[0], panelWidth, panelHeight, "bands", 3, nullptr) == 0) &&
         (own[1] = imageOfFrame(text, error)) != nullptr && vips_zoom(own[1], &own[2], scale, scale, nullptr) == 0 &&
         vips_gravity(own[2], &own[3], VIPS_COMPASS_DIRECTION_CENTRE, panelWidth, kCaptionHeight, "extend",
                      VIPS_EXTEND_BACKGROUND, "background", background, nullptr) == 0 &&
         vips_join(own[0], own[3], &cells[i], VIPS_DIRECTION_VERTICAL, nullptr) == 0;
  }
  // Fewer than kColumns panels make a narrower sheet, not empty columns. Twelve panels of 640x480
  // make cells of 640x520, a grid of 2608x1592 and, with the margins, a sheet of 2640x1624.
  ok = ok &&
       vips_arrayjoin(cells, grid, n, "across", std::min(n, kColumns), "shim", kMargin, "background", background,
                      nullptr) == 0 &&
       vips_embed(*grid, sheet, kMargin, kMargin, (*grid)->Xsize + 2 * kMargin, (*grid)->Ysize + 2 * kMargin,
                  "extend", VIPS_EXTEND_BACKGROUND, "background", background, nullptr) == 0;
  // Given back on success and failure alike, once no further operation is to be built with it.
  vips_area_unref(VIPS_AREA(background));
  if (!ok) {
    // A reason already given by imageOfFrame is kept; otherwise libvips' own message is fetched.
    if (error.empty()) error = imageFailure("the image library failed");
    return std::nullopt;
  }
  return frameOfImage(*sheet, error);
}

// What the rounds find out about one panel. A problem set in the first round keeps the panel out
// of the later ones.
struct PanelResult {
  std::optional<host::Frame> picture;
  char mode = 0;
  std::string problem;        // why there is no picture
  bool pictureFailed = false;  // the picture's conversion failed: named once for all panels
};

}  // namespace

std::vector<MachineChoice> defaultPanels() {
  // The PCjr carries the same "#J" that parsePanels adds for it, so both ways of choosing it start
  // the same show.
  return {{"cga", '1', {}},  {"cga", '2', {}}, {"cga", '3', {}},      {"cga", '4', {}},
          {"cga", 'H', {}},  {"herc", 'H', {}}, {"pcjr", 'R', {"#J"}}, {"ega", '7', {}},
          {"vga", '9', {}},  {"vga", 'P', {}},  {"vga", 'Z', {}},      {"vga", '8', {}}};
}

// Splits the list at commas and gives up at the first bad item with `error` set. A comma at the
// very end adds no item, and an empty list ends as "no machines named".
std::optional<std::vector<MachineChoice>> parsePanels(const std::string& list, std::string& error) {
  std::vector<MachineChoice> panels;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    MachineChoice p;
    const auto colon = item.find(':');
    p.machine = item.substr(0, colon);
    if (colon != std::string::npos) {
      // Exactly one character must follow the colon: "cga:2" has 5 characters with the colon at 3,
      // while "cga:" and "cga:12" are refused.
      if (item.size() != colon + 2) {
        error = "'" + item + "': a machine and one mode letter, as cga:2";
        return std::nullopt;
      }
      // Small letters are accepted, so "herc:d" means mode D. Whether the machine has the mode is
      // found out only when its show is planned.
      p.mode = static_cast<char>(std::toupper(static_cast<unsigned char>(item[colon + 1])));
    }
    if (!pc::findProfile(p.machine)) {
      error = "unknown machine '" + p.machine + "'";
      return std::nullopt;
    }
    if (p.machine == "pcjr") p.dosWords = {"#J"};
    // Repeated machines are kept, each as a panel of its own.
    panels.push_back(p);
  }
  if (panels.empty()) {
    error = "no machines named";
    return std::nullopt;
  }
  return panels;
}

// Returns 0 when at least one panel shows the picture or when help or the version was asked for,
// and 2 otherwise.
int runCompare(int argc, char** argv) {
  const std::string me = argv[0];
  std::vector<std::string> hostWords, pictures;
  std::string output, machines;
  int height = kDefaultHeight, colours = 256;
  uint64_t maxPixels = kDefaultMaxPixels;
  for (int i = 1; i < argc; ++i) {
    const std::string w = argv[i];
    // stoi throws on words without digits and on overflow; `used` catches a tail, as in "480px".
    // `out` may be changed even on false, so callers must give up then.
    auto number = [&](const std::string& value, int lo, int hi, int& out) {
      try {
        size_t used = 0;
        out = std::stoi(value, &used);
        return used == value.size() && out >= lo && out <= hi;
      } catch (const std::exception&) {
        return false;
      }
    };
    if (w == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (w.rfind("--machines=", 0) == 0) {
      machines = w.substr(11);
    } else if (w.rfind("--height=", 0) == 0) {
      if (!number(w.substr(9), 50, 2000, height)) {
        std::cerr << me << ": bad --height: a number of rows, 50 to 2000\n";
        return 2;
      }
    } else if (w.rfind("--colours=", 0) == 0 || w.rfind("--colors=", 0) == 0) {
      // A power of two has no bit in common with the number below it: 64 & 63 is 0, but 96 & 95 is
      // 64.
      if (!number(w.substr(w.find('=') + 1), 2, 256, colours) || (colours & (colours - 1)) != 0) {
        std::cerr << me << ": bad --colours: 2, 4, 8, 16, 32, 64, 128 or 256\n";
        return 2;
      }
    } else if (w.rfind("--max-pixels=", 0) == 0) {
      try {
        size_t used = 0;
        const std::string value = w.substr(13);
        // A minus sign is refused here because stoull would wrap "-1" round to a huge number.
        // Every bad form becomes 0, which the range test below reports.
        maxPixels = value.empty() || value[0] == '-' ? 0 : std::stoull(value, &used);
        if (used != value.size()) maxPixels = 0;
      } catch (const std::exception&) {
        maxPixels = 0;
      }
      if (maxPixels < 1 || maxPixels > kMaxPixelsLimit) {
        std::cerr << me << ": bad --max-pixels: a number of pixels, 1 to " << kMaxPixelsLimit << "\n";
        return 2;
      }
    } else if (w.rfind("--", 0) == 0) {
      hostWords.push_back(w);
    } else {
      pictures.push_back(w);
    }
  }
  int exitCode = 0;
  // Comes before the count of pictures, so that --help works without one.
  const auto host = commandOptions(me, hostWords, argv[0], kUsage, "", exitCode);
  if (!host) return exitCode;
  if (pictures.size() != 1) {
    std::cerr << me << ": name one picture (see --help)\n";
    return 2;
  }
  std::string error;
  std::vector<MachineChoice> panels = defaultPanels();
  if (!machines.empty()) {
    auto chosen = parsePanels(machines, error);
    if (!chosen) {
      std::cerr << me << ": bad --machines: " << quoteName(error) << "\n";
      return 2;
    }
    panels = *chosen;
  }
  // "photos/cat.jpg" becomes "cat-compare.png": the directory and the last extension go.
  if (output.empty()) output = fs::path(pictures[0]).stem().string() + "-compare.png";
  if (!startImageLibrary(argv[0], error)) {
    std::cerr << me << ": " << error << "\n";
    return 2;
  }
  std::error_code ec;
  ViewPicture picture;
  // The path is made absolute because a link to the picture is later made in the scratch
  // directory, where a relative target would be looked up from the wrong place.
  if (!probePicture(fs::absolute(pictures[0], ec).string(), maxPixels, picture, error)) {
    std::cerr << me << ": " << quoteName(pictures[0]) << ": " << quoteName(error) << "\n";
    return 2;
  }

  pc::MachineConfig base = host->machine;
  base.clock = pc::ClockKind::Virtual;
  // These vectors get their full size before any thread starts, so that jobs can fill separate
  // elements without a lock and nothing moves.
  std::vector<ViewPlan> plans(panels.size());
  std::vector<pc::MachineConfig> configs(panels.size());
  std::vector<PanelResult> results(panels.size());
  std::map<std::string, std::pair<PreparedFile, std::string>> files;  // by scratch name
  std::vector<std::string> fileOf(panels.size());
  const ScratchDir scratchDir;
  if (!scratchDir.ok()) {
    std::cerr << me << ": cannot make a scratch directory\n";
    return 2;
  }
  const fs::path scratch = scratchDir.path();
  // The machines as vpslides starts on them, the pictures for their screens, then the
  // shows: each step side by side on every core. What a job throws ends the sheet: the
  // first such error is the one message, once all threads are back.
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::mutex failedLock;
  std::string failed;
  // Runs job(0) to job(count - 1) on up to `workers` threads, each taking the next free index
  // until none is left: with 8 workers and 12 panels, the last 4 go to whichever threads finish
  // first. Exceptions are caught inside the thread, since one that left it would end the program.
  // A throw does not stop the other jobs. With a count of 0 no thread starts.
  auto inParallel = [&](size_t count, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<size_t>(workers, count); ++t) {
      threads.emplace_back([&] {
        for (size_t i; (i = next++) < count;) {
          try {
            job(i);
          } catch (const std::exception& e) {
            const std::lock_guard<std::mutex> hold(failedLock);
            if (failed.empty()) failed = e.what();
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    return failed.empty();
  };
  // A panel that cannot start or lacks the mode leaves its problem and an empty fileOf entry; the
  // other panels go on.
  const bool started = inParallel(panels.size(), [&](size_t i) {
    configs[i] = base;
    configs[i].profile = panels[i].machine;
    configs[i].args = panels[i].dosWords;
    const ShowFacts facts = startShow(configs[i]);
    if (!facts.started) {
      results[i].problem = facts.startMessage;
      return;
    }
    ViewOptions options;
    options.mode = panels[i].mode;
    options.delaySeconds = 1;
    options.once = true;
    options.colours = colours;
    plans[i] = planView({picture}, options, facts);
    // Stored before the mode is checked, so that the caption names the letter even when the panel
    // is not shown.
    results[i].mode = plans[i].mode;
    if (!modeScreen(plans[i].mode, facts)) {
      results[i].problem = "no mode " + std::string(1, plans[i].mode);
      return;
    }
    PreparedFile& f = plans[i].files[0];
    const Placement& p = f.place;
    std::string name = f.dosName;
    // Named by the canvas, so panels with equal canvases share one conversion, for example
    // 640X480.GIF.
    if (f.convert) name = std::to_string(p.canvasWidth) + "X" + std::to_string(p.canvasHeight) + ".GIF";
    // Swaps the planned name, which begins at the second character, for the scratch name. This
    // must come before dosName is overwritten, as the old name's length is needed.
    f.lines.replace(1, f.dosName.size(), name);
    f.dosName = name;
    fileOf[i] = name;
  });
  if (!started) {
    std::cerr << me << ": " << quoteName(failed) << "\n";
    return 2;
  }
  for (size_t i = 0; i < panels.size(); ++i) {
    // Filled on one thread after the jobs are back, as the map has no lock. emplace keeps the
    // first entry of a name, so later panels with that name add nothing.
    if (!fileOf[i].empty()) files.emplace(fileOf[i], std::make_pair(plans[i].files[0], ""));
  }
  // The map gets no more entries, and its elements keep their addresses, so each job can write
  // through its own pointer.
  std::vector<std::pair<PreparedFile, std::string>*> toPrepare;
  for (auto& [name, entry] : files) toPrepare.push_back(&entry);
  const bool converted = inParallel(toPrepare.size(), [&](size_t k) {
    PreparedFile& f = toPrepare[k]->first;
    std::string& problem = toPrepare[k]->second;
    const fs::path target = scratch / f.dosName;
    std::error_code e;
    if (!f.convert) {
      // A picture that needs no conversion is linked, not copied.
      fs::create_symlink(f.source, target, e);
      if (e) problem = e.message();
    } else {
      std::string why;
      // Kept with the file instead of thrown, so that the other files are still prepared.
      if (!convertPicture(f, maxPixels, target.string(), why)) problem = why;
    }
  });
  // A panel's own trouble (a machine that does not start the show) is its caption's; a
  // missing console font is every panel's and the captions', so it ends the sheet.
  const bool shownAll = converted && inParallel(panels.size(), [&](size_t i) {
    PanelResult& r = results[i];
    // Must come before the lookup: such a panel may have no file name, and at() would throw and
    // end the whole sheet.
    if (!r.problem.empty()) return;
    const auto& prepared = files.at(fileOf[i]);
    if (!prepared.second.empty()) {
      r.problem = prepared.second;
      r.pictureFailed = true;
      return;
    }
    // All the PCs share the scratch directory, so each script's name carries its panel's number.
    const std::string scriptName = "PANEL" + std::to_string(i) + ".SCR";
    {
      // The inner block closes the stream, so the script is fully written before the machine reads
      // it.
      std::ofstream script(scratch / scriptName, std::ios::binary);
      script << viewScript(plans[i]);
    }
    pc::MachineConfig config = configs[i];
    // The script follows the DOS words: the seventh default panel runs with "#J PANEL6.SCR".
    config.args.push_back(scriptName);
    // Declared outside the try block, so that it outlives the machine that reports to it and can
    // be read afterwards.
    SnapshotKeeper keeper;
    std::ostringstream out, diag;
    try {
      pc::Machine machine(config, keeper, out);
      // The script and pictures go by bare names, so the directory must be set before the show
      // runs.
      machine.dos().setCurrentDirectory(machine.dos().dosPath(scratch.string()));
      slides::RunSlides(machine, diag);
    } catch (const pc::FontError&) {
      // Passed on to inParallel, which stops the sheet; the handler below would make it one
      // panel's problem.
      throw;
    } catch (const std::exception& e) {
      r.problem = e.what();
      return;
    }
    r.picture = keeper.picture();
    if (!r.picture) r.problem = "nothing shown";
  });
  if (!shownAll) {
    std::cerr << me << ": " << quoteName(failed) << "\n";
    return 2;
  }

  // A picture that cannot be converted fails alike for every screen size: said once.
  std::set<std::string> told;
  for (const auto& [name, entry] : files) {
    // insert tells whether the message is new, so files that fail for different reasons each get
    // their line.
    if (!entry.second.empty() && told.insert(entry.second).second) {
      std::cerr << me << ": " << quoteName(pictures[0]) << ": " << quoteName(entry.second) << "\n";
    }
  }

  // Scaled as the window scales a screen: a dither cell made smaller blends into its
  // colour, as on the monitor, instead of giving one of its pixels.
  const int panelWidth = (height * 4 + 1) / 3;
  std::vector<SheetPanel> sheetPanels(panels.size());
  int shown = 0;
  for (size_t i = 0; i < panels.size(); ++i) {
    const PanelResult& r = results[i];
    SheetPanel& p = sheetPanels[i];
    p.caption = panels[i].machine;
    // Gives captions such as "cga  M1" and "pcjr #J  MR"; a panel whose machine did not start has
    // no mode and gets "M?".
    for (const std::string& w : panels[i].dosWords) p.caption += " " + w;
    p.caption += "  M" + std::string(1, r.mode ? r.mode : '?');
    p.fontHeight = fontHeightFor(panels[i].machine);
    std::string problem = r.problem;
    // Scaling can fail too. It then leaves its reason in `problem`, and the panel counts as not
    // shown.
    if (r.picture) p.picture = scaleAsTheWindow(*r.picture, panelWidth, height, problem);
    if (p.picture) {
      ++shown;
    } else {
      if (!r.pictureFailed) std::cerr << me << ": " << p.caption << ": " << quoteName(problem) << "\n";
      p.caption += " (not shown)";
    }
  }
  std::optional<host::Frame> sheet;
  std::string why;
  // The caption fonts are fetched in here, outside inParallel, so a throw needs a handler of its
  // own.
  try {
    sheet = composeSheet(sheetPanels, height, why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!sheet) {
    std::cerr << me << ": " << quoteName(why) << "\n";
    return 2;
  }
  try {
    host::writePng(output, *sheet);
  } catch (const std::exception& e) {
    std::cerr << me << ": " << quoteName(e.what()) << "\n";
    return 2;
  }
  // The sheet is written even when every panel is black; only the exit code then tells.
  return shown > 0 ? 0 : 2;
}

}  // namespace lumi::lumiscope
