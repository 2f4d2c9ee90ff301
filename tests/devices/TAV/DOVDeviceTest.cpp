// The test-control unit against its simulator, over the HID bridge (simulated chip) and
// over a Bluetooth serial port (the simulator on a pseudo-terminal shown as an rfcomm port).
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../DeviceTestSupport.h"
#include "devices/TAV/CDOVDevice.h"
#include "platform/CClock.h"
#include "platform/WallClock.h"
#include "sim/CSimDOVDevice.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"

namespace {
using namespace devtest;

constexpr uint16_t kDovVid = 0x10C4;
constexpr uint16_t kDovPid = 0x8A78;
constexpr unsigned kDovLinkState = 0x8048;
const Posted kDovLinkUp{kDovLinkState, 0, 1};
const Posted kDovLinkDown{kDovLinkState, 0, 0};
constexpr int kDovBluetoothPort = 31;
// A block write pauses 20 ms between its pieces, so it cannot run on the answered clock; at a
// quarter speed the pauses stay short and the 1000 ms for the unit's answer last four seconds
// of real time.
constexpr double kWriteSpeed = 0.25;

// The block bytes the simulator starts with: a ramp with the named fields set.
Bytes SimBlock(const CSimDOVDevice& sim) { return sim.Block(); }
Bytes UnitBlock(const CDOVDevice& device) { return Bytes(device.m_UnitParams.begin(), device.m_UnitParams.end()); }
uint16_t OnesComplementSum(const Bytes& bytes) {
  uint16_t sum = 0;
  for (const uint8_t b : bytes) sum = uint16_t(sum + b);
  return uint16_t(~sum);
}

// Where the host paused: the offsets of the bytes that came `gapMs` or more after the
// bytes before them.
std::vector<size_t> PauseOffsets(const std::vector<std::pair<int64_t, size_t>>& arrivals, int64_t gapMs) {
  std::vector<size_t> offsets;
  size_t offset = 0;
  for (size_t i = 0; i < arrivals.size(); ++i) {
    if (i > 0 && arrivals[i].first - arrivals[i - 1].first >= gapMs) offsets.push_back(offset);
    offset += arrivals[i].second;
  }
  return offsets;
}

using DOVLink = CLinkTest<CSimDOVDevice, CDOVDevice, kDovVid, kDovPid, kDovBluetoothPort>;

TEST_P(DOVLink, FullConnectSetsTheClockWithoutAnySessionAndReportsLinkUp) {
  const testsupport::CAnsweredClockScope answered;  // the probe and the clock are answered
  ASSERT_TRUE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("T261214093005")}));
  EXPECT_EQ(m_sim.ClockText(), "261214093005");
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kDovLinkUp});
  EXPECT_EQ(m_device.m_fVersion, -1.0f);  // the probe's version is cleared by the connect
  if (Hid()) {
    EXPECT_EQ(m_bridge.Config(m_path).baud, 460800u);
    EXPECT_EQ(m_bridge.Config(m_path).flowControl, 0);
  } else {
    EXPECT_EQ(m_device.m_nTransport, TRANSPORT_COM);
    EXPECT_EQ(QSettings().value("Bluetooth/DOV", -1).toInt(), kDovBluetoothPort);
  }
}

TEST_P(DOVLink, QuickConnectSendsNothingAndPostsNothing) {
  const testsupport::CAnsweredClockScope answered;  // the probe is answered
  ASSERT_TRUE(m_device.Connect(true, Mode()));
  m_sim.WaitReceived(SearchBytes().size());
  EXPECT_EQ(m_sim.Received(), SearchBytes());
  EXPECT_TRUE(m_sink.Take().empty());
}

TEST_P(DOVLink, VersionComesFromTheUnitsNineByteReplyAndIsCached) {
  ConnectQuick();
  m_sim.SetVersionBytes(Bytes{'D', 'O', 'V', ' ', 'V', 1, 0x7F, 4, 4});
  const testsupport::CAnsweredClockScope answered;
  EXPECT_EQ(m_device.GetVersion(), 1.44f);
  EXPECT_EQ(m_device.GetVersion(), 1.44f);
  EXPECT_EQ(m_sim.Received(), Text("V"));
}

