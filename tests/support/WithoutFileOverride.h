#pragma once
// Lets a piece of a test run as a user does who may not write every file: while the object
// lives, the calling thread's effective set lacks the capabilities that let root ignore a
// file's mode and owner (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER); they stay
// permitted and come back when it goes. A process that is not root has none of them anyway.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class CWithoutFileOverride {
public:
  CWithoutFileOverride() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &m_header, m_old) != 0) {
      m_why = std::string("capget: ") + std::strerror(errno);
      return;
    }
    __user_cap_data_struct lowered[2] = {m_old[0], m_old[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    if (::syscall(SYS_capset, &m_header, lowered) != 0) {
      m_why = std::string("capset: ") + std::strerror(errno);
      return;
    }
    m_bLowered = true;
  }
  ~CWithoutFileOverride() {
    if (m_bLowered) ::syscall(SYS_capset, &m_header, m_old);
  }
  CWithoutFileOverride(const CWithoutFileOverride&) = delete;
  CWithoutFileOverride& operator=(const CWithoutFileOverride&) = delete;

  // Empty, or why the capabilities could not be given up (for the test's skip message).
  const std::string& Why() const { return m_why; }

private:
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_old[2]{};
  bool m_bLowered = false;
  std::string m_why;
};
