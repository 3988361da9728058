// lumiscope: today's pictures on the virtual PC. `view` plays them through vpslides,
// `compare` puts the adapters side by side on one sheet, `check` names the lines of a
// script that a show would skip, `render` writes pictures as PNG files in batches. Host
// options given before the command (as the launcher gives --program-path) go to it;
// without a command word the words are view's.
#include <malloc.h>
#include <stdlib.h>

#include <iostream>
#include <string>
#include <vector>

#include "lumiscope/check.h"
#include "lumiscope/command_words.h"
#include "lumiscope/compare.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/render.h"
#include "lumiscope/version.h"
#include "lumiscope/view.h"

namespace {

constexpr const char* kUsage =
    "Usage: lumiscope [view] [options] PICTURE|DIRECTORY... play pictures through vpslides\n"
    "       lumiscope compare [options] PICTURE              one sheet, every adapter\n"
    "       lumiscope check [options] SCRIPT                 lines a show would skip\n"
    "       lumiscope render [options] PICTURE|DIRECTORY...  PNG files, as the adapter shows them\n"
    "       lumiscope COMMAND --help                         a command's options\n"
    "       lumiscope --version\n";

// libimagequant, which chooses a converted picture's palette, runs its loops on OpenMP
// threads, and by default those spin for a while after each loop, waiting for more work:
// on a screen-sized picture that doubled the CPU time of a conversion and slowed the
// first picture on a busy machine. They sleep instead, unless the user asked otherwise.
// The OpenMP run time reads its settings when it is loaded, before main and before any
// library's own start-up: only the program's preinit functions come earlier.
void quietOpenMpThreads(int, char**, char**) { ::setenv("OMP_WAIT_POLICY", "passive", 0); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const kQuietOpenMpThreads)(int, char**, char**) =
    &quietOpenMpThreads;

}  // namespace

// In the sanitizer build: what libvips and the GLib type system allocate once for the
// process and never give back is not ours to report. Unused in other builds.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvips.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
         "leak:libgomp.so\nleak:libMagickCore\nleak:libheif.so\nleak:libimagequant.so\n";
}

int main(int argc, char** argv) {
  // One malloc arena for every thread: each further one reserves 64 MB of address space,
  // and under a limit on it (ulimit -v) the threads of libvips and of libimagequant's
  // OpenMP would find no room left to start; OpenMP then ends the process.
  mallopt(M_ARENA_MAX, 1);
  const std::vector<std::string> given(argv + 1, argv + argc);
  const std::vector<std::string> all = lumi::lumiscope::normalWords(given);
  // The options before the command word go to the command; without a command word the
  // words are view's (`lumiscope photo.jpg`).
  size_t at = 0;
  while (at < all.size() && all[at].rfind("--", 0) == 0) ++at;
  const bool commandWord =
      at < all.size() && (all[at] == "view" || all[at] == "compare" || all[at] == "check" || all[at] == "render");
  if (at == all.size()) {
    for (const std::string& w : all) {
      if (w == "--version") {
        std::cout << lumi::lumiscope::kLumiscopeVersion << "\n";
        return 0;
      }
      if (w == "--help") {
        std::cout << kUsage;
        return 0;
      }
    }
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = commandWord ? all[at] : "view";
  // The command's words: its name for messages, then the options given before it.
  std::vector<std::string> words{"lumiscope " + command};
  for (size_t i = 0; i < all.size(); ++i) {
    if (!(commandWord && i == at)) words.push_back(all[i]);
  }
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  const int n = static_cast<int>(words.size());
  if (command == "compare") return lumi::lumiscope::runCompare(n, args.data());
  if (command == "check") return lumi::lumiscope::runCheck(n, args.data());
  if (command == "render") return lumi::lumiscope::runRender(n, args.data());
  return lumi::lumiscope::runView(n, args.data());
}