TEST_P(DOVLink, StatusIsAnsweredWithoutASessionAndReportedAsLinkState) {
  ConnectQuick();
  m_sim.SetStatus(0x21);
  {
    const testsupport::CAnsweredClockScope answered;
    EXPECT_EQ(m_device.GetStatus(), 0x21);
    EXPECT_TRUE(m_device.IsAlive());
  }
  m_sim.SetSilent(true);  // this request is meant to run out
  EXPECT_FALSE(m_device.IsAlive());
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kDovLinkUp, kDovLinkDown}));
}

TEST_P(DOVLink, ParameterBlockRoundTripsWithItsChecksumLowByteFirst) {
  ConnectQuick();
  const Bytes block = SimBlock(m_sim);
  ASSERT_EQ(block.size(), 1554u);
  {
    const testsupport::CAnsweredClockScope answered;
    ASSERT_TRUE(m_device.ReadParameters());
  }
  EXPECT_EQ(UnitBlock(m_device), block);
  EXPECT_EQ(m_device.m_wUnitChecksum, OnesComplementSum(block));
  EXPECT_EQ(m_sim.Received(), Text("P"));

  m_device.m_UnitParams[1000] ^= 0xFF;  // a changed block is what the unit keeps
  m_sim.ClearReceived();
  const CClockSpeedScope writing(kWriteSpeed);
  ASSERT_TRUE(m_device.WriteParameters());
  Bytes changed = block;
  changed[1000] ^= 0xFF;
  const uint16_t sum = OnesComplementSum(changed);
  EXPECT_EQ(m_device.m_wUnitChecksum, sum);
  EXPECT_EQ(m_sim.Received(), Cat({Text("W"), changed, Bytes{uint8_t(sum & 0xFF), uint8_t(sum >> 8)}}));
  EXPECT_EQ(m_sim.Block(), changed);
}

TEST_P(DOVLink, ShortParameterReplyFailsWithoutASecondRequest) {
  ConnectQuick();
  CClockSpeedScope faster(100.0);  // the read waits its full five seconds
  const Bytes before = UnitBlock(m_device);
  m_sim.FailNext('P', CSimFault::Short(1556));
  EXPECT_FALSE(m_device.ReadParameters());
  // The read may give up before the simulator took its request.
  ASSERT_TRUE(m_sim.WaitReceived(1));
  EXPECT_EQ(m_sim.CommandCount('P'), 1);
  EXPECT_EQ(UnitBlock(m_device), before);
}

TEST_P(DOVLink, ChecksumMismatchFailsAndKeepsTheUnverifiedBlock) {
  ConnectQuick();
  m_sim.SetBadChecksum(1);
  const testsupport::CAnsweredClockScope answered;  // the whole block comes, its checksum is wrong
  EXPECT_FALSE(m_device.ReadParameters());
  EXPECT_EQ(m_sim.CommandCount('P'), 1);
  EXPECT_EQ(UnitBlock(m_device), SimBlock(m_sim));
  EXPECT_EQ(m_device.m_wUnitChecksum, uint16_t(OnesComplementSum(SimBlock(m_sim)) + 1));
  EXPECT_FALSE(m_device.VerifyParameterChecksum());
}

TEST_P(DOVLink, WriteWithoutTheUnitsAcknowledgementFails) {
  ConnectQuick();
  m_sim.FailNext('W', CSimFault::Corrupt(1, 0x0A));  // "WE"
  {
    const CClockSpeedScope writing(kWriteSpeed);  // the wrong answer comes
    EXPECT_FALSE(m_device.WriteParameters());
  }
  m_sim.FailNext('W', CSimFault::Silence());  // this wait is meant to run out
  EXPECT_FALSE(m_device.WriteParameters());
  {
    const CClockSpeedScope writing(kWriteSpeed);
    EXPECT_TRUE(m_device.WriteParameters());
  }
  EXPECT_EQ(m_sim.CommandCount('W'), 3);
}

