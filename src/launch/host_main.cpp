// The common main: see host_main.h.
#include "launch/host_main.h"

#include <iostream>
#include <vector>

#include "launch/host_options.h"
#include "host/make_display.h"
#include "pc/machine/dos_command_line.h"
#include "pc/machine/machine.h"

// Null-terminated array of "NAME=value" strings kept by the C library; hostMain copies it because
// the DOS program gets it as its environment.
extern char** environ;

namespace lumi::launch {

// The host side works in the virtual PC's terms throughout.
using namespace lumi::pc;

int hostMain(int argc, char** argv, const HostProgram& program) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  auto parsed = parseHostOptions(args, env, selfExecutablePath(argv[0]));
  // Errors come first, so a bad option beside --help gives the error and exit code 2, not the
  // help.
  if (!parsed.error.empty()) {
    std::cerr << program.name << ": " << parsed.error << "\n";
    return 2;
  }
  HostOptions& opts = parsed.options;
  if (opts.help) {
    std::cout << program.usage << dosNamesHelp() << hostOptionsHelp();
    return 0;
  }
  if (opts.version) {
    std::cout << program.version << "\n";
    return 0;
  }
  pc::prepareDosCommandLine(opts.machine, program.name, std::cerr, isHostOptionName);
  std::string error;
  host::FrontEndOptions frontEnd = opts.frontEnd;
  frontEnd.program = program.name;
  frontEnd.printLastScreen = program.printsLastScreen;
  auto display = host::makeDisplay(opts.display, frontEnd, error);
  if (!display) {
    std::cerr << program.name << ": " << error << "\n";
    return 2;
  }
  // A clock given with --clock stays; otherwise a live display makes it real. This must precede
  // steer, which may change opts.machine, and the Machine built from it.
  if (!opts.clockGiven && display->live()) opts.machine.clock = ClockKind::Real;
  host::Display& shown = program.steer ? program.steer(*display, opts) : *display;
  // A std::exception from building or running the machine becomes one message and exit code 2, the
  // code of a bad option or a failed display.
  try {
    Machine machine(opts.machine, shown, std::cout);
    return program.run(machine, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << program.name << ": " << e.what() << "\n";
    return 2;
  }
}

}  // namespace lumi::launch
