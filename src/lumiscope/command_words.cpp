// Host options of the lumiscope commands: see command_words.h.
#include "lumiscope/command_words.h"

#include <iostream>

#include "lumiscope/version.h"

extern char** environ;

namespace lumi::lumiscope {

std::optional<launch::HostOptions> commandOptions(const std::string& me, const std::vector<std::string>& words,
                                              const char* argv0, const std::string& usage,
                                              const std::string& helpTail, int& exitCode) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  auto parsed = launch::parseHostOptions(words, env, launch::selfExecutablePath(argv0));
  exitCode = 0;
  if (!parsed.error.empty()) {
    std::cerr << me << ": " << parsed.error << "\n";
    exitCode = 2;
    return std::nullopt;
  }
  if (parsed.options.help) {
    std::cout << usage << helpTail;
    return std::nullopt;
  }
  if (parsed.options.version) {
    std::cout << kLumiscopeVersion << "\n";
    return std::nullopt;
  }
  return parsed.options;
}

}  // namespace lumi::lumiscope
