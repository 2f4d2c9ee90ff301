// The acceleration device and the sensor unit against their simulator, over the HID bridge
// (simulated chip) and over a Bluetooth serial port (the simulator on a pseudo-terminal
// shown as an rfcomm port). The simulator answers only at the line setting it is given, so
// the connect's fallbacks run for real.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../DeviceTestSupport.h"
#include "../ProbingOnTheAnsweredClock.h"
#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"
#include "platform/CClock.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "sim/CSimVR3Device.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"

namespace {
using namespace devtest;

constexpr uint16_t kVr3Vid = 0x10C4;
constexpr uint16_t kVR3Pid = 0x8982;
constexpr uint16_t kKL2Pid = 0x8A79;
constexpr unsigned kVr3LinkState = 0x801B;
const Posted kVr3LinkUp{kVr3LinkState, 0, 1};
const Posted kVr3LinkDown{kVr3LinkState, 0, 0};
constexpr int kVr3BluetoothPort = 41;

Bytes Params(const CVR3Device& device) { return Bytes(device.m_Params.begin(), device.m_Params.end()); }
uint16_t ByteSum(const Bytes& bytes) {
  uint16_t sum = 0;
  for (const uint8_t b : bytes) sum = uint16_t(sum + b);
  return sum;
}
Bytes LowFirst(uint16_t value) { return {uint8_t(value & 0xFF), uint8_t(value >> 8)}; }
// A parameter write: the four-byte header, the block and its sum.
constexpr size_t kParameterWriteBytes = 4 + 189 + 2;

using VR3Link = CLinkTest<CSimVR3Device, CVR3Device, kVr3Vid, kVR3Pid, kVr3BluetoothPort>;

TEST_P(VR3Link, FullConnectReadsTheVersionSetsTheClockAndReportsLinkUp) {
  m_sim.SetRequiredLine(SIMLINE{460800, false});
  const testsupport::CAnsweredClockScope answered;  // the first line setting is answered
  ASSERT_TRUE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("VT261214093005")}));
  EXPECT_EQ(m_sim.ClockText(), "261214093005");
  EXPECT_EQ(m_device.m_fVersion, 2.42f);
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kVr3LinkUp});
  if (Hid()) {
    EXPECT_EQ(m_bridge.Config(m_path).baud, 460800u);
    EXPECT_EQ(m_bridge.Config(m_path).flowControl, 0);
  } else {
    EXPECT_EQ(m_device.m_nTransport, TRANSPORT_COM);
  }
}

TEST_P(VR3Link, QuickConnectOpensTheLinkOnlyAndClearsTheCachedVersion) {
  m_device.m_fVersion = 5.5f;
  const testsupport::CAnsweredClockScope answered;  // the probe is answered
  ASSERT_TRUE(m_device.Connect(true, Mode()));
  m_sim.WaitReceived(SearchBytes().size());
  EXPECT_EQ(m_sim.Received(), SearchBytes());
  EXPECT_EQ(m_device.m_fVersion, -1.0f);
  EXPECT_TRUE(m_sink.Take().empty());
}

TEST_P(VR3Link, ConnectOverAnOpenLinkReportsItClosedFirst) {
  ConnectQuick();
  m_device.m_bFileSystemMode = 1;
  const testsupport::CAnsweredClockScope answered;
  ASSERT_TRUE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kVr3LinkDown, kVr3LinkUp}));
}

TEST_P(VR3Link, ParameterBlockRoundTripsWithItsChecksum) {
  Bytes block(189);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 5 + 1);
  m_sim.SetBlock(block);
  ConnectQuick();
  const testsupport::CAnsweredClockScope answered;
  ASSERT_TRUE(m_device.ReadParameters());
  EXPECT_EQ(Params(m_device), block);
  EXPECT_EQ(m_device.m_wChecksum, ByteSum(block));
  EXPECT_EQ(m_device.m_bParametersValid, 1);

  // The page's rate setting: one value for X, Y and Z, one for the second Z axis.
  for (int axis = 0; axis < 3; ++axis) {
    m_device.m_Params[83 + 2 * axis] = 0xF4;  // 500 Hz
    m_device.m_Params[84 + 2 * axis] = 0x01;
  }
  m_device.m_Params[89] = 0xB8;  // 3000 Hz
  m_device.m_Params[90] = 0x0B;
  Bytes changed = Params(m_device);
  m_sim.ClearReceived();
  ASSERT_TRUE(m_device.WriteParameters());
  EXPECT_EQ(m_device.m_wChecksum, ByteSum(changed));
  EXPECT_EQ(m_sim.Received(), Cat({Bytes{'W', 0x00, 0x00, 0xBF}, changed, LowFirst(ByteSum(changed))}));
  EXPECT_EQ(m_sim.Block(), changed);
}

