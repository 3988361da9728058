// vpslides: the slide-show player on the virtual PC. Host options (those beginning with
// "--") set up the machine and the front end; every other word goes to the program as
// its DOS command line.
#include <iostream>
#include <string>

#include "launch/host_main.h"
#include "pc/machine/machine.h"
#include "slides/main.h"
#include "slides/title.h"

namespace {

// Host options take two dashes, so the single-dash -1, -2 and -3 stay free for the DOS side: in
// "--machine=ega +E SHOW" the first word sets up the PC and "+E SHOW" is left for the program.
// Many shells take an unquoted word beginning with # as a comment, so #E and its like need quotes
// there.
constexpr const char* kUsage =
    "Usage: vpslides [host options] [DOS options] [script]\n"
    "Plays a slide-show script (VUPIXS.SCR in the current directory by default) on a\n"
    "virtual PC. Any key ends the show after the current command.\n"
    "\n"
    "DOS options (letters in either case):\n"
    "  +H +C +E +M +V  force the adapter: Hercules, CGA, EGA, MCGA, VGA\n"
    "  +Sxx            use the video driver VIDEOxx.DRV from the program directory\n"
    "  /A /G /T /V /P  640x480 16-colour mode of an Ahead, Genoa, Tseng, VGA or\n"
    "                  Paradise card; /n gives the BIOS mode number n (8..255)\n"
    "  #E              no horizontal hardware panning on EGA\n"
    "  #J              PCjr/Tandy 1000 modes Q and R\n"
    "  #MS #MM #ML     read buffer of 2, 25 or 50 KB\n"
    "  -1 -2 -3        older mode-letter numberings\n"
    "  any other word  the script file (extension .SCR when it has none)\n"
    "\n"
    "Script commands, one a line; what follows the command letter is taken as written,\n"
    "blanks included (lines beginning with any other character are comments):\n"
    "  Fname           open the picture file name (GIF, RLE or MacPaint)\n"
    "  Mx              show it in the display mode letter x (M alone: 1)\n"
    "  Px              pan or scroll: U, D, L, R\n"
    "  D seconds       pause 1 to 30 seconds\n"
    "  W               wait for a key; Esc, Ctrl-C or PgDn ends the show\n"
    "  Q               end the show\n"
    "\n"
    "Environment:\n"
    "  TALMO           a shared directory where VUPIX.CFG is looked for when the\n"
    "                  program directory has none\n"
    "\n";

}  // namespace

// The return value of hostMain becomes the exit status of the process.
int main(int argc, char** argv) {
  return lumi::launch::hostMain(argc, argv, {"vpslides", std::string("vpslides (Lumiscope " LUMI_PRODUCT_VERSION ") ") + lumi::slides::kSlidesVersion, kUsage,
                                         [](lumi::pc::Machine& machine, std::ostream& diag) {
                                           // The web page puts its own run function in place of
                                           // this one, building the SlideShow itself and calling
                                           // Main on it. A step added around RunSlides here
                                           // therefore does not reach the page and has to be
                                           // repeated in PageSlides::run.
                                           return lumi::slides::RunSlides(machine, diag);
                                         }});
}
