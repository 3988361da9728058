// The common main of every program that runs on the virtual PC: host options taken out
// of the command line, --help and --version, the front end, the machine, the run.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace lumi::pc {
class Machine;
}
namespace lumi::host {
class Display;
}

namespace lumi::launch {

struct HostOptions;

struct HostProgram {
  std::string name;      // the command's name, for messages
  std::string version;   // what --version prints
  std::string usage;     // the program's part of --help (host options follow)
  std::function<int(pc::Machine&, std::ostream& diag)> run;  // runs the program, returns its exit code
  // False for a show that is not the program's own (lumiscope view): after a clean end
  // the terminal is left as it was, without the program's last text screen.
  bool printsLastScreen = true;
  // For a host that steers the run (the web page): called with the front end the options
  // chose, once the clock has followed it, before the machine is made; returns the front
  // end the machine gets, and may change the options' machine. Unset: the one chosen.
  std::function<host::Display&(host::Display& chosen, HostOptions& options)> steer = nullptr;
};

int hostMain(int argc, char** argv, const HostProgram& program);

}  // namespace lumi::launch
