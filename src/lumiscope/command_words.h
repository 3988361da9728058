// The host options of a lumiscope command: parsed as the programs' own host main parses
// them, with --help and --version answered and errors reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launch/host_options.h"

namespace lumi::lumiscope {

// The options, or nothing when the command is done: `exitCode` is then 0 after --help
// (usage and `helpTail` printed) or --version, 2 after an error named on standard error.
std::optional<launch::HostOptions> commandOptions(const std::string& me, const std::vector<std::string>& words,
                                              const char* argv0, const std::string& usage,
                                              const std::string& helpTail, int& exitCode);

// A word the DOS program takes as an option ("+C", "#J", "/A", "/38", "-1") and that
// names no file here: view and check hand such words to vpslides, not read them.
bool isDosOption(const std::string& word);

}  // namespace lumi::lumiscope