TEST_P(DOVLink, DisconnectClosesTheLinkEvenWhenTheUnitIsSilent) {
  {
    const testsupport::CAnsweredClockScope answered;
    ASSERT_TRUE(m_device.Connect(false, Mode()));
  }
  m_sink.Take();
  m_sim.SetSilent(true);
  m_device.m_bFileSystemMode = 1;
  m_sim.ClearReceived();
  EXPECT_TRUE(m_device.Disconnect());
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_TRUE(m_sim.Received().empty());  // no session to end
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kDovLinkDown});
}

TEST_P(DOVLink, QuitOnAClosedLinkConnectsReleasesTheUnitAndCloses) {
  const testsupport::CAnsweredClockScope answered;  // the connect's probe and clock are answered
  EXPECT_TRUE(m_device.Quit());
  EXPECT_TRUE(m_sim.WaitReceived(SearchBytes().size() + 14));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("T261214093005Q")}));
  EXPECT_TRUE(m_sim.Released());
  EXPECT_FALSE(m_device.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Links, DOVLink, ::testing::Values(Link::Hid, Link::Bluetooth), LinkName);

// ---- the block and its accessors without a link

TEST(DOVBlock, ConstructedWithTheUnitsIdsAndDefaultBlock) {
  CDOVDevice device;
  EXPECT_EQ(device.m_wVendorId, 0x10C4);
  EXPECT_EQ(device.m_wProductId, 0x8A78);
  EXPECT_EQ(device.m_strManufacturer, "Korvane testing systems GmbH");
  EXPECT_EQ(device.m_strProduct, "DOV NADR2");
  EXPECT_EQ(device.m_strArticleNumber, "604817");

  Bytes expected(1554, 0);
  expected[1] = 0x02;
  for (size_t r = 0; r < 44; ++r) {
    const Bytes record = r == 1 ? Bytes{0x31, 0x16, 0x43, 0x00, 0x1B} : Bytes{0x34, 0x1B, 0x44, 0x02, 0x11};
    std::copy(record.begin(), record.end(), expected.begin() + 2 + 5 * r);
  }
  expected[222] = 0x01;
  expected[223] = 0x01;
  expected[228] = 2;
  expected[229] = 2;
  expected[230] = 7;
  expected[243] = 0x07;
  expected[244] = 0x08;
  // The first float pairs, little-endian IEEE single precision.
  const Bytes pairs[] = {
      {0xCD, 0xCC, 0x8C, 0x3F, 0x00, 0x00, 0x40, 0x3F},  // 1.1, 0.75
      {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3F},  // 1.5, 1.0
      {0xCD, 0xCC, 0x0C, 0x40, 0x00, 0x00, 0xC0, 0x3F},  // 2.2, 1.5
      {0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40},  // 3.0, 2.0
      {0xCD, 0xCC, 0x6C, 0x40, 0x00, 0x00, 0x20, 0x40},  // 3.7, 2.5
      {0x00, 0x00, 0x90, 0x40, 0x00, 0x00, 0x40, 0x40},  // 4.5, 3.0
      {0x66, 0x66, 0xA6, 0x40, 0x00, 0x00, 0x60, 0x40},  // 5.2, 3.5
      {0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0x80, 0x40},  // 6.0, 4.0
  };
  for (size_t p = 0; p < 8; ++p) std::copy(pairs[p].begin(), pairs[p].end(), expected.begin() + 248 + 8 * p);
  expected[528] = 0x04;
  EXPECT_EQ(UnitBlock(device), expected);
  EXPECT_EQ(device.m_wUnitChecksum, OnesComplementSum(expected));
  EXPECT_TRUE(device.VerifyParameterChecksum());

  // Before any read: the default codes and no calibration.
  EXPECT_EQ(device.GetMemorySize(), 8.0);
  EXPECT_EQ(device.GetBatteryCapacity(), 9.0);
  EXPECT_FALSE(device.GetCalibrationDate().isValid());
  EXPECT_FALSE(device.GetSecondDate().isValid());
}