TEST_P(VR3Link, ChecksumMismatchFailsAndKeepsTheReceivedBlock) {
  ConnectQuick();
  m_sim.SetBadChecksum(1);
  const testsupport::CAnsweredClockScope answered;  // the whole block comes, its checksum is wrong
  EXPECT_FALSE(m_device.ReadParameters());
  EXPECT_EQ(Params(m_device), m_sim.Block());
  EXPECT_EQ(m_device.m_wChecksum, uint16_t(ByteSum(m_sim.Block()) + 1));
  EXPECT_EQ(m_device.m_bParametersValid, 0);
  EXPECT_EQ(m_sim.CommandCount('P'), 1);
}

TEST_P(VR3Link, ShortOrForeignParameterReplyFails) {
  ConnectQuick();
  CClockSpeedScope faster(100.0);
  const Bytes before = Params(m_device);
  m_sim.FailNext('P', CSimFault::Short(191));
  EXPECT_FALSE(m_device.ReadParameters());
  // The read gave up on the fast clock; its request and the cut answer are through the link
  // before the next request's purge, which would drop a request still on its way to the
  // instrument and leave an answer still on its way for the next read.
  ASSERT_TRUE(m_sim.WaitReceived(1));
  if (m_pty) ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_pty->HasHandedOverAll(); }));
  m_sim.FailNext('P', CSimFault::Corrupt(0, 0x20));  // 'p'
  EXPECT_FALSE(m_device.ReadParameters());
  EXPECT_EQ(Params(m_device), before);
  // The second read may give up before the simulator took its request.
  ASSERT_TRUE(m_sim.WaitReceived(2));
  EXPECT_EQ(m_sim.CommandCount('P'), 2);
}

TEST_P(VR3Link, WriteWithoutTheInstrumentsAcknowledgementFails) {
  ConnectQuick();
  m_sim.FailNext('W', CSimFault::Corrupt(1, 0x0A));  // "WE"
  {
    const testsupport::CAnsweredClockScope answered;  // the wrong answer comes
    EXPECT_FALSE(m_device.WriteParameters());
  }
  m_sim.FailNext('W', CSimFault::Short(1));  // this wait is meant to run out
  EXPECT_FALSE(m_device.WriteParameters());
  // The cut answer may come after the wait ran out: it must be in before the next write's purge.
  ASSERT_TRUE(m_sim.WaitReceived(2 * kParameterWriteBytes));
  if (m_pty) ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_pty->HasHandedOverAll(); }));
  const testsupport::CAnsweredClockScope answered;
  EXPECT_TRUE(m_device.WriteParameters());
}

TEST_P(VR3Link, StatusIsTheTwoReplyBytesLowFirst) {
  ConnectQuick();
  {
    const testsupport::CAnsweredClockScope answered;
    m_sim.SetStatusWord(0x1234);
    EXPECT_EQ(m_device.GetStatus(), 0x1234);
    m_sim.SetStatusWord(0x0000);
    EXPECT_EQ(m_device.GetStatus(), 0);
  }
  m_sim.SetStatusWord(0x0100);  // these two requests are meant to run out
  m_sim.FailNext('B', CSimFault::Short(1));
  EXPECT_EQ(m_device.GetStatus(), 0);
  // The cut answer belongs to the third request, also when its wait ran out before the
  // instrument took it; only the fourth goes unanswered.
  ASSERT_TRUE(m_sim.WaitReceived(3));
  m_sim.SetSilent(true);
  EXPECT_EQ(m_device.GetStatus(), 0);
  // A request that runs out may end before the simulator took it.
  ASSERT_TRUE(m_sim.WaitReceived(4));
  EXPECT_EQ(m_sim.Received(), Text("BBBB"));
}

