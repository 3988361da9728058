// The DOS program's command line and TALMO made ready for MS-DOS: host paths and long
// names become DOS names (pc/dos/command_words.h), with the drives they need recorded
// for the machine, and a word that looks like a host option written with one dash
// gets a hint. The run goes on with the words as the program would have seen them.
#pragma once

#include <ostream>
#include <string>

#include "pc/machine/machine.h"

namespace lumi::pc {

// Rewrites config.args and a TALMO in config.environment, fills config.driveRoots, and
// writes hints to err, each line beginning with the program's name.
void prepareDosCommandLine(MachineConfig& config, const std::string& program, std::ostream& err);

// The rules for names on the command line, for --help.
std::string dosNamesHelp();

}  // namespace lumi::pc
