// STAND-IN colour set-up, to be replaced by the video output's palettes and colour
// mapping: it maps every colour index to itself and, for an image without a local
// table, copies the global table into the current one, so that pictures decode to
// their raw colour indices.
#include "video/colour_setup.h"

#include "decode/read_block.h"
#include "slides/show.h"

namespace lumi::video {

void colourSetup(slides::SlideShow& s) {
  decode::GifValues& g = s.decode.gif;
  if (g.localTableFlag == 0) {
    g.currentColours = g.globalColours;
    g.currentTable = g.globalTable;
  }
  uint8_t* map = s.pc.bus().ram(s.show.rowOutput.linear() + offsetof(decode::RowOutput, colourMap));
  for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
  s.decode.firstImageDone = true;
}

}  // namespace lumi::video
