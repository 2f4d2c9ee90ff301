// The stand-in for the modem-line requests of ioctl, linked into a program with
// -Wl,--wrap=ioctl: the program's own calls of ioctl come here, the system's libraries keep
// theirs. A request for the modem lines or the break (TIOCMBIS, TIOCMBIC, TIOCMSET, TIOCMGET,
// TIOCSBRK, TIOCCBRK) on a terminal that quillon-sim carries a device on goes to quillon-sim
// (QUILLON_SIM_SOCKET), since a pseudo-terminal has no modem lines; every other request, and
// every request while quillon-sim cannot be reached or has no device there, is the real ioctl.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <optional>
#include <string>

#include "sim/SimUsbWire.h"
#include "standin/SimUsbSocketClient.h"

extern "C" int __real_ioctl(int fd, unsigned long request, ...);  // NOLINT(bugprone-reserved-identifier)

namespace {

std::optional<simwire::LINEACTION> StandInLineAction(unsigned long request) {
  switch (request) {
    case TIOCMBIS: return simwire::LINES_RAISE;
    case TIOCMBIC: return simwire::LINES_DROP;
    case TIOCMSET: return simwire::LINES_SET;
    case TIOCMGET: return simwire::LINES_GET;
    case TIOCSBRK: return simwire::LINES_BREAK_ON;
    case TIOCCBRK: return simwire::LINES_BREAK_OFF;
    default: return std::nullopt;
  }
}

// The path the descriptor was opened by ("/dev/pts/5"), or empty.
std::string StandInPathOf(int fd) {
  char link[PATH_MAX] = {};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(self.c_str(), link, sizeof link - 1);
  return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

// The answer of quillon-sim: nothing when the real ioctl is to run.
std::optional<int> StandInLinesCall(int fd, simwire::LINEACTION action, void* arg) {
  if (!std::getenv(simwire::kSocketVariable)) return std::nullopt;
  const std::string path = StandInPathOf(fd);
  if (path.empty()) return std::nullopt;
  const bool carriesBits = action == simwire::LINES_RAISE || action == simwire::LINES_DROP || action == simwire::LINES_SET;
  const uint32_t bits = carriesBits && arg ? static_cast<uint32_t>(*static_cast<const int*>(arg)) : 0;
  simwire::CWireWriter request;
  request.U8(simwire::OP_SERIAL_LINES).Text(path).U8(action).U32(bits);
  const auto answer = simwire::Call(request);
  if (!answer) return std::nullopt;
  simwire::CWireReader in(*answer);
  const uint8_t result = in.U8();
  const uint32_t lines = in.U32();
  if (!in.Ok() || result == simwire::LINES_NOT_SIMULATED) return std::nullopt;
  if (result == simwire::LINES_UNPLUGGED) {
    errno = EIO;
    return -1;
  }
  if (action == simwire::LINES_GET && arg) *static_cast<int*>(arg) = static_cast<int>(lines);
  return 0;
}

}  // namespace

extern "C" int __wrap_ioctl(int fd, unsigned long request, ...) {  // NOLINT(bugprone-reserved-identifier)
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (const auto action = StandInLineAction(request))
    if (const auto done = StandInLinesCall(fd, *action, arg)) return *done;
  return __real_ioctl(fd, request, arg);
}
