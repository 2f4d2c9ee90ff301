// The device transport over both links: the HID-to-UART bridge (simulated chip) and a
// serial port (simulated device on a pseudo-terminal). The same exchanges run on both.
#include <gtest/gtest.h>

#include <QSettings>

#include <memory>
#include <vector>

#include "devices/USB/CHIDDevice.h"
#include "platform/CClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "sim/CSimScriptedDevice.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"

namespace {
using HidBytes = std::vector<uint8_t>;
constexpr uint16_t kHidVid = 0x10C4;
constexpr uint16_t kHidPid = 0x8A78;
constexpr int kComPort = 3;

int64_t Now() { return CClock::Get().TickMs(); }
// The deadline of a read whose bytes all come (program time: 15 s of real time).
constexpr int kAnsweredMs = 60000;
// A wait that a read meant to return before it would take only by a fault (program time: 100 s
// of real time, far beyond the delays of a loaded machine).
constexpr int kLongWaitMs = 400000;

enum class HidLink { Hid, Com };
void PrintTo(HidLink link, std::ostream* os) { *os << (link == HidLink::Hid ? "HID bridge" : "serial port"); }

class DeviceLink : public ::testing::TestWithParam<HidLink> {
protected:
  void SetUp() override {
    QSettings().remove("SerialPorts");
    if (GetParam() == HidLink::Hid) {
      m_bridge.AddDevice(kHidVid, kHidPid, QString("0042"), &m_device);
      ASSERT_EQ(m_link.FindHidDevice(kHidVid, kHidPid), 0);
      ASSERT_TRUE(m_link.Open(0, kHidVid, kHidPid));
    } else {
      m_pty = std::make_unique<CSimPty>(m_device);
      m_pty->MapToPort(kComPort);
      m_link.m_nTransport = TRANSPORT_COM;  // as a Bluetooth search leaves it
      ASSERT_TRUE(m_link.Open(kComPort, kHidVid, kHidPid));
    }
    ASSERT_TRUE(m_link.ConfigureUart(460800, 8, 0, 1, 0));
    ASSERT_TRUE(m_link.SetTimeouts());
  }
  void TearDown() override {
    m_link.Close();
    QSettings().remove("SerialPorts");
  }

  // Makes the bridge's own read time-out a long wait, so that a read that waited it out instead
  // of its caller's deadline shows plainly.
  void LengthenBridgeReadTimeout() {
    if (GetParam() == HidLink::Hid) EXPECT_EQ(HidUart_SetTimeouts(m_link.m_hHid, kLongWaitMs, 1000), HID_UART_SUCCESS);
  }

  // Waits until `count` bytes wait to be read.
  bool WaitQueued(int count) {
    return testsupport::WaitUntilWithoutEvents([&] { return m_link.GetRxQueueCount() >= count; });
  }

  // Sends `command` and reads `count` bytes within `timeoutMs`. A reply of fewer bytes ends
  // the read at its deadline; the read then starts only when the `shortReply` bytes the device
  // sends are there, so that on a loaded machine the deadline never passes before they came.
  HidBytes Exchange(const HidBytes& command, int count, int timeoutMs, int shortReply = 0) {
    EXPECT_TRUE(m_link.Purge());
    EXPECT_EQ(m_link.Write(command.data(), int(command.size())), int(command.size()));
    if (shortReply > 0) EXPECT_TRUE(WaitQueued(shortReply));
    HidBytes reply(size_t(count) + 1, 0xCC);
    reply.resize(size_t(std::max(m_link.ReadWithTimeout(reply.data(), count, timeoutMs), 0)));
    return reply;
  }

