#pragma once
// Runs a piece of a test as a user does who may not write every file: on a thread of its own
// that gives up the capabilities that let root ignore a file's mode and owner
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER). Capabilities belong to a thread, so the
// rest of the test keeps them. A process that is not root has none of them anyway.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

// Runs `work` without the capabilities; empty, or why they could not be given up (then
// `work` did not run).
inline std::string RunWithoutFileOverride(const std::function<void()>& work) {
  std::string why;
  std::thread thread([&] {
    if (::geteuid() == 0) {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct caps[2]{};
      if (::syscall(SYS_capget, &header, caps) != 0) {
        why = std::string("capget: ") + std::strerror(errno);
        return;
      }
      for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        caps[cap / 32].effective &= ~(1u << (cap % 32));
        caps[cap / 32].permitted &= ~(1u << (cap % 32));
      }
      if (::syscall(SYS_capset, &header, caps) != 0) {
        why = std::string("capset: ") + std::strerror(errno);
        return;
      }
    }
    work();
  });
  thread.join();
  return why;
}
