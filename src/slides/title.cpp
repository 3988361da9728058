// Title screen: see title.h.
#include "slides/title.h"

#include <string>

#include "slides/show.h"

namespace lumi::slides {

namespace {

// Paints the title band and the memory line through the shared text services. The band comes first
// when both are wanted, because drawing it clears the whole screen.
constexpr char kDoubleLine = static_cast<char>(205);

void drawBand(SlideShow& s) {
  textscreen::TextServices& ts = s.ts;
  pc::Console& con = s.pc.console();
  con.window(1, 1, 80, 25);
  textscreen::SetColour(ts, textscreen::kPlain);
  con.clrScr();
  // The window limits clrScr to the top three rows, so only they get the band's colour; the full
  // window must be back before the texts are placed.
  con.window(1, 1, 80, 3);
  textscreen::SetColour(ts, textscreen::kTopNormal);
  con.clrScr();
  con.window(1, 1, 80, 25);
  textscreen::RefreshDate(ts);
  textscreen::GotoRC(ts, 2, 0);
  con.write(textscreen::CharString(80, kDoubleLine));
  textscreen::SetColour(ts, textscreen::kTopHighlight);
  textscreen::GotoRC(ts, 0, 1);
  con.write(ts.dates.todayText);
  // Leaves the last column blank: "Wednesday" has 9 characters, starts at column 70 and ends at
  // 78.
  textscreen::GotoRC(ts, 0, 79 - static_cast<int>(ts.dates.dayName.size()));
  con.write(ts.dates.dayName);
  textscreen::GotoRC(ts, 1, 1);
  con.write(textscreen::TimeText(ts));
  textscreen::CenterText(ts, 0, kTitle);
  textscreen::CenterText(ts, 1, std::string("Slide Show Version ") + kSlidesVersion);
}

void drawMemoryLine(SlideShow& s) {
  const ShowState& show = s.show;
  textscreen::GotoRC(s.ts, 1, 65);
  textscreen::SetColour(s.ts, textscreen::kTopNormal);
  // Fits from column 65 on: "307200=640x480" is 14 characters and ends at column 78.
  s.pc.console().write(std::to_string(show.memBeforeRows - show.memAfterRows) + "=640x" +
                       std::to_string(s.decode.mem.pictureRows));
}

}  // namespace

void DrawTitleScreen(SlideShow& s, int part) {
  if (part == 0 || part == 2) drawBand(s);
  if (part == 1 || part == 2) drawMemoryLine(s);
  textscreen::GotoRC(s.ts, 3, 0);
  textscreen::SetColour(s.ts, textscreen::kPlain);
}

}  // namespace lumi::slides
