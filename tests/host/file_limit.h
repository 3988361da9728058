// Writes that fail part-way, as on a full disk: a child process whose files may not grow
// beyond a limit (RLIMIT_FSIZE; a write beyond it fails with EFBIG).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <functional>

namespace lumi::host {

// Runs body in such a child and gives 0 when it returned and 2 when it threw, as the
// programs' common main ends on a front end's error.
inline int underFileSizeLimit(rlim_t limit, const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    int code = 0;
    try {
      body();
    } catch (const std::exception&) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace lumi::host
