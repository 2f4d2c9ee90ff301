// Reading the ride analyser's option word against its simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/ManualClock.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kPort = 7;

const Bytes kGetCommand = {'g', 'e', 't', '_', 'h', 'w', 'o', 'p', 't', 'i', 'o', 'n', 0x0D};

class GKDevice : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kPort);
    ASSERT_TRUE(m_device.Open(kPort));
    ASSERT_TRUE(m_device.Configure(115200, 0, 0, 0, 0, false));
  }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  // The answers are awaited on the slow clock, so that only a hang lets a reply's wait run
  // out; a test whose wait is meant to run out speeds the clock up for it.
  const testsupport::CAnsweredClockScope m_answered;
  CSimFenwyn m_sim{0x12345678};
  CSimPty m_pty{m_sim};
  CGKDevice m_device;
};

TEST_F(GKDevice, ReadsTheOptionWordLeastSignificantByteFirst) {
  uint32_t option = 0;
  ASSERT_TRUE(m_device.GetHwOption(option));
  EXPECT_EQ(option, 0x12345678u);
  EXPECT_EQ(m_sim.Received(), kGetCommand);

  m_sim.SetOption(0x0000000D);  // a word byte that looks like the terminator
  ASSERT_TRUE(m_device.GetHwOption(option));
  EXPECT_EQ(option, 0x0Du);
}

TEST_F(GKDevice, BadAnswersFailAndLeaveTheWordAlone) {
  struct CASE {
    const char* name;
    CSimFault fault;
  } cases[] = {
      {"four bytes only", CSimFault::Short(4)},
      {"fifth byte not CR", CSimFault::Corrupt(4, 0x01)},
      {"no answer", CSimFault::Silence()},
  };
  CClockSpeedScope fast(30.0);  // these waits are meant to run out
  for (const CASE& c : cases) {
    m_sim.ClearReceived();
    m_sim.InjectFault(c.fault);
    uint32_t option = 0xA5A5A5A5;
    EXPECT_FALSE(m_device.GetHwOption(option)) << c.name;
    EXPECT_EQ(option, 0xA5A5A5A5u) << c.name;
    // The wait may run out before the simulator took the request; the next case's fault
    // belongs to the next reply.
    ASSERT_TRUE(m_sim.WaitReceived(kGetCommand.size())) << c.name;
  }
}

TEST_F(GKDevice, StaleInputIsReadAwayBeforeTheCommand) {
  // A second answer arrives behind the first one and still waits on the port.
  m_sim.InjectFault(CSimFault::Extra({0x01, 0x02, 0x03, 0x04, 0x0D, 'x'}));
  uint32_t option = 0;
  ASSERT_TRUE(m_device.GetHwOption(option));
  ASSERT_TRUE(m_device.WaitQueued(6, 10, 10)) << "the stale bytes should still be queued";
  m_sim.SetOption(0x00000004);
  ASSERT_TRUE(m_device.GetHwOption(option));
  EXPECT_EQ(option, 4u);
}

TEST_F(GKDevice, ClosedPortFailsWithoutSending) {
  CGKDevice closed;
  uint32_t option = 1;
  EXPECT_FALSE(closed.GetHwOption(option));
  EXPECT_EQ(option, 1u);
  m_device.Close();
  EXPECT_FALSE(m_device.GetHwOption(option));
  EXPECT_TRUE(m_sim.Received().empty());
}

// A line that keeps delivering input faster than it can be read: a pseudo-terminal cannot
// produce that on demand, so the port's queue is stood in for.
class CBabblingGKDevice : public CGKDevice {
public:
  int m_nReads = 0;
  int QueuedInput() const override { return 500; }
  int Read(uint8_t* buffer, int max) override {
    ++m_nReads;
    for (int i = 0; i < max; ++i) buffer[i] = 'z';
    return max;
  }
};

TEST(GKDeviceDrain, GivesUpAfterTwentyNineReadsOfANeverQuietLine) {
  CBabblingGKDevice device;
  EXPECT_FALSE(device.DrainInput());
  EXPECT_EQ(device.m_nReads, 29);
}
// A line whose bytes reach the queue at set points of manual program time: a wait for input
// moves the clock on to the next arrival or to the end of the wait, whichever comes first.
class CScheduledGKLine : public CGKDevice {
public:
  struct ARRIVAL {
    int64_t atMs;  // after the start
    int bytes;
  };
  explicit CScheduledGKLine(std::vector<ARRIVAL> arrivals) : m_arrivals(std::move(arrivals)) {
    m_hPort = 0;  // something to wait on; never touched, as every look is stood in for
  }
  ~CScheduledGKLine() override { m_hPort = -1; }
  int QueuedInput() const override {
    int queued = 0;
    for (const ARRIVAL& a : m_arrivals)
      if (a.atMs <= Elapsed()) queued += a.bytes;
    return queued;
  }
  void WaitForInput(int64_t ms) const override {
    ++m_nWaits;
    int64_t until = Elapsed() + ms;
    for (const ARRIVAL& a : m_arrivals)
      if (a.atMs > Elapsed()) until = std::min(until, a.atMs);
    CClock::Get().Advance(until - Elapsed());
  }
  int64_t Elapsed() const { return CClock::Get().TickMs() - m_nStart; }
  mutable int m_nWaits = 0;

private:
  std::vector<ARRIVAL> m_arrivals;
  int64_t m_nStart = CClock::Get().TickMs();
};

TEST(GKDeviceWaitQueued, ReturnsWhenTheBytesComeAndAtTheDeadlineWhenTheyDoNot) {
  struct CASE {
    const char* name;
    std::vector<CScheduledGKLine::ARRIVAL> arrivals;
    bool got;
    int64_t elapsedMs;
  } cases[] = {
      {"already queued", {{0, 5}}, true, 0},
      {"answer between two looks", {{30, 5}}, true, 30},
      {"answer just before the deadline", {{2899, 5}}, true, 2899},
      {"answer in two pieces", {{30, 3}, {31, 2}}, true, 32},
      {"answer after the deadline", {{2901, 5}}, false, 2900},
      {"answer that stays short", {{30, 4}}, false, 2900},
      {"no answer", {}, false, 2900},
  };
  const testsupport::CManualClockScope manual;
  for (const CASE& c : cases) {
    const CScheduledGKLine line(c.arrivals);
    EXPECT_EQ(line.WaitQueued(5, CGKDevice::kAnswerPolls, CGKDevice::kAnswerPollMs), c.got) << c.name;
    EXPECT_EQ(line.Elapsed(), c.elapsedMs) << c.name;
  }
  // An empty queue is awaited on the line in one wait, not in pauses.
  const CScheduledGKLine silent({});
  EXPECT_FALSE(silent.WaitQueued(5, CGKDevice::kAnswerPolls, CGKDevice::kAnswerPollMs));
  EXPECT_EQ(silent.m_nWaits, 1);
}
}  // namespace
