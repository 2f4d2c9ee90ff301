// The harness itself, seen from a plain terminal reader: what the simulated device sends
// and when, with each kind of fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "platform/CClock.h"
#include "sim/CSimPty.h"
#include "sim/CSimScriptedDevice.h"
#include "support/WaitUntil.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The host end of a simulated device's terminal, read and written with plain system calls.
class HostEnd {
public:
  explicit HostEnd(const QString& path) {
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~HostEnd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool IsOpen() const { return m_fd >= 0; }
  // Sets the line to `speed` (a termios speed), raw.
  bool SetSpeed(speed_t speed) {
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    return cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(m_fd, TCSANOW, &tio) == 0;
  }
  void Send(const Bytes& bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What waits to be read now, without waiting for more.
  Bytes Waiting() {
    Bytes got;
    uint8_t buffer[256];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) got.insert(got.end(), buffer, buffer + n);
    return got;
  }
  // Reads until `count` bytes came, the line hung up, or `realMs` passed.
  Bytes Receive(size_t count, int realMs, int* reads = nullptr, bool* hungUp = nullptr) {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      pollfd pfd{m_fd, POLLIN, 0};
      if (poll(&pfd, 1, 5) <= 0) continue;
      uint8_t buffer[256];
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) {
        if (pfd.revents & POLLHUP) {
          if (hungUp) *hungUp = true;
          break;
        }
        continue;
      }
      if (reads) ++*reads;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

private:
  int m_fd = -1;
};

// The real-time bound of a read whose bytes all come: reached only by a hang.
constexpr int kAnsweredRealMs = testsupport::kHangTimeoutMs;

class SimHarness : public ::testing::Test {
protected:
  CClockSpeedScope m_speed{20.0};
  CSimScriptedDevice m_device;
  CSimPty m_pty{m_device};
};

TEST_F(SimHarness, ScriptedReplyAndLogOfReceivedBytes) {
  m_device.OnRequest({'V'}, {'V', '1', '2'});
  HostEnd host(m_pty.Path());
  ASSERT_TRUE(host.IsOpen());
  host.Send({0x55, 'V'});
  EXPECT_EQ(host.Receive(3, kAnsweredRealMs), (Bytes{'V', '1', '2'}));
  EXPECT_EQ(m_device.Received(), (Bytes{0x55, 'V'}));
  EXPECT_EQ(m_device.Answered(), 1);
}

// A check that the host sent nothing holds once the link has taken every byte the host wrote.
TEST_F(SimHarness, EveryByteTheHostWroteIsLoggedOnceTheLinkHasTakenAll) {
  HostEnd host(m_pty.Path());
  ASSERT_TRUE(host.IsOpen());
  EXPECT_TRUE(m_pty.HasTakenAllFromHost());
  for (uint8_t i = 1; i <= 20; ++i) {
    host.Send({i, uint8_t(i + 100)});
    ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return m_pty.HasTakenAllFromHost(); }));
    ASSERT_EQ(m_device.Received().size(), size_t(2 * i));
    EXPECT_EQ(m_device.Received().back(), uint8_t(i + 100));
  }
}

TEST_F(SimHarness, DeviceUnderstandsOnlyBytesSentAtItsLineSetting) {
  m_device.OnRequest({'V'}, {'V', '1', '2'});
  // A terminal carries no flow control: only the baud rate counts.
  m_device.SetRequiredLine(SIMLINE{921600, true});
  HostEnd host(m_pty.Path());
  ASSERT_TRUE(host.SetSpeed(B460800));
  host.Send({'V'});
  EXPECT_TRUE(m_device.WaitReceived(1));
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return m_pty.HasHandedOverAll(); }));
  EXPECT_EQ(host.Waiting(), Bytes{});  // ignored: nothing was sent
  ASSERT_TRUE(host.SetSpeed(B921600));
  host.Send({'V'});
  EXPECT_EQ(host.Receive(3, kAnsweredRealMs), (Bytes{'V', '1', '2'}));
  EXPECT_EQ(m_device.Received(), (Bytes{'V', 'V'}));  // both logged, one understood
  EXPECT_EQ(m_device.Answered(), 1);
}

TEST_F(SimHarness, RequestSplitOverSeveralWritesIsStillRecognised) {
  m_device.OnRequest({'D', 'I', 'R'}, {'D', 'I', 'R', 'O'});
  HostEnd host(m_pty.Path());
  host.Send({'D'});
  ASSERT_TRUE(m_device.WaitReceived(1));
  host.Send({'I', 'R'});
  EXPECT_EQ(host.Receive(4, kAnsweredRealMs), (Bytes{'D', 'I', 'R', 'O'}));
}

