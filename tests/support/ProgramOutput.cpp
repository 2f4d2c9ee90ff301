/*
 * Runs a program found on PATH and collects its standard output through a pipe until end of file
 * or the deadline. The child is then reaped on either path, and the bytes are returned only if it
 * exited with status 0. A failed start, a time-out, a signal or another exit status gives nullopt,
 * and partial output is dropped.
 */
#include "support/ProgramOutput.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

extern char** environ;

namespace testsupport {

std::optional<QByteArray> ProgramOutput(const QString& program, const QStringList& arguments, int timeoutMs) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child except for the copy on its stdout, so end
  // of file comes once that copy and the parent's write end are closed.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<QByteArray> words{program.toLocal8Bit()};
  for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (started != 0) {
    ::close(pipeFds[0]);
    return std::nullopt;
  }

  QByteArray out;
  bool timedOut = false;
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    pollfd readable{pipeFds[0], POLLIN, 0};
    // Waits at most a second at a time: with 2500 ms left, poll gets 1000.
    const int ready = poll(&readable, 1, static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (deadline.hasExpired()) {
        timedOut = true;
        break;
      }
      continue;
    }
    char buffer[65536];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program closed its output
    out.append(buffer, n);
  }
  ::close(pipeFds[0]);
  // Killed before the wait below, which has no time limit of its own.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace testsupport
