#pragma once
// A FIFO that a test puts where the program reads files, and the way out when the program waits
// on it after all: opening its other end lets a reader waiting in open() go on, and bytes
// written into it a reader waiting on a read. A test that finds the program waiting fails, but
// ends.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "support/WaitUntil.h"

namespace testsupport {

// How long a test lets the program take to refuse a FIFO before it lets it go on: a refusal
// takes no time, so only a program that waits on the FIFO reaches it.
inline constexpr int kFifoWaitMs = 10000;

class CTestFifo {
public:
  explicit CTestFifo(const QString& path) : m_path(path) {
    m_bMade = ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
  }
  bool IsMade() const noexcept { return m_bMade; }
  const QString& Path() const noexcept { return m_path; }

  // Lets every reader that waits on the FIFO go on: one waiting in open(), and one waiting on a
  // read (also one that holds a writing end itself), which gets a block of zero bytes, a
  // file of no kind the program knows, and then the end.
  void Release() const {
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const char zeros[4096] = {};
    [[maybe_unused]] const ssize_t written = ::write(fd, zeros, sizeof zeros);
    ::close(fd);
  }

private:
  QString m_path;
  bool m_bMade = false;
};

// Waits (running the events) until `done` holds. When it does not hold within kFifoWaitMs, the
// FIFOs are released again and again until it does (or until a hang's time-out), and the
// answer is false: the program waited on a FIFO.
inline bool UntilWithoutWaitingOn(const std::vector<const CTestFifo*>& fifos, const std::function<bool()>& done) {
  if (WaitUntil(done, kFifoWaitMs)) return true;
  WaitUntil([&] {
    for (const CTestFifo* fifo : fifos) fifo->Release();
    return done();
  });
  return false;
}

}  // namespace testsupport
