// vpsetup: the settings editor on the virtual PC. Host options (those beginning with
// "--") set up the machine and the front end; the program itself takes no parameters.
#include <iostream>
#include <string>

#include "launch/host_main.h"
#include "pc/machine/machine.h"
#include "setup/editor.h"
#include "setup/form.h"

namespace {

// A plain constant that nothing ties to the editor: a key, a colour range or an exit status
// changed in the setup code has to be changed here by hand. The same holds for the search order of
// VUPIX.CFG, which the vpslides usage text also describes from its own side.
constexpr const char* kUsage =
    "Usage: vpsetup [host options]\n"
    "Edits VUPIX.CFG, the settings file of the slide-show player and the picture\n"
    "viewer, on a virtual PC: the text colours on the first screen, the video, buffer,\n"
    "directory, log and sound options on the second. The file is written only when\n"
    "the last field is accepted with Enter; Esc on the first field leaves it as it was.\n"
    "\n"
    "Moving between fields:\n"
    "  Enter (or keypad +)  accept the field and go to the next one\n"
    "  Tab or Shift-Tab     back to the previous field\n"
    "  Esc                  back to the first field; on the first field, quit\n"
    "                       without saving\n"
    "\n"
    "Editing a field:\n"
    "  Home End             start of the field, after its last word\n"
    "  Left Right           one character (also Ctrl-S, Ctrl-D)\n"
    "  Ctrl-Left Ctrl-Right previous or next word (also Ctrl-A, Ctrl-F)\n"
    "  Backspace Del        delete left of or at the cursor\n"
    "  Ctrl-Y               clear to the end of the field\n"
    "  Ctrl-U Ctrl-L        upper- or lower-case the character at the cursor\n"
    "  Insert               toggle insert and overwrite; with Scroll Lock on, a full\n"
    "                       field refuses an insertion instead of losing its last\n"
    "                       character\n"
    "  Number fields take digits, Backspace, Del and Ctrl-Y only. Keys that do not\n"
    "  apply beep.\n"
    "\n"
    "Colours: text colours are letters A (black) to P (white), backgrounds digits 0\n"
    "to 7; an empty entry keeps the colour shown in the hint.\n"
    "\n"
    "Files and environment:\n"
    "  VUPIX.CFG       in the directory of the vpsetup program; vpslides beside it\n"
    "                  reads the same file\n"
    "  TALMO           a shared directory; used as the program directory when the\n"
    "                  program's own cannot be told (vpslides also looks for\n"
    "                  VUPIX.CFG there)\n"
    "\n"
    "Exit status: 0 after saving or quitting, 2 when the file could not be written\n"
    "(the old file is then left as it was).\n"
    "\n";

}  // namespace

// No word of the command line is looked at here. hostMain gets all of them, and RunSetup is handed
// only the machine and a stream for messages.
int main(int argc, char** argv) {
  // LUMI_PRODUCT_VERSION has to be a string literal, since it is joined to its neighbours at
  // compile time; the std::string around them makes the plus a concatenation. web_main.cpp builds
  // the same version text for the page, so a change of wording belongs in both places.
  return lumi::launch::hostMain(argc, argv, {"vpsetup", std::string("vpsetup (Lumiscope " LUMI_PRODUCT_VERSION ") ") + lumi::setup::kSetupVersion, kUsage,
                                         [](lumi::pc::Machine& machine, std::ostream& diag) {
                                           // The editor's result is handed back unchanged, which
                                           // is how the exit statuses promised in the usage text,
                                           // 0 and 2, can reach the caller.
                                           return lumi::setup::RunSetup(machine, diag);
                                         }});
}
