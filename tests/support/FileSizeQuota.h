#pragma once
// A quota on the size of any file the process writes while the object lives: a write past it
// is cut short and the next fails with the system's "File too large", as a full disk cuts a
// write short and then fails with "No space left on device".
#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <sys/resource.h>

class CFileSizeQuota {
public:
  // The system's reason for a write past the quota, in the process's language.
  static QString Reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

  explicit CFileSizeQuota(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    const rlimit quota{bytes, m_old.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &quota), 0);
  }
  ~CFileSizeQuota() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeQuota(const CFileSizeQuota&) = delete;
  CFileSizeQuota& operator=(const CFileSizeQuota&) = delete;

private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};
