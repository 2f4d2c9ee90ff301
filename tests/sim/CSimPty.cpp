#include "sim/CSimPty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>
#include <cstdlib>
#include <vector>

#include "platform/CClock.h"
#include "platform/CSerialPortMap.h"
#include "sim/CSimDevice.h"

namespace {
// The baud rate of a terminal speed; a terminal carries no modem lines, so only the rate
// is part of its line setting.
int BaudOf(speed_t speed) {
  static constexpr std::pair<speed_t, int> kSpeeds[] = {
      {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},     {B115200, 115200},
      {B230400, 230400}, {B460800, 460800}, {B500000, 500000}, {B921600, 921600}, {B1000000, 1000000},
  };
  for (const auto& [code, baud] : kSpeeds)
    if (code == speed) return baud;
  return 0;
}
}  // namespace

SIMPTYENDS SimOpenRawPty() {
  SIMPTYENDS ends;
  ends.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends.master < 0) return ends;
  char name[PATH_MAX] = {};
  if (grantpt(ends.master) != 0 || unlockpt(ends.master) != 0 || ptsname_r(ends.master, name, sizeof name) != 0) {
    ::close(ends.master);
    ends.master = -1;
    return ends;
  }
  ends.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends.slave >= 0) {
    // A serial line passes bytes as they are: no echo, no line editing, no CR/LF changes.
    termios tio{};
    if (tcgetattr(ends.slave, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(ends.slave, TCSANOW, &tio);
    }
  }
  ends.path = QString::fromLocal8Bit(name);
  return ends;
}

CSimPty::CSimPty(CSimDevice& device) : m_device(device) {
  const SIMPTYENDS ends = SimOpenRawPty();
  if (ends.master < 0) return;
  m_nMaster = ends.master;
  m_nSlave = ends.slave;
  m_strPath = ends.path;
  fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
  m_nWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m_device.SetOutputListener([wake = m_nWake] {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
  });
  m_thread = std::thread([this] { Run(); });
}

CSimPty::~CSimPty() {
  m_bStop = true;
  if (m_nWake >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_nWake, &one, sizeof one);
  }
  if (m_thread.joinable()) m_thread.join();
  m_device.SetOutputListener({});
  if (m_nMaster >= 0) ::close(m_nMaster);
  if (m_nSlave >= 0) ::close(m_nSlave);
  if (m_nWake >= 0) ::close(m_nWake);
}

void CSimPty::MapToPort(int number) const { CSerialPortMap::SetPath(number, m_strPath); }

bool CSimPty::LineSettings(termios* settings) const {
  return m_nSlave >= 0 && tcgetattr(m_nSlave, settings) == 0;
}

bool CSimPty::HasHandedOverAll() const {
  // The outbox is looked at first: output it no longer holds was marked as carried before it
  // left, so an unmarked link afterwards has written it into the terminal.
  if (m_device.NextDue() || m_bCarrying.load() || m_nSlave < 0) return false;
  // Bytes written to the terminal reach its input queue on a kernel worker; a poll of the
  // terminal's end that finds the queue empty first moves those still on their way into it.
  pollfd slave{m_nSlave, POLLIN, 0};
  return poll(&slave, 1, 0) >= 0;
}

bool CSimPty::HasTakenAllFromHost() const {
  if (m_device.IsDisconnected()) return true;  // nothing the host writes reaches the device any more
  // The terminal is looked at first: bytes it no longer holds were marked as taken before they
  // were read, so an unmarked link afterwards has handed them to the device. A poll that finds
  // no input first moves the bytes still on their way through the terminal into its queue.
  pollfd master{m_nMaster, POLLIN, 0};
  if (poll(&master, 1, 0) < 0 || (master.revents & POLLIN)) return false;
  return !m_bTaking.load();
}

void CSimPty::Run() {
  const CClock& clock = CClock::Get();
  std::vector<uint8_t> unsent;  // output the terminal did not take yet
  std::vector<uint8_t> buffer(4096);
  while (!m_bStop) {
    // Sleep until the host sends, output falls due, or we are woken; wake now and then anyway.
    int64_t waitUs = 50000;
    if (unsent.empty()) {
      if (const auto next = m_device.NextDue()) {
        const int64_t ms = *next - clock.TickMs();
        waitUs = ms <= 0 ? 0 : std::min<int64_t>(waitUs, clock.RealDuration(ms).count());
      }
    }
    pollfd fds[2] = {{m_nMaster, short(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0}, {m_nWake, POLLIN, 0}};
    const timespec timeout{static_cast<time_t>(waitUs / 1000000), static_cast<long>((waitUs % 1000000) * 1000)};
    if (ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(m_nWake, &count, sizeof count);
    }
    if (fds[0].revents & POLLIN) {
      // Marked before the read: the host's bytes are never out of the terminal unmarked.
      m_bTaking = true;
      const ssize_t n = ::read(m_nMaster, buffer.data(), buffer.size());
      if (n > 0) {
        termios tio{};
        if (LineSettings(&tio)) m_device.SetLine({BaudOf(cfgetospeed(&tio)), std::nullopt});
        m_device.HostSent(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
      }
      m_bTaking = false;
    }
    for (;;) {
      if (unsent.empty()) {
        // Marked before the take: output is never out of the outbox unmarked.
        m_bCarrying = true;
        unsent = m_device.TakeDue(buffer.size());
      }
      if (unsent.empty()) break;
      const ssize_t n = ::write(m_nMaster, unsent.data(), unsent.size());
      if (n <= 0) break;  // the terminal is full; poll for room
      unsent.erase(unsent.begin(), unsent.begin() + n);
    }
    m_bCarrying = !unsent.empty();
    if (m_device.IsDisconnected()) {
      // Unplugged: the host's side of the terminal hangs up. A hang-up discards unread
      // input, so the host reads the bytes sent before it first.
      WaitUntilHostReadAll();
      ::close(m_nMaster);
      m_nMaster = -1;
      break;
    }
  }
}

void CSimPty::WaitUntilHostReadAll() const {
  // A host that stopped reading keeps its bytes; the bound is far beyond any host's read.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!m_bStop && m_nSlave >= 0 && std::chrono::steady_clock::now() < until) {
    // Bytes written to the terminal reach its input queue on a kernel worker. A poll of the
    // terminal's end that finds the queue empty first moves the bytes still on their way
    // into it, so "no input" means the host has read every byte.
    pollfd slave{m_nSlave, POLLIN, 0};
    if (poll(&slave, 1, 0) >= 0 && !(slave.revents & POLLIN)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