  CClockSpeedScope m_speed{4.0};  // expected replies keep 75 ms of real time on a loaded machine
  CSimScriptedDevice m_device;
  CSimHidBridge m_bridge;
  std::unique_ptr<CSimPty> m_pty;
  CHIDDevice m_link;
};

TEST_P(DeviceLink, CommandAndFullReplyReturnBeforeTheDeadline) {
  m_device.OnRequest({'V'}, {'V', '1', '.', '2', '3'});
  const testsupport::CAnsweredClockScope answered;  // 2000 ms last a hundred seconds of real time
  const int64_t start = Now();
  EXPECT_EQ(Exchange({'V'}, 5, 2000), (HidBytes{'V', '1', '.', '2', '3'}));
  EXPECT_LT(Now() - start, 2000);
  EXPECT_EQ(m_device.Received(), (HidBytes{'V'}));
}

TEST_P(DeviceLink, ReadOfMoreThanIsSentReturnsWhatCameAtTheDeadline) {
  m_device.OnRequest({'R'}, {1, 2, 3, 4});
  LengthenBridgeReadTimeout();
  const int64_t start = Now();
  EXPECT_EQ(Exchange({'R'}, 10, 500, 4), (HidBytes{1, 2, 3, 4}));
  const int64_t elapsed = Now() - start;
  EXPECT_GE(elapsed, 500);
  EXPECT_LT(elapsed, kLongWaitMs);  // not a whole bridge read time-out late
}

TEST_P(DeviceLink, ZeroCountOrZeroTimeoutReturnsAtOnceWithoutReading) {
  m_device.Send({1, 2, 3, 4, 5});
  ASSERT_TRUE(WaitQueued(5));
  uint8_t buffer[8] = {};
  LengthenBridgeReadTimeout();
  const int64_t start = Now();
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 0, kLongWaitMs), 0);
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 5, 0), 0);
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, -1, kLongWaitMs), 0);
  EXPECT_LT(Now() - start, kLongWaitMs);  // none waited its own time-out or the bridge's
  EXPECT_EQ(m_link.GetRxQueueCount(), 5);
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 5, 500), 5);
  EXPECT_EQ(buffer[4], 5);
}

// A caller held up past its deadline (a busy machine) still gets the bytes that came in time.
TEST_P(DeviceLink, AReadWhoseTimeIsUpTakesWhatCame) {
  m_device.Send({1, 2, 3});
  ASSERT_TRUE(WaitQueued(3));
  const CClockSpeedScope pastAtOnce(1e9);  // the 5 ms have passed before the first look at the link
  uint8_t buffer[3] = {};
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 3, 5), 3);
  EXPECT_EQ(HidBytes(buffer, buffer + 3), (HidBytes{1, 2, 3}));
}

TEST_P(DeviceLink, SilentDeviceYieldsNothingAtTheDeadline) {
  m_device.OnRequest({'R'}, {1, 2});
  m_device.SetSilent(true);
  const int64_t start = Now();
  EXPECT_EQ(Exchange({'R'}, 2, 300), HidBytes{});
  EXPECT_GE(Now() - start, 300);
}

TEST_P(DeviceLink, FaultyRepliesArriveAsTheDeviceSentThem) {
  m_device.OnRequest({'R'}, {0x10, 0x20, 0x30, 0x40});
  m_device.InjectFault(CSimFault::Corrupt(2, 0x0F));
  m_device.InjectFault(CSimFault::Short(3), 1);
  m_device.InjectFault(CSimFault::Extra({0xAA, 0xBB}), 2);
  m_device.InjectFault(CSimFault::Latency(200), 3);
  // The reads that get all their bytes have deadlines only a hang reaches.
  EXPECT_EQ(Exchange({'R'}, 4, kAnsweredMs), (HidBytes{0x10, 0x20, 0x3F, 0x40}));
  EXPECT_EQ(Exchange({'R'}, 4, 300, 3), (HidBytes{0x10, 0x20, 0x30}));
  EXPECT_EQ(Exchange({'R'}, 6, kAnsweredMs), (HidBytes{0x10, 0x20, 0x30, 0x40, 0xAA, 0xBB}));
  const int64_t start = Now();
  EXPECT_EQ(Exchange({'R'}, 4, kAnsweredMs), (HidBytes{0x10, 0x20, 0x30, 0x40}));
  EXPECT_GE(Now() - start, 200);
}

TEST_P(DeviceLink, ReplyTricklingInOneByteAtATimeIsGathered) {
  const HidBytes reply{'F', 1, 2, 3, 4, 5, 6, 'O'};
  m_device.OnRequest({'F'}, reply);
  m_device.SetByteGap(30);
  EXPECT_EQ(Exchange({'F'}, 8, kAnsweredMs), reply);
}

TEST_P(DeviceLink, OutputPacedAtTheLineRateArrivesWhole) {
  HidBytes block(300);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i);
  m_device.OnRequest({'B'}, block);
  m_device.SetLineRate(115200);  // about 26 ms for 300 bytes
  EXPECT_EQ(Exchange({'B'}, 300, kAnsweredMs), block);
}