TEST_P(VR3Link, ClockNeedsTheSecondLetter) {
  ConnectQuick();
  {
    const testsupport::CAnsweredClockScope answered;
    EXPECT_TRUE(m_device.SetClock(QDateTime(QDate(2031, 2, 3), QTime(23, 4, 59))));
  }
  EXPECT_EQ(m_sim.ClockText(), "310203230459");
  m_sim.ClearReceived();
  m_sim.FailNext('T', CSimFault::Short(1));  // this wait is meant to run out
  EXPECT_FALSE(m_device.SetClock(QDateTime(QDate(2031, 2, 3), QTime(1, 2, 3))));
  // ... possibly before the instrument took the request, whose bytes must not come after the clear.
  ASSERT_TRUE(m_sim.WaitReceived(Text("T310203010203").size()));
  m_sim.ClearReceived();
  EXPECT_FALSE(m_device.SetClock(QDateTime()));
  EXPECT_TRUE(m_sim.Received().empty());
}

TEST_P(VR3Link, VersionIsCachedUntilTheNextConnect) {
  ConnectQuick();
  m_sim.SetVersion(1, 0, 9);
  const testsupport::CAnsweredClockScope answered;
  EXPECT_EQ(m_device.GetVersion(), 1.09f);
  EXPECT_EQ(m_device.GetVersion(), 1.09f);
  EXPECT_EQ(m_sim.Received(), Text("V"));
  m_sim.SetVersion(2, 4, 2);
  ConnectQuick();
  EXPECT_EQ(m_device.GetVersion(), 2.42f);
}

TEST_P(VR3Link, FileSystemModeNeedsTheConfirmingLetter) {
  ConnectQuick();
  m_sim.FailNext('D', CSimFault::Short(3));  // "DSM" without 'O'; this wait is meant to run out
  EXPECT_FALSE(m_device.EnterFileSystemMode());
  // The request takes up to ten bytes, so it always waits its full second. Over the bridge the
  // reply is queued on the request's write; over Bluetooth it crosses a pseudo-terminal while
  // the program waits, and must be in before the second ends.
  std::optional<CClockSpeedScope> replied;
  if (!Hid()) replied.emplace(testsupport::FullWaitSpeed(1000));
  m_sim.FailNext('D', CSimFault::Corrupt(3, 0x01));  // "DSMN"
  EXPECT_FALSE(m_device.EnterFileSystemMode());
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_TRUE(m_device.EnterFileSystemMode());
  EXPECT_EQ(m_device.m_bFileSystemMode, 1);
  EXPECT_EQ(m_sim.Received(), Text("DSMDSMDSM"));
}

TEST_P(VR3Link, QuitOnAClosedLinkConnectsFirstAndLeavesTheLinkOpen) {
  const testsupport::CAnsweredClockScope answered;  // the connect's probe, version and clock are answered
  EXPECT_TRUE(m_device.Quit());
  EXPECT_TRUE(m_sim.WaitReceived(SearchBytes().size() + 15));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("VT261214093005Q")}));
  EXPECT_TRUE(m_sim.Released());
  EXPECT_TRUE(m_device.IsOpen());
}

TEST_P(VR3Link, DestructionClosesAnOpenLinkAndReportsIt) {
  const testsupport::CAnsweredClockScope answered;  // the probe is answered
  {
    CVR3Device device;
    device.m_pOwnerWnd = &m_sink;
    ASSERT_TRUE(device.Connect(true, Mode()));
  }
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kVr3LinkDown});
  EXPECT_TRUE(m_device.Connect(true, Mode()));  // the link was let go of
}

INSTANTIATE_TEST_SUITE_P(Links, VR3Link, ::testing::Values(Link::Hid, Link::Bluetooth), LinkName);

// ---- line settings and product-id variants on the bridge

class VR3Bridge : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
  }
  void TearDown() override {
    SetWallClock({});
    ClearProfile();
  }

  CClockSpeedScope m_speed{4.0};  // the 200 ms status request keeps 50 ms of real time
  CSimVR3Device m_sim;
  CSimVR3Device m_other;
  CSimHidBridge m_bridge;
  CMessageSink m_sink;
};

