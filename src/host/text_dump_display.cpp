// Printing the text screens at the end of a run: see text_dump_display.h.
#include "host/text_dump_display.h"

#include <iostream>
#include <string>
#include <vector>

#include "host/cp437.h"

namespace lumi::host {

// Renders each screen, builds one UTF-8 line per row with trailing spaces cut, then writes the
// lines between the outer blank ones; the two functions after it pick the stream and limit
// start-up output to exit code 2.
void printTextScreens(const FrameSource& screens, std::ostream& out) {
  for (int s = 0; s < screens.screenCount(); ++s) {
    Frame frame;
    screens.renderScreen(s, frame);
    if (!frame.text) continue;
    const TextCells& t = *frame.text;
    std::vector<std::string> lines;
    for (int r = 0; r < t.rows; ++r) {
      std::string line;
      for (int c = 0; c < t.cols; ++c) {
        const size_t i = static_cast<size_t>(r) * static_cast<size_t>(t.cols) + static_cast<size_t>(c);
        // A cell beyond the end of chars counts as 0, which becomes a space so the trimming below
        // can cut it.
        const uint8_t ch = i < t.chars.size() ? t.chars[i] : 0;
        line += ch == 0 ? std::string(" ") : cp437ToUtf8(ch);
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(std::move(line));
    }
    size_t first = 0;
    // end is one past the last row kept: rows "", "A", "", "B", "" give 1 to 4, inner blank
    // included.
    size_t end = lines.size();
    while (first < end && lines[first].empty()) ++first;
    while (end > first && lines[end - 1].empty()) --end;
    for (size_t r = first; r < end; ++r) out << lines[r] << '\n';
  }
  out.flush();
}

std::ostream& endOfRunStream(int exitCode) { return exitCode == 0 ? std::cout : std::cerr; }

void printStartUpError(const FrameSource& screens, int exitCode) {
  if (exitCode == 2) printTextScreens(screens, std::cerr);
}

}  // namespace lumi::host