TEST_P(DeviceLink, PurgeDiscardsAStaleReply) {
  m_device.OnRequest({'S'}, {'S', 0x01});
  m_device.Send({0xDE, 0xAD});
  ASSERT_TRUE(WaitQueued(2));
  EXPECT_EQ(Exchange({'S'}, 2, kAnsweredMs), (HidBytes{'S', 0x01}));
}

TEST_P(DeviceLink, ReadByteTakesOneByte) {
  m_device.Send({0x7E, 0x7F});
  ASSERT_TRUE(WaitQueued(2));
  uint8_t byte = 0;
  EXPECT_EQ(m_link.ReadByte(&byte), 1);
  EXPECT_EQ(byte, 0x7E);
  EXPECT_EQ(m_link.GetRxQueueCount(), 1);
}

TEST_P(DeviceLink, UnpluggedDeviceEndsReadsAndWrites) {
  m_device.Send({1, 2});
  ASSERT_TRUE(WaitQueued(2));
  m_device.Disconnect();
  uint8_t buffer[4] = {};
  EXPECT_LE(m_link.ReadWithTimeout(buffer, 4, 300), 2);  // what had arrived, at most
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 4, 300), 0);
  // Writes go through until the hang-up has reached the line.
  const uint8_t data[] = {1, 2, 3};
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return m_link.Write(data, 3) < 3; }));
}