TEST_F(VR3Bridge, ConnectFallsBackToTheLineSettingTheInstrumentAnswersAt) {
  struct {
    const char* name;
    SIMLINE line;
    bool connects;
    uint8_t flowControl;
    int versionRequests;
  } const cases[] = {
      {"normal", {460800, false}, true, 0, 1},
      {"fast with RTS/CTS", {921600, true}, true, 1, 2},
      {"fast without flow control", {921600, false}, true, 0, 3},
      {"none of them", {115200, false}, false, 0, 3},
  };
  const std::string path = m_bridge.AddDevice(kVr3Vid, kVR3Pid, QString("VR30001"), &m_sim);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_sim.SetRequiredLine(c.line);
    const int before = m_sim.CommandCount('V');
    CVR3Device device;
    device.m_pOwnerWnd = &m_sink;
    EXPECT_EQ(device.Connect(false, 0), c.connects);
    EXPECT_EQ(m_sim.CommandCount('V') - before, c.connects ? 1 : 0);  // only the answered one counts
    EXPECT_TRUE(m_sim.WaitReceived(1));
    if (c.connects) {
      EXPECT_EQ(m_bridge.Config(path).baud, uint32_t(c.line.baud));
      EXPECT_EQ(m_bridge.Config(path).flowControl, c.flowControl);
      EXPECT_EQ(device.m_fVersion, 2.42f);
      EXPECT_EQ(m_sim.ClockText(), "261214093005");
    }
    EXPECT_EQ(m_sink.Take(), std::vector<Posted>{c.connects ? kVr3LinkUp : kVr3LinkDown});
    device.m_pOwnerWnd = nullptr;
  }
  // Every attempt asked for the version: one, two or three requests per connect.
  size_t requests = 0;
  for (const uint8_t b : m_sim.Received()) requests += b == 'V';
  EXPECT_EQ(requests, 1u + 2u + 3u + 3u);
}

TEST_F(VR3Bridge, SensorUnitAloneIsFoundByTheSecondVariant) {
  const std::string path = m_bridge.AddDevice(kVr3Vid, kKL2Pid, QString("KL20001"), &m_sim);
  CVR3Device device;
  ASSERT_TRUE(device.Connect(false, 0));
  EXPECT_EQ(m_bridge.OpenCount(path), 1);
  EXPECT_EQ(device.m_fVersion, 2.42f);
}

TEST_F(VR3Bridge, AccelerationDeviceAloneIsFoundByTheThirdVariantAlsoForASensorUnitObject) {
  const std::string path = m_bridge.AddDevice(kVr3Vid, kVR3Pid, QString("VR30001"), &m_sim);
  CKL2Device device;
  ASSERT_TRUE(device.Connect(false, 0));
  EXPECT_EQ(m_bridge.OpenCount(path), 1);
  EXPECT_EQ(device.m_fVersion, 2.42f);
}

TEST_F(VR3Bridge, SensorUnitObjectPrefersItsOwnInstrument) {
  const std::string accelerometer = m_bridge.AddDevice(kVr3Vid, kVR3Pid, QString("VR30001"), &m_other);
  const std::string unit = m_bridge.AddDevice(kVr3Vid, kKL2Pid, QString("KL20001"), &m_sim);
  CKL2Device device;
  ASSERT_TRUE(device.Connect(false, 0));
  EXPECT_EQ(m_bridge.OpenCount(unit), 1);
  EXPECT_EQ(m_bridge.OpenCount(accelerometer), 0);
  EXPECT_TRUE(m_other.Received().empty());
}

TEST_F(VR3Bridge, NothingOnTheBusFailsWithLinkDown) {
  CVR3Device device;
  device.m_pOwnerWnd = &m_sink;
  EXPECT_FALSE(device.Connect(false, 0));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kVr3LinkDown});
  device.m_pOwnerWnd = nullptr;
}

// ---- identity and the block's named bytes

TEST(VR3Identity, ConstructedWithEachInstrumentsIdsAndTexts) {
  CVR3Device vr3;
  EXPECT_EQ(vr3.m_wVendorId, 0x10C4);
  EXPECT_EQ(vr3.m_wProductId, 0x8982);
  EXPECT_EQ(vr3.m_strManufacturer, "Korvane");
  EXPECT_EQ(vr3.m_strProduct, "Acceleration sensor");
  EXPECT_EQ(vr3.m_strArticleNumber, "619273");
  EXPECT_EQ(vr3.m_fVersion, -1.0f);
  EXPECT_EQ(vr3.m_bFileSystemMode, 0);

  CKL2Device kl2;
  EXPECT_EQ(kl2.m_wVendorId, 0x10C4);
  EXPECT_EQ(kl2.m_wProductId, 0x8A79);
  EXPECT_EQ(kl2.m_strManufacturer, "Korvane testing systems GmbH");
  EXPECT_EQ(kl2.m_strProduct, "Acceleration sensor KL2");
  EXPECT_EQ(kl2.m_strArticleNumber, "738415");
}