TEST(DOVBlock, ChecksumIsTheOnesComplementOfTheByteSum) {
  CDOVDevice device;
  device.m_UnitParams.fill(0);
  // 18 * 0xFF + 0x46 = 0x1234
  std::fill_n(device.m_UnitParams.begin() + 100, 18, 0xFF);
  device.m_UnitParams[1553] = 0x46;
  EXPECT_TRUE(device.ComputeParameterChecksum());
  EXPECT_EQ(device.m_wUnitChecksum, 0xEDCB);
  EXPECT_TRUE(device.VerifyParameterChecksum());
  device.m_wUnitChecksum = 0x1234;  // the plain sum is not the checksum
  EXPECT_FALSE(device.VerifyParameterChecksum());
  // The load device's area is not the unit's.
  device.m_Params.fill(0xAA);
  device.m_wUnitChecksum = 0xEDCB;
  EXPECT_TRUE(device.VerifyParameterChecksum());
}

TEST(DOVBlock, IdentityCodesAndDatesComeFromTheUnitsOffsets) {
  CDOVDevice device;
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0xF5};
  std::copy(std::begin(id), std::end(id), device.m_UnitParams.begin() + 231);
  const uint8_t dates[] = {29, 2, 24, 31, 12, 30};
  std::copy(std::begin(dates), std::end(dates), device.m_UnitParams.begin() + 237);
  device.m_UnitParams[228] = 0;
  device.m_UnitParams[229] = 1;
  device.m_Params.fill(0x11);  // the load device's offsets are not read

  uint8_t out[6] = {};
  EXPECT_TRUE(device.GetDeviceId(out));
  EXPECT_EQ(Bytes(out, out + 6), Bytes(id, id + 6));
  EXPECT_EQ(device.GetDeviceIdText(), "0A1B2C3D4EF5");
  EXPECT_EQ(device.GetCalibrationDate(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
  EXPECT_EQ(device.GetSecondDate(), QDateTime(QDate(2030, 12, 31), QTime(0, 0)));
  EXPECT_EQ(device.GetBatteryCapacity(), 4.5);
  EXPECT_EQ(device.GetMemorySize(), 4.0);
  device.m_UnitParams[229] = 3;
  EXPECT_EQ(device.GetMemorySize(), 0.0);
}

// ---- version replies on the bridge

class DOVBridge : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    m_bridge.AddDevice(kDovVid, kDovPid, QString("DOV0001"), &m_sim);
    ASSERT_TRUE(m_device.Connect(true, 0));
  }
  void TearDown() override { ClearProfile(); }

  CClockSpeedScope m_speed{4.0};
  CSimDOVDevice m_sim;
  CSimHidBridge m_bridge;
  CDOVDevice m_device;
};

// On the bridge every write reaches the simulator as the host makes it, so the simulator
// sees when the host paused.
TEST_F(DOVBridge, BlockIsWrittenInPiecesOf500500And556WithPausesBetween) {
  CClockSpeedScope realTime(1.0);  // the pauses are 20 ms
  m_sim.ClearArrivals();
  m_sim.ClearReceived();
  ASSERT_TRUE(m_device.WriteParameters());
  const auto arrivals = m_sim.Arrivals();
  size_t total = 0;
  for (const auto& a : arrivals) total += a.second;
  EXPECT_EQ(total, 1u + 1556u);
  // 'W', then block bytes 0..499 | 500..999 | 1000..1553 and the checksum.
  const std::vector<size_t> pauses = PauseOffsets(arrivals, 15);
  EXPECT_NE(std::find(pauses.begin(), pauses.end(), 1u + 500u), pauses.end());
  EXPECT_NE(std::find(pauses.begin(), pauses.end(), 1u + 1000u), pauses.end());
  EXPECT_GE(arrivals.back().first - arrivals.front().first, 40);
  EXPECT_EQ(m_sim.Received().size(), 1557u);
}