struct FaultCase {
  const char* name;
  std::vector<CSimFault> faults;
  Bytes expected;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SimFaults : public SimHarness, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimFaults, ReplyIsChangedAsInjected) {
  m_device.OnRequest({'R'}, {0x10, 0x20, 0x30, 0x40});
  for (const CSimFault& f : GetParam().faults) m_device.InjectFault(f);
  HostEnd host(m_pty.Path());
  host.Send({'R'});
  EXPECT_EQ(host.Receive(GetParam().expected.size(), kAnsweredRealMs), GetParam().expected);
  // Nothing more follows: once the device has handled the request and all it sent has reached
  // the host, nothing waits to be read.
  EXPECT_TRUE(m_device.WaitReceived(1));
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return m_pty.HasHandedOverAll(); }));
  EXPECT_EQ(host.Waiting(), Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimFaults,
    ::testing::Values(FaultCase{"none", {}, {0x10, 0x20, 0x30, 0x40}},
                      FaultCase{"silence", {CSimFault::Silence()}, {}},
                      FaultCase{"short", {CSimFault::Short(2)}, {0x10, 0x20}},
                      FaultCase{"extra", {CSimFault::Extra({0xEE})}, {0x10, 0x20, 0x30, 0x40, 0xEE}},
                      FaultCase{"corrupt", {CSimFault::Corrupt(1, 0x01)}, {0x10, 0x21, 0x30, 0x40}},
                      FaultCase{"short and extra", {CSimFault::Short(1), CSimFault::Extra({0x99})}, {0x10, 0x99}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(SimHarness, FaultHitsOnlyTheReplyItWasAimedAt) {
  m_device.OnRequest({'R'}, {0x01, 0x02});
  m_device.InjectFault(CSimFault::Corrupt(0), 1);
  HostEnd host(m_pty.Path());
  host.Send({'R'});
  EXPECT_EQ(host.Receive(2, kAnsweredRealMs), (Bytes{0x01, 0x02}));
  host.Send({'R'});
  EXPECT_EQ(host.Receive(2, kAnsweredRealMs), (Bytes{0xFE, 0x02}));
  host.Send({'R'});
  EXPECT_EQ(host.Receive(2, kAnsweredRealMs), (Bytes{0x01, 0x02}));
}

TEST_F(SimHarness, LatencyDelaysTheReplyInProgramTime) {
  m_device.OnRequest({'R'}, {0x01});
  m_device.SetLatency(400);
  HostEnd host(m_pty.Path());
  const int64_t start = CClock::Get().TickMs();
  host.Send({'R'});
  EXPECT_EQ(host.Receive(1, kAnsweredRealMs), (Bytes{0x01}));
  EXPECT_GE(CClock::Get().TickMs() - start, 400);
}

TEST_F(SimHarness, PacedOutputTakesTheLineTime) {
  // 100 bytes at 9600 baud: 10 bits a byte, about 104 ms.
  Bytes ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
  m_device.OnRequest({'R'}, ramp);
  m_device.SetLineRate(9600);
  HostEnd host(m_pty.Path());
  const int64_t start = CClock::Get().TickMs();
  host.Send({'R'});
  EXPECT_EQ(host.Receive(100, kAnsweredRealMs), ramp);
  EXPECT_GE(CClock::Get().TickMs() - start, 100);
}

TEST_F(SimHarness, ByteGapDeliversOneByteAtATime) {
  m_device.OnRequest({'R'}, {1, 2, 3, 4, 5});
  m_device.SetByteGap(2000);  // 100 ms apart in real time
  HostEnd host(m_pty.Path());
  const int64_t start = CClock::Get().TickMs();
  host.Send({'R'});
  int reads = 0;
  EXPECT_EQ(host.Receive(5, 400000, &reads), (Bytes{1, 2, 3, 4, 5}));
  // The last byte came four gaps after the first; a reader held up by a busy machine may
  // catch several at once, but not all five in one read.
  EXPECT_GE(CClock::Get().TickMs() - start, 4 * 2000);
  EXPECT_GE(reads, 2);
}

TEST_F(SimHarness, DisconnectHangsUpAfterPartOfTheReply) {
  m_device.OnRequest({'R'}, {1, 2, 3, 4});
  m_device.InjectFault(CSimFault::Disconnect(2));
  HostEnd host(m_pty.Path());
  host.Send({'R'});
  bool hungUp = false;
  // The hang-up ends the read; the bound is reached only when it never comes.
  EXPECT_EQ(host.Receive(4, testsupport::kHangTimeoutMs, nullptr, &hungUp), (Bytes{1, 2}));
  EXPECT_TRUE(hungUp);
  EXPECT_TRUE(m_device.IsDisconnected());
}
}  // namespace
