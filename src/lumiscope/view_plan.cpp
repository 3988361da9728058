// The plan of a view run: see view_plan.h. Mode choice and screen sizes come from the
// show's own mode selection, so a fitted picture fills exactly what the letter shows.
#include "lumiscope/view_plan.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "decode/gif_parser.h"
#include "lumiscope/quote_name.h"
#include "video/mode_select.h"

namespace lumi::lumiscope {

namespace {

// Plans a show from probed pictures and the facts of a started machine. planView settles the mode
// letter, gets that letter's screen from modeScreen and has fitPicture place converted pictures on
// it. The script lines it stores with each file are what viewScript joins and pictureLabel
// searches. Nothing is kept between calls.
constexpr int kMaxPause = 30;  // the longest D the show takes

const char* extensionOf(SourceKind kind) {
  switch (kind) {
    case SourceKind::Rle: return ".RLE";
    case SourceKind::MacPaint: return ".MAC";
    default: return ".GIF";
  }
}

void line(std::string& script, const std::string& text) { script += text + "\r\n"; }

}  // namespace

char defaultMode(const ShowFacts& facts) {
  // Tested before the adapter class, so the PCjr modes win whatever the class is.
  if (facts.pcjrModes) return 'R';
  switch (facts.adapterClass) {
    case video::AdapterClass::Cga: return '1';
    case video::AdapterClass::Ega: return '7';
    case video::AdapterClass::Mcga: case video::AdapterClass::Vga: return '8';
    default: return 'H';
  }
}

std::optional<ScreenBox> modeScreen(char letter, const ShowFacts& facts) {
  const char l = video::translateLetter(letter, facts.letterScheme);
  if (!facts.allowedModes.test(static_cast<unsigned char>(l))) return std::nullopt;
  // These letters index the driver's own mode list: 'S' is entry 0 and 'Y' entry 6, and a letter
  // past the list's end has no screen.
  if (l >= 'S' && l <= 'Y') {
    const size_t i = static_cast<size_t>(l - 'S');
    if (i >= facts.driverModes.size()) return std::nullopt;
    return facts.driverModes[i];
  }
  // Some letters pick their mode by the picture's size: take the largest size whose
  // screen a picture of that size fills.
  for (int sizeClass = 3; sizeClass >= 0; --sizeClass) {
    const auto choice = video::chooseMode(l, facts.adapterClass, static_cast<uint8_t>(sizeClass),
                                          256, facts.mode480);
    if (!choice) return std::nullopt;
    const video::ScreenSize size = video::screenSizeFor(video::modeIdFor(choice->biosMode, facts.mode480));
    // A doubled mode shows half as many picture pixels each way, so a 320x200 screen counts as
    // 160x100.
    const int shift = choice->doubled ? 1 : 0;
    const ScreenBox box{size.width >> shift, size.height >> shift};
    // The box counts only if a picture of its size falls into the class that was asked for.
    // Otherwise such a picture would get another mode, and the next smaller class is tried.
    if (decode::sizeClass(static_cast<int16_t>(box.width), static_cast<int16_t>(box.height)) ==
        sizeClass) {
      return box;
    }
  }
  return std::nullopt;
}

Placement fitPicture(int width, int height, ScreenBox screen) {
  Placement p;
  p.canvasWidth = screen.width;
  p.canvasHeight = screen.height;
  // At least 1, as both are divisors below; 64 bits keep the products from overflowing.
  const int64_t w = std::max(width, 1), h = std::max(height, 1);
  const int64_t sw = screen.width, sh = screen.height;
  // A screen pixel is (4 / sw) : (3 / sh) on the monitor; keep the picture's shape.
  if (3 * w >= 4 * h) {
    p.width = screen.width;
    // Adding 3 * w, half the divisor, rounds to nearest. 1600x900 on 320x200 gives (1440000 +
    // 4800) / 9600 = 150 rows, leaving 25 above and below.
    p.height = static_cast<int>(std::clamp<int64_t>((8 * sh * h + 3 * w) / (6 * w), 1, sh));
  } else {
    p.height = screen.height;
    p.width = static_cast<int>(std::clamp<int64_t>((6 * sw * w + 4 * h) / (8 * h), 1, sw));
  }
  p.x = (screen.width - p.width) / 2;
  p.y = (screen.height - p.height) / 2;
  return p;
}

ViewPlan planView(const std::vector<ViewPicture>& pictures, const ViewOptions& options,
                  const ShowFacts& facts) {
  ViewPlan plan;
  plan.mode = options.mode ? options.mode : defaultMode(facts);
  plan.once = options.once;
  const std::optional<ScreenBox> screen = modeScreen(plan.mode, facts);
  int number = 0;
  for (const ViewPicture& picture : pictures) {
    if (static_cast<size_t>(number) == kMaxViewPictures) break;
    PreparedFile file;
    char name[16];
    std::snprintf(name, sizeof name, "P%04d", ++number);
    file.dosName = std::string(name) + extensionOf(picture.kind);
    file.source = picture.source;
    file.convert = picture.kind == SourceKind::Convert;
    int shownWidth = picture.width, shownHeight = picture.height;
    if (file.convert) {
      if (options.fit && screen) {
        file.place = fitPicture(picture.width, picture.height, *screen);
      } else {
        file.place = {picture.width, picture.height, 0, 0, picture.width, picture.height};
      }
      file.colours = options.colours;
      // The canvas is what gets compared with the screen below, so a fitted picture never needs
      // panning.
      shownWidth = file.place.canvasWidth;
      shownHeight = file.place.canvasHeight;
    }
    std::string& s = file.lines;
    // This line must stay first with the name right after the F: runViewShow replaces the name in
    // place at position 1.
    line(s, "F" + file.dosName);
    switch (picture.kind) {
      case SourceKind::Rle:
        line(s, "M");
        break;
      case SourceKind::MacPaint:
        // Full size, scrolled to its foot (the whole page is 720 rows).
        line(s, "M1");
        line(s, "PD");
        break;
      default:
        line(s, "M" + std::string(1, plan.mode));
        // Larger than the screen: panned to the far corner, as the demonstration does.
        if (screen && shownWidth > screen->width) line(s, "PR");
        if (screen && shownHeight > screen->height) line(s, "PD");
        break;
    }
    // A long delay is split into several pauses: 75 seconds become D 30, D 30 and D 15.
    for (int left = options.delaySeconds; left > 0; left -= kMaxPause) {
      line(s, "D " + std::to_string(std::min(left, kMaxPause)));
    }
    plan.files.push_back(std::move(file));
  }
  return plan;
}

std::string pictureLabel(std::string_view name, size_t number, size_t count, std::string_view machine,
                         const std::string& lines) {
  std::string mode;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    // getline removes only the LF of each CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == 'M') {
      mode = line;
      break;
    }
  }
  return quoteName(name) + "  " + std::to_string(number) + " of " + std::to_string(count) + "  " +
         std::string(machine) + " " + mode;
}

std::string viewScript(const ViewPlan& plan) {
  std::string s;
  line(s, "; Written by lumiscope view: " + std::to_string(plan.files.size()) +
              " pictures, GIF pictures in mode " + std::string(1, plan.mode) + ".");
  for (const PreparedFile& file : plan.files) s += file.lines;
  // Without Q the script does not end the show.
  if (plan.once) line(s, "Q");
  return s;
}

}  // namespace lumi::lumiscope
