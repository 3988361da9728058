// The host's own command-line options (those beginning with "--"). They are taken out
// before the rest of the command line is handed to the DOS program, which would only
// see them as parameter errors.
#pragma once

#include <string>
#include <vector>

#include "host/make_display.h"
#include "pc/machine/machine.h"

namespace lumi::launch {

struct HostOptions {
  pc::MachineConfig machine;      // the machine and its run
  std::string display;            // "window", "terminal", "png:DIR", "gif:FILE", "none" or ""
  host::FrontEndOptions frontEnd; // sound volume and muting of the live front ends
  bool clockGiven = false;        // --clock was given (else it follows the display)
  bool help = false;              // --help
  bool version = false;           // --version
};

// Parse result: ok, or an error message for standard error (exit code 2).
struct HostOptionsResult {
  HostOptions options;  // valid when error is empty
  std::string error;    // names the offending word and the choices
};

// args: argv[1..]; environment: "NAME=value" strings; selfPath: the program's host file.
HostOptionsResult parseHostOptions(const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment,
                                   const std::string& selfPath);

inline constexpr const char* kOptionNames[] = {
    "--machine",    "--display",   "--keys",  "--keys-file", "--clock",   "--memory",
    "--dos",        "--country",   "--time",  "--time-limit", "--sound-log", "--phosphor",
    "--program-path", "--volume", "--mute", "--terminal-graphics", "--ega480", "--help", "--version",
};

// Whether name (without "=VALUE") is one of the host options, e.g. "--machine".
inline bool isHostOptionName(const std::string& name) {
  for (const char* n : kOptionNames) {
    if (name == n) return true;
  }
  return false;
}

// The words an option's value is chosen from, as the parser takes them, for the shell
// completions: profiles for --machine, the kinds of --display ("png:" and "gif:" go on
// with a path), the clocks, phosphors and terminal graphics; empty for other options.
std::vector<std::string> hostOptionChoices(const std::string& name);

// The host options part of --help, followed by frontEndHelp().
std::string hostOptionsHelp();
// The environment variables the host reads and the keys of the window and terminal
// front ends, for --help.
std::string frontEndHelp();

// The running executable's absolute path (from /proc/self/exe, else argv0).
std::string selfExecutablePath(const char* argv0);

}  // namespace lumi::launch