TEST_P(DeviceLink, ClosedLinkAnswersFailureValues) {
  ASSERT_TRUE(m_link.Close());
  EXPECT_FALSE(m_link.IsOpen());
  const int calls = m_bridge.Calls();
  uint8_t buffer[4] = {};
  EXPECT_FALSE(m_link.Purge());
  EXPECT_FALSE(m_link.SetTimeouts());
  EXPECT_FALSE(m_link.ConfigureUart(460800, 8, 0, 1, 0));
  EXPECT_EQ(m_link.ReadByte(buffer), 0);
  EXPECT_EQ(m_link.ReadWithTimeout(buffer, 4, 100), 0);
  EXPECT_EQ(m_link.Write(buffer, 4), 0);
  EXPECT_EQ(m_link.GetRxQueueCount(), -1);
  EXPECT_TRUE(m_link.Close());
  EXPECT_TRUE(m_link.CancelIo());
  EXPECT_EQ(m_bridge.Calls(), calls);
  EXPECT_TRUE(m_device.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, DeviceLink, ::testing::Values(HidLink::Hid, HidLink::Com),
                         [](const auto& info) { return std::string(info.param == HidLink::Hid ? "Hid" : "Com"); });

// ---- the bridge search and set-up

class HidBridge : public ::testing::Test {
protected:
  void SetUp() override { QSettings().remove("SerialPorts"); }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  CClockSpeedScope m_speed{4.0};  // expected replies keep 75 ms of real time on a loaded machine
  CSimHidBridge m_bridge;
  CHIDDevice m_link;
};

TEST_F(HidBridge, FirstBridgeWithAReadableSerialWins) {
  m_bridge.AddDevice(kHidVid, kHidPid, std::nullopt, nullptr);
  m_bridge.AddDevice(kHidVid, 0x9999, QString("OTHER"), nullptr);
  m_bridge.AddDevice(kHidVid, kHidPid, QString("A"), nullptr);
  m_bridge.AddDevice(kHidVid, kHidPid, QString("B"), nullptr);
  m_link.m_nTransport = TRANSPORT_COM;
  EXPECT_EQ(m_link.FindHidDevice(kHidVid, kHidPid), 1);
  EXPECT_EQ(m_link.m_nTransport, TRANSPORT_HID);
}

TEST_F(HidBridge, NoReadableBridgeRefreshesTheComPortList) {
  m_bridge.AddDevice(kHidVid, kHidPid, std::nullopt, nullptr);
  CSimScriptedDevice device;
  CSimPty pty(device);
  pty.MapToPort(44);
  COMPORTINFO stale;
  stale.strPortName = "COM99";
  stale.nPortNumber = 99;
  m_link.m_ComPorts = {stale};

  EXPECT_EQ(m_link.FindHidDevice(kHidVid, kHidPid), -1);
  bool found44 = false;
  for (const COMPORTINFO& info : m_link.m_ComPorts) {
    EXPECT_NE(info.strPortName, "COM99");
    if (info.strPortName == "COM44") {
      found44 = true;
      EXPECT_EQ(info.nPortNumber, 44);
      EXPECT_EQ(info.strService, "Serial");
    }
  }
  EXPECT_TRUE(found44);
}

TEST_F(HidBridge, FailedBridgeListingLeavesTheComPortListAlone) {
  m_bridge.SetEnumerationFails(true);
  COMPORTINFO kept;
  kept.strPortName = "COM99";
  m_link.m_ComPorts = {kept};
  EXPECT_EQ(m_link.FindHidDevice(kHidVid, kHidPid), -1);
  ASSERT_EQ(m_link.m_ComPorts.size(), 1u);
  EXPECT_EQ(m_link.m_ComPorts[0].strPortName, "COM99");
}

TEST_F(HidBridge, OpenEnablesTheUartAndAMissingIndexStaysClosed) {
  const std::string path = m_bridge.AddDevice(kHidVid, kHidPid, QString("A"), nullptr);
  EXPECT_FALSE(m_link.Open(1, kHidVid, kHidPid));
  EXPECT_FALSE(m_link.IsOpen());
  EXPECT_EQ(m_link.m_hHid, nullptr);
  ASSERT_TRUE(m_link.Open(0, kHidVid, kHidPid));
  EXPECT_TRUE(m_link.IsOpen());
  EXPECT_TRUE(m_bridge.UartEnabled(path));
  ASSERT_TRUE(m_link.Open(0, kHidVid, kHidPid));  // an open link is closed first, not leaked
  EXPECT_TRUE(m_link.Close());
  EXPECT_EQ(m_link.m_hHid, nullptr);
}

TEST_F(HidBridge, OpenBridgeIsNotOpenedByASecondLink) {
  // Two pages each own a load device; only one of them may hold the bridge.
  const std::string path = m_bridge.AddDevice(kHidVid, kHidPid, QString("A"), nullptr);
  ASSERT_TRUE(m_link.Open(0, kHidVid, kHidPid));
  CHIDDevice second;
  EXPECT_FALSE(second.Open(0, kHidVid, kHidPid));
  HID_UART_DEVICE handle = nullptr;
  EXPECT_EQ(HidUart_Open(&handle, 0, kHidVid, kHidPid), HID_UART_DEVICE_ALREADY_OPENED);
  EXPECT_EQ(m_bridge.OpenCount(path), 1);
  ASSERT_TRUE(m_link.Close());
  EXPECT_TRUE(second.Open(0, kHidVid, kHidPid));
  EXPECT_TRUE(second.Close());
}

TEST_F(HidBridge, ConfigurationReadBackMustMatch) {
  const std::string path = m_bridge.AddDevice(kHidVid, kHidPid, QString("A"), nullptr);
  ASSERT_TRUE(m_link.Open(0, kHidVid, kHidPid));
  EXPECT_TRUE(m_link.ConfigureUart(460800, 0, 0, 0, 0));
  EXPECT_EQ(m_bridge.Config(path).baud, 460800u);
  EXPECT_EQ(m_bridge.Config(path).dataBits, 0x03);

  m_bridge.SetReadBackBaud(path, 230400);
  EXPECT_FALSE(m_link.ConfigureUart(460800, 0, 0, 0, 0));
  m_bridge.SetReadBackBaud(path, std::nullopt);
  m_bridge.SetReadBackFlowControl(path, 1);
  EXPECT_FALSE(m_link.ConfigureUart(460800, 0, 0, 0, 0));
  EXPECT_TRUE(m_link.ConfigureUart(460800, 0, 0, 0, 1));
  EXPECT_FALSE(m_link.ConfigureUart(0, 0, 0, 0, 0));  // a rate the chip cannot take
}

TEST(ComLink, UnmappedPortDoesNotOpen) {
  QSettings().remove("SerialPorts");
  CHIDDevice link;
  link.m_nTransport = TRANSPORT_COM;
  EXPECT_FALSE(link.Open(240, kHidVid, kHidPid));
  EXPECT_FALSE(link.IsOpen());
}
}  // namespace
