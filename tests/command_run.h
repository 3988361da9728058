// Programs run as a user runs them: a shell command line started as a child process,
// with what it prints collected and its exit code, and files read back whole.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumi::testing {

struct CommandRun {
  int code = -1;       // exit code; -1 when it did not exit normally or did not start
  std::string output;  // what it printed on standard output ("2>&1" adds errors)
};

inline CommandRun runCommand(const std::string& line) {
  CommandRun r;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lumi::testing
