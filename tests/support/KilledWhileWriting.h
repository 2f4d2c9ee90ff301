#pragma once
// Runs a piece of a test in a child process that the system kills while it writes: a limit on
// the size of any file the child writes, with the signal for a write past it (SIGXFSZ) left
// at its default action, ends the child at its first write past `bytes`, as kill -9 would in
// the middle of a save or copy.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// True when the child running `work` was killed at a write past `bytes`.
inline bool KilledWhileWriting(rlim_t bytes, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit quota{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &quota);
    work();
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