TEST_F(DOVBridge, VersionAndItsTextNeedTheUnitsPrefix) {
  m_sim.SetVersionBytes(Bytes{'D', 'O', 'V', ' ', 'V', 2, '.', 0, 5});
  EXPECT_EQ(m_device.GetVersionText(), QString::fromLatin1("DOV V\x02."));  // a text ends at a zero byte
  m_sim.SetVersionBytes(Bytes{'D', 'O', 'V', ' ', 'V', 3, '.', 1, 2});
  EXPECT_EQ(m_device.GetVersionText(), QString::fromLatin1("DOV V\x03.\x01\x02"));

  m_sim.SetVersionBytes(Bytes{'V', 'R', '3', ' ', 'V', 3, '.', 1, 2});  // another instrument
  EXPECT_EQ(m_device.GetVersionText(), "");
  EXPECT_EQ(m_device.GetVersion(), -1.0f);
  m_sim.SetVersionBytes(Bytes{'D', 'O', 'V', ' ', 'V', 3, '.', 1, 2});
  m_sim.FailNext('V', CSimFault::Short(8));
  EXPECT_EQ(m_device.GetVersion(), -1.0f);
  EXPECT_EQ(m_device.GetVersion(), 3.12f);
}

// ---- finding the unit on a Bluetooth port

class DOVSearch : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    ASSERT_TRUE(m_dir.isValid());
  }
  void TearDown() override { ClearProfile(); }

  // A unit meant to be found answers within the probe's time however loaded the machine.
  testsupport::CAnsweredClockScope m_answered;
  QTemporaryDir m_dir;
  CSimHidBridge m_bridge;  // no bridge device
  CDOVDevice m_device;
};

TEST_F(DOVSearch, ProbeKeepsTheVersionOfTheUnitThatAnswered) {
  CSerialInstrument<CSimDOVDevice> unit(m_dir, 32);
  unit.sim.SetVersion(2, 4, 7);
  EXPECT_EQ(m_device.FindDevice(kDovVid, kDovPid, 2), 32);
  EXPECT_EQ(m_device.m_fVersion, 2.47f);
  EXPECT_EQ(QSettings().value("Bluetooth/DOV", -1).toInt(), 32);
  EXPECT_EQ(unit.sim.Received(), Text("V"));
}

TEST_F(DOVSearch, UnitSlowerThan700MillisecondsIsNotFound) {
  CSerialInstrument<CSimDOVDevice> slow(m_dir, 33);
  // Far slower than the probe's 700 ms, so that no delay of the host between its request and
  // the start of its wait lets the reply in; the wait is meant to run out.
  slow.sim.SetLatency(600000);
  const CClockSpeedScope fast(20.0);
  m_device.m_fVersion = 3.0f;
  EXPECT_EQ(m_device.FindDevice(kDovVid, kDovPid, 1), -1);
  EXPECT_EQ(m_device.m_fVersion, -1.0f);  // a failed probe clears the cache
  EXPECT_EQ(QSettings().value("Bluetooth/DOV", -1).toInt(), -1);
}

TEST_F(DOVSearch, RememberedPortIsTriedFirstUnderItsOwnKey) {
  CSerialInstrument<CSimDOVDevice> listed(m_dir, 34);
  CSerialInstrument<CSimDOVDevice> remembered(m_dir, 35, false);
  QSettings().setValue("Bluetooth/TAV12", 34);  // the load device's port is not the unit's
  QSettings().setValue("Bluetooth/DOV", 35);
  EXPECT_EQ(m_device.FindDevice(kDovVid, kDovPid, 1), 35);
  EXPECT_TRUE(listed.sim.Received().empty());
}
}  // namespace
