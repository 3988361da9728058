// The plan of a `lumiscope view` run, free of the host system: the mode letter, which
// pictures go to vpslides as they are and which are converted, how a converted picture
// is fitted to the screen, the names they get on the virtual disk and the script that
// plays them. The web page builds its shows with the same plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumiscope/started_show.h"

namespace lumi::lumiscope {

// What a picture file is to the show.
enum class SourceKind : uint8_t {
  Gif,       // shown as it is
  Rle,       // shown as it is
  MacPaint,  // shown as it is
  Convert,   // another format: converted into a GIF first
};

struct ViewPicture {
  std::string source;   // where the caller finds it
  SourceKind kind = SourceKind::Convert;
  int width = 0;        // pixels as shown upright (a GIF: its logical screen)
  int height = 0;
};

struct ViewOptions {
  char mode = 0;          // mode letter for GIF pictures; 0: the machine's richest
  int delaySeconds = 5;   // pause after each picture
  bool once = false;      // end after the last picture instead of starting again
  bool fit = true;        // converted pictures fitted to the screen
  int colours = 256;      // colours of a converted picture: a power of two, 2..256
};

// Where a converted picture goes in its GIF: a canvas of the screen's size (or the
// picture's own without fitting) with the picture scaled into the box.
struct Placement {
  int canvasWidth = 0;
  int canvasHeight = 0;
  int x = 0;            // the box in the canvas
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PreparedFile {
  std::string dosName;     // its name in the show's directory, e.g. "P0001.GIF"
  std::string source;      // ViewPicture::source
  bool convert = false;    // written as a GIF from the source; else the source as it is
  Placement place;         // converted pictures only
  int colours = 256;       // converted pictures only
  std::string lines;       // its part of the script
};

struct ViewPlan {
  char mode = '1';                   // the letter GIF pictures are shown in
  bool once = false;                 // the script ends the show after the last picture
  std::vector<PreparedFile> files;   // in the order they are shown
};

inline constexpr const char* kViewScriptName = "VIEW.SCR";
// Pictures are named P0001 ... P9999, then P10000 ... P9999999: eight characters, a DOS
// name, never the same twice.
inline constexpr size_t kMaxViewPictures = 9999999;

// The richest mode the started show offers: "8" on MCGA and VGA, "7" on EGA, "R" with
// the PCjr modes, "1" on CGA, "H" on Hercules (and where nothing is known).
char defaultMode(const ShowFacts& facts);
// The screen of a GIF mode letter in picture pixels, as a picture that fills it would be
// shown; nothing for a letter that shows no GIF on that machine.
std::optional<ScreenBox> modeScreen(char letter, const ShowFacts& facts);
// A picture of w x h fitted into the screen as a 4:3 monitor shows it, centred.
Placement fitPicture(int width, int height, ScreenBox screen);

// Pictures beyond kMaxViewPictures are left out.
ViewPlan planView(const std::vector<ViewPicture>& pictures, const ViewOptions& options,
                  const ShowFacts& facts);
// What a show says of the picture on show (the window's title, the terminal's status
// line, the web page's caption): its name, escaped as names are printed, its number of
// all, the machine and the M line of the picture's script lines: "sunset.jpg  3 of 12  vga M8".
std::string pictureLabel(std::string_view name, size_t number, size_t count, std::string_view machine,
                         const std::string& lines);

// The script of the plan's files (lines ended by CR LF); a file dropped from the plan
// (one that could not be converted) drops out of the show.
std::string viewScript(const ViewPlan& plan);

}  // namespace lumi::lumiscope
