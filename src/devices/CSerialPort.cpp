/*
 * Drives one terminal device through a non-blocking descriptor. Open finds the device path and
 * locks the device, Configure sets the line, and the transfer and modem-line calls then work on
 * that descriptor until Close. They share m_hPort and m_bOpen, which Open sets and Close resets
 * together. Waiting is left to ppoll in WaitFor, with times converted by CClock.
 */
#include "devices/CSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QLocale>

#include <algorithm>
#include <cerrno>

#include "devices/CComPortEnum.h"
#include "platform/CClock.h"
#include "platform/CSerialPortMap.h"

namespace {
// Write time-out per byte: 10 ms a byte plus 100 ms.
constexpr int64_t kWriteTimeoutPerByteMs = 10;
constexpr int64_t kWriteTimeoutConstantMs = 100;

struct BAUDRATE {
  int baud;
  speed_t speed;
};
constexpr BAUDRATE kBaudRates[] = {
    {50, B50},          {75, B75},          {110, B110},        {134, B134},        {150, B150},
    {200, B200},        {300, B300},        {600, B600},        {1200, B1200},      {1800, B1800},
    {2400, B2400},      {4800, B4800},      {9600, B9600},      {19200, B19200},    {38400, B38400},
    {57600, B57600},    {115200, B115200},  {230400, B230400},  {460800, B460800},  {500000, B500000},
    {576000, B576000},  {921600, B921600},  {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Leaves `speed` untouched for a rate that is not in the table; Configure then fails and closes
// the port.
bool SpeedOf(int baud, speed_t* speed) {
  for (const BAUDRATE& b : kBaudRates)
    if (b.baud == baud) {
      *speed = b.speed;
      return true;
    }
  return false;
}

// Waits for `events` on `fd` up to `ms` of program time; the events that came.
short WaitFor(int fd, short events, int64_t ms) {
  pollfd pfd{fd, events, 0};
  const int64_t us = CClock::Get().RealDuration(ms).count();
  // Splits microseconds into seconds and nanoseconds: 1500000 becomes 1 s and 500000000 ns.
  const timespec timeout{static_cast<time_t>(us / 1000000), static_cast<long>((us % 1000000) * 1000)};
  const int n = ppoll(&pfd, 1, &timeout, nullptr);
  // A time-out and a failed ppoll both give 0, so callers cannot tell them apart.
  return n > 0 ? pfd.revents : 0;
}
}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() { Close(); }

bool CSerialPort::Open(int port) {
  if (m_bOpen) return true;
  QString path = CSerialPortMap::PathOf(port);
  if (path.isEmpty() && port >= 1) {
    // A port plugged in since the last listing has no number yet.
    CComPortEnum::AssignPortNumbers();
    path = CSerialPortMap::PathOf(port);
  }
  if (path.isEmpty()) return false;

  const QByteArray file = path.toLocal8Bit();
  // O_NONBLOCK keeps the open from waiting for a carrier and makes a full output queue report
  // EAGAIN, on which Write relies. O_NOCTTY keeps the device from becoming the controlling
  // terminal.
  const int fd = ::open(file.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Only terminals are serial ports; the lock keeps every other opener out, this program
  // included, and TIOCEXCL other programs that do not lock.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  ioctl(fd, TIOCEXCL);
  m_hPort = fd;
  m_bOpen = 1;
  m_strPort = QStringLiteral("COM") + QLocale::c().toString(port);
  // Write sends single bytes, so the allowance is that for one byte: 10 + 100 = 110 ms.
  m_nWriteTimeoutMs = kWriteTimeoutPerByteMs + kWriteTimeoutConstantMs;
  return true;
}

bool CSerialPort::Configure(int baud, int, int, int, int, bool keepState) {
  if (m_hPort < 0) return false;
  m_nWriteTimeoutMs = kWriteTimeoutPerByteMs + kWriteTimeoutConstantMs;
  if (keepState) {
    m_bOpen = 1;
    return true;
  }
  termios tio{};
  speed_t speed = 0;
  bool ok = tcgetattr(m_hPort, &tio) == 0 && SpeedOf(baud, &speed);
  if (ok) {
    // cfmakeraw clears IXON, so the flow control bits are saved before it and put back after.
    const tcflag_t flowIn = tio.c_iflag & (IXON | IXOFF | IXANY);
    cfmakeraw(&tio);
    tio.c_iflag |= flowIn;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    // CLOCAL makes the line ignore the carrier signal, and CREAD turns the receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME both 0 a read returns at once with whatever is queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ok = cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(m_hPort, TCSANOW, &tio) == 0;
  }
  if (!ok) {
    // The descriptor is gone after this, so the port must be opened again before another attempt.
    Close();
    return false;
  }
  return true;
}

int CSerialPort::Write(const uint8_t* data, int length, bool skipNul) {
  if (!m_bOpen || m_hPort < 0 || !data || length <= 0) return 0;
  for (int i = 0; i < length; ++i) {
    // A byte left out still counts in the result: 41 00 42 puts two bytes on the line and returns
    // 3.
    if (skipNul && data[i] == 0) continue;
    for (;;) {
      const ssize_t n = ::write(m_hPort, data + i, 1);
      if (n == 1) break;
      if (n < 0 && errno == EINTR) continue;
      // `i` is the number of bytes dealt with before the one that failed.
      if (n < 0 && errno != EAGAIN) return i;
      // The output queue is full: wait for room, up to the write time-out.
      if (!(WaitFor(m_hPort, POLLOUT, m_nWriteTimeoutMs) & POLLOUT)) return i;
    }
  }
  return length;
}

int CSerialPort::QueuedInput() const {
  if (!m_bOpen || m_hPort < 0) return -1;
  int queued = 0;
  if (ioctl(m_hPort, FIONREAD, &queued) != 0) return -1;
  return queued;
}

int CSerialPort::Read(uint8_t* buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const int queued = QueuedInput();
  // Both an empty queue and the -1 of a closed port become 0 here; QueuedInput tells them apart.
  if (queued <= 0) return 0;
  const ssize_t n = ::read(m_hPort, buffer, static_cast<size_t>(std::min(queued, max)));
  return n > 0 ? static_cast<int>(n) : 0;
}

void CSerialPort::WaitForInput(int64_t ms) const {
  if (m_hPort < 0 || ms <= 0) return;
  const short events = WaitFor(m_hPort, POLLIN, ms);
  // A line that hung up reports itself readable without data; do not spin on it.
  if ((events & (POLLHUP | POLLERR | POLLNVAL)) && QueuedInput() <= 0) CClock::Get().SleepMs(std::min<int64_t>(ms, 10));
}

bool CSerialPort::PurgeInput() {
  if (!m_bOpen || m_hPort < 0) return true;
  const int queued = QueuedInput();
  // Only a known empty queue ends here; a count of -1 goes on to the flush, whose result then
  // decides.
  if (queued == 0) return true;
  return tcflush(m_hPort, TCIFLUSH) == 0;
}

bool CSerialPort::Purge() {
  if (!m_bOpen || m_hPort < 0) return false;
  return tcflush(m_hPort, TCIOFLUSH) == 0;
}

bool CSerialPort::Close() {
  if (m_hPort >= 0) {
    // Must come before the members are reset, because PurgeInput does nothing once the port counts
    // as closed.
    PurgeInput();
    ioctl(m_hPort, TIOCNXCL);  // the exclusive mark outlives the descriptor otherwise
    ::close(m_hPort);
  }
  // The value -1 makes a second Close, such as the destructor's, skip the system calls.
  m_hPort = -1;
  m_bOpen = 0;
  return true;
}

namespace {
// Raises or drops one modem output line of `fd`.
bool SerialPortSetModemLine(int fd, int line, bool on) {
  if (fd < 0) return false;
  // Only the bits in `line` change, so DTR and RTS can be set independently.
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}
}  // namespace

bool CSerialPort::SetDtr(bool on) { return m_bOpen && SerialPortSetModemLine(m_hPort, TIOCM_DTR, on); }

bool CSerialPort::SetRts(bool on) { return m_bOpen && SerialPortSetModemLine(m_hPort, TIOCM_RTS, on); }

bool CSerialPort::SetBreak(bool on) {
  if (!m_bOpen || m_hPort < 0) return false;
  // The break has no duration of its own and lasts until it is ended by a call with false.
  return ioctl(m_hPort, on ? TIOCSBRK : TIOCCBRK) == 0;
}

std::optional<bool> CSerialPort::Cts() {
  if (!m_bOpen || m_hPort < 0) return std::nullopt;
  int status = 0;
  // A failed query gives nothing instead of false, which would read as a dropped CTS.
  if (ioctl(m_hPort, TIOCMGET, &status) != 0) return std::nullopt;
  return (status & TIOCM_CTS) != 0;
}
