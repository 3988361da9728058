// The DOS command line made ready: see dos_command_line.h.
#include "pc/machine/dos_command_line.h"

#include "pc/dos/command_words.h"
#include "pc/machine/host_options.h"

namespace lumi::pc {

namespace {

// Rewrites the host paths in TALMO and the arguments as DOS names, in place in the config. One
// DosNames table, started from the working directory, is handed through every step, and the extra
// drive roots are read from it at the end. The lookup here returns the first matching entry, or an
// empty string when there is none.
std::string environmentValue(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& entry : env) {
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  }
  return "";
}

}  // namespace

void prepareDosCommandLine(MachineConfig& config, const std::string& program, std::ostream& err) {
  const std::string cwd = hostWorkingDirectory();
  const std::string home = environmentValue(config.environment, "HOME");
  // Drives in the order MS-DOS meets the directories: current, program, TALMO, words.
  DosNames names = makeDosNames(cwd);
  // An empty or relative program path is not presented.
  if (!config.programHostPath.empty() && config.programHostPath[0] == '/') {
    presentHostPath(names, normaliseHostPath(config.programHostPath), false, true);
  }
  for (std::string& entry : config.environment) {
    if (entry.rfind("TALMO=", 0) != 0) continue;
    // Without a DOS form the entry stays as it was.
    if (auto form = dosFormOfDirectoryValue(names, entry.substr(6), home)) entry = "TALMO=" + *form;
  }
  for (std::string& word : config.args) {
    // One more dash is put in front for the lookup: -name=x is tested as --name. This runs before
    // the rewrite below, so the hint quotes the word as it was given.
    if (word.size() > 2 && word[0] == '-' && word[1] != '-' &&
        isHostOptionName("-" + word.substr(0, word.find('=')))) {
      err << program << ": '" << word << "' goes to the DOS program; did you mean -" << word
          << "?\n";
    }
    if (auto form = dosFormOfWord(names, word, cwd, home)) word = *form;
  }
  // Taken last, so that drives needed by the words above are included.
  config.driveRoots = extraDriveRoots(names);
}

std::string dosNamesHelp() {
  return
      "Names on the DOS command line: a word that is a Linux path of an existing file or\n"
      "directory (with \"/\" after its first character, or beginning with \"./\", \"../\",\n"
      "\"~/\" or \"/\"), or the name of an existing file that is no valid 8.3 name, reaches\n"
      "the program as a DOS name of that very file, with backslashes; a directory ends\n"
      "with \"\\\"; a Linux path naming nothing is reported not found. Long names have\n"
      "short aliases (longername.scr: LONGER~1.SCR), kept for the run. Drive C: is the\n"
      "host root; a directory deeper than MS-DOS allows (63 characters) is the root of a\n"
      "drive of its own, D:, E:, ... The options /A, /G, /T, /V, /P and /n stay options\n"
      "unless they name something on the host.\n"
      "\n";
}

}  // namespace lumi::pc
