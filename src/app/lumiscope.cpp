// lumiscope: today's pictures on the virtual PC. `view` plays them through vpslides,
// `compare` puts the adapters side by side on one sheet, `check` names the lines of a
// script that a show would skip, `render` writes pictures as PNG files in batches. Host options given before the command (as the launcher
// gives --program-path) go to it.
#include <malloc.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "lumiscope/check.h"
#include "lumiscope/compare.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/render.h"
#include "lumiscope/version.h"
#include "lumiscope/view.h"

namespace {

constexpr const char* kUsage =
    "Usage: lumiscope view [options] PICTURE|DIRECTORY...   play pictures through vpslides\n"
    "       lumiscope compare [options] PICTURE              one sheet, every adapter\n"
    "       lumiscope check [options] SCRIPT                 lines a show would skip\n"
    "       lumiscope render [options] PICTURE|DIRECTORY...  PNG files, as the adapter shows them\n"
    "       lumiscope COMMAND --help                         a command's options\n"
    "       lumiscope --version\n";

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
  std::vector<char*> before;
  int at = 1;
  for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) before.push_back(argv[at]);
  if (at == argc) {
    for (char* w : before) {
      if (std::strcmp(w, "--version") == 0) {
        std::cout << lumi::lumiscope::kLumiscopeVersion << "\n";
        return 0;
      }
      if (std::strcmp(w, "--help") == 0) {
        std::cout << kUsage;
        return 0;
      }
    }
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[at];
  // The command's words: its name for messages, then the options given before it.
  std::string name = "lumiscope " + command;
  std::vector<char*> words{name.data()};
  words.insert(words.end(), before.begin(), before.end());
  for (int i = at + 1; i < argc; ++i) words.push_back(argv[i]);
  words.push_back(nullptr);
  const int n = static_cast<int>(words.size()) - 1;
  if (command == "view") return lumi::lumiscope::runView(n, words.data());
  if (command == "compare") return lumi::lumiscope::runCompare(n, words.data());
  if (command == "check") return lumi::lumiscope::runCheck(n, words.data());
  if (command == "render") return lumi::lumiscope::runRender(n, words.data());
  std::cerr << "lumiscope: unknown command " << lumi::lumiscope::quoteName(command) << "\n" << kUsage;
  return 2;
}