TEST(VR3Identity, IdentityTextAndTwoYearCalibrationFromTheBlock) {
  CVR3Device device;
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0xF5};
  std::copy(std::begin(id), std::end(id), device.m_Params.begin() + 67);
  EXPECT_EQ(device.GetDeviceIdText(), "0A1B2C3D4EF5");
  struct {
    uint8_t option;
    bool twoYears;
  } const cases[] = {{0x00, false}, {0x10, true}, {0xEF, false}, {0xFF, true}};
  for (const auto& c : cases) {
    device.m_Params[60] = c.option;
    device.m_Params[61] = 0x10;  // bit 12 of the word, not bit 4
    EXPECT_EQ(device.HasTwoYearCalibration(), c.twoYears) << int(c.option);
  }
}

// ---- finding the instrument on a Bluetooth port

class VR3Search : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    ASSERT_TRUE(m_dir.isValid());
  }
  void TearDown() override { ClearProfile(); }

  static int Remembered(const char* key) { return QSettings().value(QString("Bluetooth/") + key, -1).toInt(); }

  // An instrument meant to be found answers within the probe's time however loaded the machine.
  testsupport::CAnsweredClockScope m_answered;
  QTemporaryDir m_dir;
  CSimHidBridge m_bridge;
};

TEST_F(VR3Search, EachInstrumentRemembersItsPortUnderItsOwnKey) {
  CSerialInstrument<CSimVR3Device> bt(m_dir, 42);
  CKL2Device kl2;
  // The key follows the object's own product id, not the one searched for.
  EXPECT_EQ(kl2.FindDevice(kVR3Pid, 1), 42);
  EXPECT_EQ(kl2.m_nTransport, TRANSPORT_COM);
  EXPECT_EQ(Remembered("KL2"), 42);
  EXPECT_EQ(Remembered("VR3"), -1);
  CVR3Device vr3;
  EXPECT_EQ(vr3.FindDevice(kKL2Pid, 1), 42);
  EXPECT_EQ(Remembered("VR3"), 42);
}

TEST_F(VR3Search, AnsweringRememberedPortIsNotWrittenAgain) {
  CSerialInstrument<CSimVR3Device> listed(m_dir, 43);
  CSerialInstrument<CSimVR3Device> remembered(m_dir, 44, false);
  QSettings().setValue("Bluetooth/VR3", 44);
  CVR3Device device;
  EXPECT_EQ(device.FindDevice(kVR3Pid, 2), 44);
  EXPECT_TRUE(listed.sim.Received().empty());
  EXPECT_EQ(Remembered("VR3"), 44);

  // A remembered port that is silent is written over by a listed one that answers.
  remembered.sim.SetSilent(true);
  // Its probe runs out fast once its instrument has heard the request.
  CProbingOnTheAnsweredClock<CVR3Device, 'V'> searching(44, remembered.sim);
  EXPECT_EQ(searching.FindDevice(kVR3Pid, 2), 43);
  EXPECT_EQ(Remembered("VR3"), 43);
  EXPECT_EQ(remembered.sim.CommandCount('V'), 2);  // asked first, once in each search
}

TEST_F(VR3Search, BridgeListingFailureEndsTheSearchWithoutBluetooth) {
  m_bridge.SetEnumerationFails(true);
  CSerialInstrument<CSimVR3Device> bt(m_dir, 45);
  CVR3Device device;
  EXPECT_EQ(device.FindDevice(kVR3Pid, 2), -1);
  EXPECT_TRUE(bt.sim.Received().empty());
}

TEST_F(VR3Search, OtherInstrumentsReplyDoesNotCount) {
  CSerialInstrument<CSimVR3Device> bt(m_dir, 46);
  bt.sim.SetVersionBytes(Bytes{'D', 'O', 'V', ' ', 'V', 2, '.', 4, 2});
  CVR3Device device;
  EXPECT_EQ(device.FindDevice(kVR3Pid, 1), -1);
  EXPECT_EQ(bt.sim.Received(), Text("V"));
}
}  // namespace
