// The host options of a lumiscope command: parsed as the programs' own host main parses
// them, with --help and --version answered and errors reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launch/host_options.h"

namespace lumi::lumiscope {

// The words a command leaves once it has taken its own options: the host's (beginning
// with "--"), vpslides' DOS options and its operands (pictures), each kept in order.
struct CommandWords {
  std::vector<std::string> host;
  std::vector<std::string> dos;
  std::vector<std::string> operands;
  // Sorts one word into its kind.
  void add(const std::string& word);
  // The host options, then the DOS options: what commandOptions reads, the DOS ones
  // becoming the machine's command line.
  std::vector<std::string> hostAndDos() const;
};

// The options, or nothing when the command is done: `exitCode` is then 0 after --help
// (usage and `helpTail` printed) or --version, 2 after an error named on standard error.
std::optional<launch::HostOptions> commandOptions(const std::string& me, const std::vector<std::string>& words,
                                              const char* argv0, const std::string& usage,
                                              const std::string& helpTail, int& exitCode);

// What a command's words may be, for its parser where it reads the table and for the shell
// completions (tools/mkcompletion), which are generated from it.
enum class Operands : uint8_t {
  Pictures,  // picture files and directories
  Scripts,   // slide-show scripts
};

struct CommandOption {
  const char* name;    // "--delay", "-o"
  const char* value;   // what follows it ("=S", " FILE", "=DIR"); "" for a flag
};

struct CommandSpec {
  const char* name;                     // "view"
  Operands operands;
  std::vector<CommandOption> options;   // its own, besides the host options
};

// view, compare, check and render.
const std::vector<CommandSpec>& commandSpecs();
// The entry of that name, or nullptr.
const CommandSpec* findCommand(const std::string& name);

// Mode letters as --mode takes them (which of them a machine shows is its business).
inline constexpr const char* kModeLetters = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A word the DOS program takes as an option ("+C", "#J", "/A", "/38", "-1") and that
// names no file here: view and check hand such words to vpslides, not read them.
bool isDosOption(const std::string& word);

// The words in the form the commands read: "-h" is "--help", "-r" is "--recursive", and
// an option that takes a value may have it as the next word ("--delay 2" is
// "--delay=2"), as in other programs' option parsers.
std::vector<std::string> normalWords(const std::vector<std::string>& words);

}  // namespace lumi::lumiscope
