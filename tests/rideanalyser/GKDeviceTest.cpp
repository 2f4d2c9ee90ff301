// Reading the ride analyser's option word against its simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QSettings>

#include <vector>

#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"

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

  // The answers are awaited in polls 100 ms apart; at this speed each still gets 25 ms.
  CClockSpeedScope m_speed{4.0};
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
    m_sim.InjectFault(c.fault);
    uint32_t option = 0xA5A5A5A5;
    EXPECT_FALSE(m_device.GetHwOption(option)) << c.name;
    EXPECT_EQ(option, 0xA5A5A5A5u) << c.name;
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
}  // namespace
