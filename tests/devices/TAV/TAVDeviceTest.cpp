// The load device against its simulator, over the HID bridge (simulated chip) and over a
// Bluetooth serial port (the simulator on a pseudo-terminal that the port list shows as an
// rfcomm port). The device class runs unchanged on both.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <termios.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../DeviceTestSupport.h"
#include "../ProbingOnTheAnsweredClock.h"
#include "devices/CSerialPort.h"
#include "devices/TAV/CTAVDevice.h"
#include "platform/CClock.h"
#include "platform/CSerialPortMap.h"
#include "platform/ProgramMessageEvent.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "sim/CSimTAVDevice.h"
#include "support/AnsweredClock.h"
#include "support/TimeZoneScope.h"
#include "support/WaitUntil.h"

namespace {
using namespace devtest;

constexpr uint16_t kTavVid = 0x10C4;
constexpr uint16_t kTavPid = 0x88C8;
constexpr unsigned kTavLinkState = 0x8001;
const Posted kTavLinkUp{kTavLinkState, 0, 1};
const Posted kTavLinkDown{kTavLinkState, 0, 0};
constexpr int kTavBluetoothPort = 21;

// Lets go of the device and restores what a test changed.
void EndTest(CTAVDevice& device) {
  device.m_pOwnerWnd = nullptr;
  device.Close();
  SetWallClock({});
  ClearProfile();
}

using CBluetoothInstrument = CSerialInstrument<CSimTAVDevice>;

// A TAV device whose search probes, its session toggles, are never missed under load.
using CTAVDeviceProbingOnTheAnsweredClock = CProbingOnTheAnsweredClock<CTAVDevice, '<'>;

// ---- the same exchanges over both links

class TAVLink : public ::testing::TestWithParam<Link> {
protected:
  void SetUp() override {
    ClearProfile();
    SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
    ASSERT_TRUE(m_dir.isValid());
    if (GetParam() == Link::Hid) {
      m_path = m_bridge.AddDevice(kTavVid, kTavPid, QString("TAV0001"), &m_sim);
    } else {
      m_pty = std::make_unique<CSimPty>(m_sim);
      MapPort(m_dir, *m_pty, kTavBluetoothPort, true);
    }
    m_device.m_pOwnerWnd = &m_sink;
  }
  void TearDown() override { EndTest(m_device); }

  int Mode() const { return GetParam() == Link::Hid ? 0 : 1; }
  bool Hid() const { return GetParam() == Link::Hid; }
  // What the search sends before the link is opened: the Bluetooth probe opens the PC
  // session and ends it again.
  Bytes SearchBytes() const { return Hid() ? Bytes{} : Text("<><>"); }

  // A full connect to an instrument whose session is open, then a clean log and no messages.
  // Every request of it is answered, so it runs on the answered clock.
  void ConnectOpen() {
    m_sim.SetSessionOpen(true);
    const testsupport::CAnsweredClockScope answered;
    ASSERT_TRUE(m_device.Connect(false, Mode()));
    m_sim.ClearReceived();
    m_sink.Take();
  }

  // Speed of a step whose longest wait runs out or is waited out in full (`waitMs`) while every
  // other reply comes. Over the bridge the reply is queued on the request's write, before the
  // wait starts, so the step runs fast; over Bluetooth the reply crosses a pseudo-terminal
  // while the program waits, and the wait lasts the test support's full-wait span.
  double FullWaitSpeedOnLink(int waitMs) const { return Hid() ? 50.0 : testsupport::FullWaitSpeed(waitMs); }
  // A parameter read, whose every try waits its full five seconds.
  double ParameterReadSpeed() const { return FullWaitSpeedOnLink(5000); }
  // A step whose one unanswered request is the 200 ms status request.
  double StatusRunsOutSpeed() const { return FullWaitSpeedOnLink(200); }

  CClockSpeedScope m_speed{3.0};  // the unanswered status request must not be missed under load
  QTemporaryDir m_dir;
  CSimTAVDevice m_sim;
  CSimHidBridge m_bridge;
  std::string m_path;
  std::unique_ptr<CSimPty> m_pty;
  CMessageSink m_sink;
  CTAVDeviceProbingOnTheAnsweredClock m_device;
};

TEST_P(TAVLink, FullConnectOpensTheSessionSetsTheClockAndReportsLinkUp) {
  const CClockSpeedScope statusRunsOut(StatusRunsOutSpeed());  // probe, toggle and clock are answered
  ASSERT_TRUE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("B<>T261214093005")}));
  EXPECT_TRUE(m_sim.SessionOpen());
  EXPECT_EQ(m_sim.ClockText(), "261214093005");
  // The status request went unanswered (link down), then the connect reports link up.
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkDown, kTavLinkUp}));
  if (Hid()) {
    EXPECT_EQ(m_device.m_nTransport, TRANSPORT_HID);
    EXPECT_EQ(m_bridge.Config(m_path).baud, 460800u);
    EXPECT_EQ(m_bridge.Config(m_path).flowControl, 0);
  } else {
    EXPECT_EQ(m_device.m_nTransport, TRANSPORT_COM);
    EXPECT_EQ(m_device.m_Serial.m_strPort, "COM21");
  }
}

TEST_P(TAVLink, ConnectToAnOpenSessionSendsNoToggleAndStillSetsTheClock) {
  m_sim.SetSessionOpen(true);
  const testsupport::CAnsweredClockScope answered;  // probe, status and clock are answered
  ASSERT_TRUE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_sim.Received(), Cat({SearchBytes(), Text("BT261214093005")}));
  EXPECT_TRUE(m_sim.SessionOpen());
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkUp, kTavLinkUp}));
}

TEST_P(TAVLink, QuickConnectOpensTheLinkOnlyAndClearsTheCachedVersion) {
  m_device.m_fVersion = 5.5f;
  {
    const testsupport::CAnsweredClockScope answered;  // the probe is answered
    ASSERT_TRUE(m_device.Connect(true, Mode()));
  }
  EXPECT_TRUE(m_device.IsOpen());
  m_sim.WaitReceived(SearchBytes().size());
  EXPECT_EQ(m_sim.Received(), SearchBytes());
  EXPECT_EQ(m_device.m_fVersion, -1.0f);
  EXPECT_TRUE(m_sink.Take().empty());
}

TEST_P(TAVLink, UnansweredSessionToggleFailsTheConnectAndLeavesTheLinkOpen) {
  // The search's own toggles are answered (its probe runs on the answered clock); the
  // connect's status request and toggle are not, and their waits run out on the test's clock.
  if (!Hid()) m_sim.FailNext('<', CSimFault::Latency(0), 2);
  m_sim.FailNext('<', CSimFault::Silence());
  EXPECT_FALSE(m_device.Connect(false, Mode()));
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkDown, kTavLinkDown}));
  EXPECT_TRUE(m_device.IsOpen());
  EXPECT_EQ(m_sim.ClockText(), "");
}

TEST_P(TAVLink, StatusIsAnsweredOnlyWithinTheSession) {
  ConnectOpen();
  m_sim.SetStatus(0x5A);
  {
    const testsupport::CAnsweredClockScope answered;
    EXPECT_EQ(m_device.GetStatus(), 0x5A);
    EXPECT_TRUE(m_device.IsAlive());
    m_sim.FailNext('B', CSimFault::Corrupt(0, 0x01));  // 'C' in place of 'B'
    EXPECT_EQ(m_device.GetStatus(), -1);
  }
  m_sim.SetSessionOpen(false);  // these requests are meant to run out
  EXPECT_EQ(m_device.GetStatus(), -1);
  EXPECT_FALSE(m_device.IsAlive());
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkUp, kTavLinkDown}));
  // A request that runs out may end before the instrument took it.
  ASSERT_TRUE(m_sim.WaitReceived(5));
  EXPECT_EQ(m_sim.Received(), Text("BBBBB"));
}

TEST_P(TAVLink, DisconnectEndsTheSessionAndKeepsTheLinkOpen) {
  ConnectOpen();
  m_device.m_bFileSystemMode = 1;
  {
    const testsupport::CAnsweredClockScope answered;  // status and toggle are answered
    EXPECT_TRUE(m_device.Disconnect());
  }
  EXPECT_EQ(m_sim.Received(), Text("B<>"));
  EXPECT_FALSE(m_sim.SessionOpen());
  EXPECT_TRUE(m_device.IsOpen());
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkUp, kTavLinkDown}));
}

TEST_P(TAVLink, DisconnectFromASilentInstrumentSucceedsAndKeepsTheLinkOpen) {
  ConnectOpen();
  m_sim.SetSilent(true);
  EXPECT_TRUE(m_device.Disconnect());
  EXPECT_TRUE(m_sim.WaitReceived(1));
  EXPECT_EQ(m_sim.Received(), Text("B"));
  EXPECT_TRUE(m_device.IsOpen());
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkDown, kTavLinkDown}));
}

TEST_P(TAVLink, DisconnectClosesTheLinkWhenTheToggleIsNotEchoed) {
  ConnectOpen();
  m_sim.FailNext('<', CSimFault::Corrupt(1));
  const testsupport::CAnsweredClockScope answered;  // the status and the wrong echo come
  EXPECT_TRUE(m_device.Disconnect());
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_sink.Take(), (std::vector<Posted>{kTavLinkUp, kTavLinkDown}));
}

TEST_P(TAVLink, VersionIsReadOnceUntilTheNextConnect) {
  ConnectOpen();
  m_sim.SetVersion(3, 6, 7);
  const testsupport::CAnsweredClockScope answered;
  EXPECT_EQ(m_device.GetVersion(), 3.67f);
  EXPECT_EQ(m_device.GetVersion(), 3.67f);
  EXPECT_EQ(m_sim.CommandCount('V'), 1);
  EXPECT_EQ(m_sim.Received(), Text("V"));

  m_sim.SetVersion(3, 7, 5);
  ASSERT_TRUE(m_device.Connect(true, Mode()));
  EXPECT_EQ(m_device.GetVersion(), 3.75f);
  EXPECT_EQ(m_sim.CommandCount('V'), 2);
}

TEST_P(TAVLink, ParameterBlockIsReadWithItsChecksum) {
  ConnectOpen();
  const CClockSpeedScope read(ParameterReadSpeed());
  ASSERT_TRUE(m_device.ReadParameters());
  const Bytes block = m_sim.Block();
  EXPECT_EQ(Bytes(m_device.m_Params.begin(), m_device.m_Params.begin() + 286), block);
  EXPECT_EQ(m_device.m_wChecksum, CSimTAVDevice::ByteSum(block));
  EXPECT_EQ(m_device.m_Params[286], 0);  // the rest of the area stays as it was
  EXPECT_EQ(m_sim.Received(), Text("P"));
}

TEST_P(TAVLink, TenBadRepliesSendElevenRequestsAndFail) {
  ConnectOpen();
  CClockSpeedScope faster(100.0);
  m_sim.FailNext('P', CSimFault::Corrupt(0, 0x01), 10);  // 'Q' in place of 'P'
  EXPECT_FALSE(m_device.ReadParameters());
  EXPECT_TRUE(m_sim.WaitReceived(11));  // the last request may still be on its way
  EXPECT_EQ(m_sim.CommandCount('P'), 11);
  EXPECT_EQ(m_sim.Received(), Bytes(11, 'P'));
}

TEST_P(TAVLink, ShortOrLongParameterReplyIsABadTry) {
  ConnectOpen();
  const CClockSpeedScope read(ParameterReadSpeed());
  m_sim.FailNext('P', CSimFault::Short(288));
  m_sim.FailNext('P', CSimFault::Extra({0x00}));
  ASSERT_TRUE(m_device.ReadParameters());
  EXPECT_EQ(m_sim.CommandCount('P'), 3);
}

TEST_P(TAVLink, ChecksumFailureIsFinalOnTheBridgeAndRetriedOverBluetooth) {
  ConnectOpen();
  const CClockSpeedScope read(ParameterReadSpeed());
  m_sim.SetBadChecksum(1);
  if (Hid()) {
    EXPECT_FALSE(m_device.ReadParameters());
    EXPECT_EQ(m_sim.CommandCount('P'), 1);
    // The area keeps the unverified block.
    EXPECT_EQ(Bytes(m_device.m_Params.begin(), m_device.m_Params.begin() + 286), m_sim.Block());
    EXPECT_EQ(m_device.m_wChecksum, uint16_t(CSimTAVDevice::ByteSum(m_sim.Block()) + 1));
  } else {
    EXPECT_TRUE(m_device.ReadParameters());
    EXPECT_EQ(m_sim.CommandCount('P'), 2);
  }
}

TEST_P(TAVLink, BlockReadAndWrittenBackKeepsItsContentAndSum) {
  Bytes block(286);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i);
  ASSERT_EQ(CSimTAVDevice::ByteSum(block), 0x8133);  // 32640 + 435: high and low bytes differ
  m_sim.SetBlock(block);
  ConnectOpen();
  {
    const CClockSpeedScope read(ParameterReadSpeed());
    ASSERT_TRUE(m_device.ReadParameters());
  }
  EXPECT_EQ(m_device.m_wChecksum, 0x8133);  // came low byte first
  const testsupport::CAnsweredClockScope answered;  // the writes are answered

  m_sim.ClearReceived();
  ASSERT_TRUE(m_device.WriteParameters());
  EXPECT_EQ(m_sim.Received(), Cat({Text("W"), block, Bytes{0x81, 0x33}}));  // goes high byte first
  EXPECT_EQ(m_device.m_wChecksum, 0x8133);
  EXPECT_EQ(m_sim.Block(), block);

  m_device.m_Params[10] ^= 0xFF;  // a changed block is what the instrument keeps
  ASSERT_TRUE(m_device.WriteParameters());
  block[10] ^= 0xFF;
  EXPECT_EQ(m_sim.Block(), block);
  EXPECT_EQ(m_sim.CommandCount('W'), 2);
}

TEST_P(TAVLink, WriteWithoutTheInstrumentsAcknowledgementFails) {
  ConnectOpen();
  m_sim.FailNext('W', CSimFault::Corrupt(1, 0x0A));  // "WE"
  {
    const testsupport::CAnsweredClockScope answered;  // the wrong answer comes
    EXPECT_FALSE(m_device.WriteParameters());
  }
  m_sim.FailNext('W', CSimFault::Silence());  // this wait is meant to run out
  EXPECT_FALSE(m_device.WriteParameters());
  const testsupport::CAnsweredClockScope answered;
  EXPECT_TRUE(m_device.WriteParameters());
}

TEST_P(TAVLink, ChannelTableIsStoredWhole) {
  ConnectOpen();
  Bytes table(192);
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 3);
  m_sim.SetChannelTable(table);
  {
    const testsupport::CAnsweredClockScope answered;
    ASSERT_TRUE(m_device.ReadChannelTable());
  }
  EXPECT_EQ(Bytes(m_device.m_ChannelTable.begin(), m_device.m_ChannelTable.end()), table);

  m_sim.SetChannelTable(Bytes(192, 0x11));
  m_sim.FailNext('F', CSimFault::Short(192));  // this wait is meant to run out
  EXPECT_FALSE(m_device.ReadChannelTable());
  EXPECT_EQ(Bytes(m_device.m_ChannelTable.begin(), m_device.m_ChannelTable.end()), table);
}

TEST_P(TAVLink, FileSystemModeNeedsTheFullAcknowledgement) {
  ConnectOpen();
  m_sim.FailNext('D', CSimFault::Short(3));  // "DSM" alone is not enough
  // The acknowledgement is read for its full second, and the whole one must come within it.
  const CClockSpeedScope fullWait(FullWaitSpeedOnLink(1000));
  EXPECT_FALSE(m_device.EnterFileSystemMode());
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_TRUE(m_device.EnterFileSystemMode());
  EXPECT_EQ(m_device.m_bFileSystemMode, 1);
  EXPECT_TRUE(m_sim.FileSystemMode());
  EXPECT_EQ(m_sim.Received(), Text("DSMDSM"));
}

TEST_P(TAVLink, QuitReleasesTheInstrumentAndClosesTheLink) {
  ConnectOpen();
  EXPECT_TRUE(m_device.Quit());
  EXPECT_TRUE(m_sim.WaitReceived(1));
  EXPECT_EQ(m_sim.Received(), Text("Q"));
  EXPECT_TRUE(m_sim.Released());
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_P(TAVLink, DestructionEndsTheSession) {
  m_sim.SetSessionOpen(true);
  {
    // The instrument answers every request: a status request that timed out on a loaded
    // machine would make the device think no session is open, and leave it open.
    testsupport::CAnsweredClockScope answered;
    CTAVDevice device;
    device.m_pOwnerWnd = &m_sink;
    ASSERT_TRUE(device.Connect(false, Mode()));
    m_sink.Take();
  }
  EXPECT_FALSE(m_sim.SessionOpen());
  EXPECT_TRUE(m_sink.Take().empty());  // an owner going away hears nothing more
  CTAVDevice again;  // the link was let go of
  EXPECT_TRUE(again.Connect(true, Mode()));
}

INSTANTIATE_TEST_SUITE_P(Links, TAVLink, ::testing::Values(Link::Hid, Link::Bluetooth), LinkName);

// ---- on the bridge only: replies and values that do not depend on the link

class TAVBridge : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    m_bridge.AddDevice(kTavVid, kTavPid, QString("TAV0001"), &m_sim);
    m_sim.SetSessionOpen(true);
    m_device.m_pOwnerWnd = &m_sink;
  }
  void TearDown() override { EndTest(m_device); }
  void ConnectQuick() {
    ASSERT_TRUE(m_device.Connect(true, 0));
    m_sim.ClearReceived();
  }

  CClockSpeedScope m_speed{4.0};  // the 200 ms status request keeps 50 ms of real time
  CSimTAVDevice m_sim;
  CSimHidBridge m_bridge;
  CMessageSink m_sink;
  CTAVDevice m_device;
};

TEST_F(TAVBridge, VersionFromReplyBytes) {
  struct {
    uint8_t major, tenths, hundredths;
    float version;
  } const cases[] = {
      {3, 6, 7, 3.67f}, {3, 7, 5, 3.75f}, {3, 0, 8, 3.08f}, {3, 3, 4, 3.34f}, {2, 9, 9, 2.99f},
      {4, 0xFE, 0, 3.8f},   // bytes are signed: 4 - 0.2
      {1, 0, 0xFF, 0.99f},  // 1 - 0.01
  };
  for (const auto& c : cases) {
    ConnectQuick();
    m_sim.SetVersion(c.major, c.tenths, c.hundredths);
    const float v = m_device.GetVersion();
    EXPECT_EQ(v, c.version) << int(c.major) << "." << int(c.tenths) << int(c.hundredths);
  }
  ConnectQuick();
  m_sim.SetVersion(3, 0, 8);
  EXPECT_TRUE(m_device.GetVersion() >= 3.08f);
}

TEST_F(TAVBridge, UnreadableVersionIsMinusOneAndNotCached) {
  ConnectQuick();
  m_sim.SetVersion(3, 6, 7);
  m_sim.FailNext('V', CSimFault::Corrupt(0, 0x20));  // 'v'
  m_sim.FailNext('V', CSimFault::Short(6));
  EXPECT_EQ(m_device.GetVersion(), -1.0f);
  EXPECT_EQ(m_device.GetVersion(), -1.0f);
  EXPECT_EQ(m_device.GetVersion(), 3.67f);
  EXPECT_EQ(m_sim.CommandCount('V'), 3);
}

TEST_F(TAVBridge, VersionTextIsTheFirstSixReplyBytes) {
  ConnectQuick();
  m_sim.SetVersionReply({'V', '0', '3', '.', '6', '7', 'x'});
  EXPECT_EQ(m_device.GetVersionText(), "V03.67");
  m_sim.SetVersionReply({'V', '3', 0, '7', '5', '5', '5'});
  EXPECT_EQ(m_device.GetVersionText(), "V3");  // a text ends at a zero byte
  m_sim.FailNext('V', CSimFault::Short(5));
  EXPECT_EQ(m_device.GetVersionText(), "");
  m_sim.FailNext('V', CSimFault::Corrupt(0, 0x01));
  EXPECT_EQ(m_device.GetVersionText(), "");
}

TEST_F(TAVBridge, ClockTextIsTheLocalTimeAndInvalidTimesAreNotSent) {
  ConnectQuick();
  EXPECT_TRUE(m_device.SetClock(QDateTime(QDate(2031, 2, 3), QTime(23, 4, 59))));
  EXPECT_EQ(m_sim.ClockText(), "310203230459");
  EXPECT_TRUE(m_device.SetClock(QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0), QTimeZone::utc())));
  EXPECT_EQ(m_sim.ClockText(), QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0), QTimeZone::utc())
                                   .toLocalTime()
                                   .toString("yyMMddHHmmss"));
  // Before 1900 the calendar's start is sent.
  EXPECT_TRUE(m_device.SetClock(QDateTime(QDate(1850, 1, 1), QTime(0, 0))));
  EXPECT_EQ(m_sim.ClockText(), QDateTime::fromSecsSinceEpoch(0).toString("yyMMddHHmmss"));

  m_sim.ClearReceived();
  EXPECT_FALSE(m_device.SetClock(QDateTime()));
  EXPECT_TRUE(m_sim.Received().empty());
  m_sim.FailNext('T', CSimFault::Silence());
  EXPECT_FALSE(m_device.SetClock(QDateTime(QDate(2031, 2, 3), QTime(1, 2, 3))));
}

TEST_F(TAVBridge, QuitOnAClosedLinkConnectsFirst) {
  SetWallClock([] { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)); });
  EXPECT_TRUE(m_device.Quit());
  EXPECT_EQ(m_sim.Received(), Text("BT270102030405Q"));
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_F(TAVBridge, ClosedLinkAnswersFailureValuesWithoutSending) {
  EXPECT_EQ(m_device.GetStatus(), -1);
  EXPECT_EQ(m_device.GetVersion(), -1.0f);
  EXPECT_FALSE(m_device.ReadParameters());
  EXPECT_FALSE(m_device.WriteParameters());
  EXPECT_FALSE(m_device.ReadChannelTable());
  EXPECT_FALSE(m_device.EnterFileSystemMode());
  EXPECT_FALSE(m_device.EndSession());
  EXPECT_TRUE(m_sim.Received().empty());
  EXPECT_TRUE(m_device.Disconnect());  // nothing to end or close
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kTavLinkDown});
}

TEST_F(TAVBridge, NoOwnerMeansNoMessages) {
  m_device.m_pOwnerWnd = nullptr;
  m_sim.SetSessionOpen(false);
  ASSERT_TRUE(m_device.Connect(false, 0));
  EXPECT_TRUE(m_device.Disconnect());
  EXPECT_TRUE(m_sink.Take().empty());
}

// ---- identity from the parameter area

TEST(TAVIdentity, ConstructedWithTheInstrumentsIdsAndTexts) {
  CTAVDevice device;
  EXPECT_EQ(device.m_wVendorId, 0x10C4);
  EXPECT_EQ(device.m_wProductId, 0x88C8);
  EXPECT_EQ(device.m_strManufacturer, "Korvane GmbH & Co. KG");
  EXPECT_EQ(device.m_strProduct, "Pondrel TAV12");
  EXPECT_EQ(device.m_strArticleNumber, "70822Q");
  EXPECT_EQ(device.m_fVersion, -1.0f);
  EXPECT_EQ(device.m_nBlockLength, 286);
  EXPECT_EQ(device.m_Params.size(), 2048u);
  for (const uint8_t b : device.m_Params) ASSERT_EQ(b, 0);
}

TEST(TAVIdentity, IdentityBytesAndTheirText) {
  CTAVDevice device;
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0xF5};
  std::copy(std::begin(id), std::end(id), device.m_Params.begin() + 255);
  device.m_Params[254] = 0x77;
  device.m_Params[261] = 0x66;
  uint8_t out[6] = {};
  EXPECT_TRUE(device.GetDeviceId(out));
  EXPECT_EQ(Bytes(out, out + 6), Bytes(id, id + 6));
  EXPECT_EQ(device.GetDeviceIdText(), "0A1B2C3D4EF5");
  EXPECT_FALSE(device.GetDeviceId(nullptr));
}

// In any zone: 6 September 2026 is a day whose midnight Santiago's clocks skip.
TEST(TAVIdentity, CalibrationDateFromDayMonthAndYear) {
  struct {
    uint8_t day, month, year;
    QDate date;
  } const cases[] = {
      {15, 3, 25, QDate(2025, 3, 15)}, {29, 2, 24, QDate(2024, 2, 29)},   {29, 2, 25, QDate()},
      {0, 0, 0, QDate()},              {31, 12, 255, QDate(2255, 12, 31)}, {1, 13, 20, QDate()},
      {6, 9, 26, QDate(2026, 9, 6)},
  };
  for (const char* zoneName : {"UTC", "Europe/Berlin", "America/Santiago"}) {
    const TimeZoneScope zone(zoneName);
    for (const auto& c : cases) {
      CTAVDevice device;
      device.m_Params[261] = c.day;
      device.m_Params[262] = c.month;
      device.m_Params[263] = c.year;
      const QDateTime when = device.GetCalibrationDate();
      EXPECT_EQ(when.isValid(), c.date.isValid()) << int(c.day) << "." << int(c.month) << "." << int(c.year) << " " << zoneName;
      if (c.date.isValid()) {
        EXPECT_EQ(when.date(), c.date) << zoneName;
        EXPECT_EQ(when.time(), QTime(0, 0)) << zoneName;
      }
    }
  }
}

TEST(TAVIdentity, MemoryAndBatteryCodes) {
  struct {
    uint8_t code;
    double gigabytes;
    double ampereHours;
  } const cases[] = {{0, 2, 4.5}, {1, 4, 6.75}, {2, 8, 9}, {3, 0, 0}, {255, 0, 0}};
  for (const auto& c : cases) {
    CTAVDevice device;
    device.m_Params[253] = c.code;
    device.m_Params[252] = c.code;
    EXPECT_EQ(device.GetMemorySize(), c.gigabytes) << int(c.code);
    EXPECT_EQ(device.GetBatteryCapacity(), c.ampereHours) << int(c.code);
  }
}

TEST(TAVIdentity, ChecksumIsTheSixteenBitByteSumOfTheBlock) {
  CTAVDevice device;
  device.m_Params.fill(0xFF);  // 286 * 255 = 72930 = 0x11CE2, carries dropped
  EXPECT_TRUE(device.ComputeParameterChecksum());
  EXPECT_EQ(device.m_wChecksum, 0x1CE2);
  EXPECT_TRUE(device.VerifyParameterChecksum());
  device.m_Params[285] = 0xFE;
  EXPECT_FALSE(device.VerifyParameterChecksum());
  device.m_Params[286] = 0x00;  // outside the block: not summed
  device.m_Params[285] = 0xFF;
  EXPECT_TRUE(device.VerifyParameterChecksum());
}

// ---- finding the instrument

class TAVSearch : public ::testing::Test {
protected:
  void SetUp() override {
    ClearProfile();
    ASSERT_TRUE(m_dir.isValid());
  }
  void TearDown() override { ClearProfile(); }

  static int Remembered() { return QSettings().value("Bluetooth/TAV12", -1).toInt(); }

  CClockSpeedScope m_speed{20.0};
  QTemporaryDir m_dir;
  CSimTAVDevice m_bridged;
  CSimHidBridge m_bridge;
  CTAVDevice m_device;
};

TEST_F(TAVSearch, BridgeListingFailureEndsTheSearchWithoutBluetooth) {
  m_bridge.SetEnumerationFails(true);
  CBluetoothInstrument bt(m_dir, 21);
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 2), -1);
  EXPECT_TRUE(bt.ReceivedAll().empty());
  EXPECT_EQ(Remembered(), -1);
}

TEST_F(TAVSearch, BridgeComesFirstInModeTwo) {
  m_bridge.AddDevice(kTavVid, kTavPid, std::nullopt, nullptr);  // serial not readable
  m_bridge.AddDevice(kTavVid, kTavPid, QString("TAV0002"), &m_bridged);
  CBluetoothInstrument bt(m_dir, 21);
  m_device.m_nTransport = TRANSPORT_COM;
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 2), 1);
  EXPECT_EQ(m_device.m_nTransport, TRANSPORT_HID);
  EXPECT_TRUE(bt.ReceivedAll().empty());
}

TEST_F(TAVSearch, ModeZeroWithoutABridgeDoesNotTryBluetooth) {
  CBluetoothInstrument bt(m_dir, 21);
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 0), -1);
  EXPECT_TRUE(bt.ReceivedAll().empty());
}

TEST_F(TAVSearch, AnsweringBluetoothPortIsRememberedAndLeftWithoutSession) {
  m_bridge.AddDevice(kTavVid, kTavPid, QString("TAV0002"), &m_bridged);
  CBluetoothInstrument bt(m_dir, 22);
  const testsupport::CAnsweredClockScope answered;  // the port's echoes decide the outcome
  // Mode 1 skips the bridge altogether.
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 1), 22);
  EXPECT_EQ(m_device.m_nTransport, TRANSPORT_COM);
  EXPECT_EQ(Remembered(), 22);
  EXPECT_TRUE(bt.sim.WaitReceived(4));  // the closing toggle may still be on its way
  EXPECT_EQ(bt.sim.Received(), Text("<><>"));
  EXPECT_FALSE(bt.sim.SessionOpen());
  EXPECT_TRUE(m_bridged.Received().empty());
  CSerialPort port;  // the probe let go of the port
  EXPECT_TRUE(port.Open(22));
}

TEST_F(TAVSearch, LateEchoOfTheProbesClosingToggleDoesNotReachTheNextOpener) {
  // The late echo must still fall inside the probe's 1000 ms wait for it, with real time
  // to spare on a loaded machine: 300 ms late leaves 2.8 s of real time at this speed.
  CClockSpeedScope slower(0.25);
  CBluetoothInstrument bt(m_dir, 22);
  bt.sim.FailNext('<', CSimFault::Latency(0));
  bt.sim.FailNext('<', CSimFault::Latency(300));
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 1), 22);
  CSerialPort port;
  ASSERT_TRUE(port.Open(22));
  // Once all the instrument sent has reached the port, a late echo would wait in its queue.
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return bt.HasHandedOverAll(); }));
  EXPECT_EQ(port.QueuedInput(), 0);
}

TEST_F(TAVSearch, ModeTwoWithoutABridgeGoesOnToBluetooth) {
  CBluetoothInstrument bt(m_dir, 23);
  const testsupport::CAnsweredClockScope answered;  // the port's echo decides the outcome
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 2), 23);
  EXPECT_EQ(m_device.m_nTransport, TRANSPORT_COM);
  EXPECT_EQ(Remembered(), 23);
}

TEST_F(TAVSearch, SilentRememberedPortIsSkippedForOneThatAnswers) {
  CBluetoothInstrument silent(m_dir, 21);
  silent.sim.SetSilent(true);
  CBluetoothInstrument answering(m_dir, 22);
  QSettings().setValue("Bluetooth/TAV12", 21);
  CTAVDeviceProbingOnTheAnsweredClock device(21, silent.sim);
  EXPECT_EQ(device.FindDevice(kTavVid, kTavPid, 1), 22);
  EXPECT_EQ(Remembered(), 22);
  EXPECT_EQ(silent.sim.CommandCount('<'), 2);  // remembered, then again from the list
  EXPECT_TRUE(answering.sim.WaitReceived(4));
  EXPECT_EQ(answering.sim.CommandCount('<'), 2);
}

TEST_F(TAVSearch, AnsweringRememberedPortIsTakenBeforeTheList) {
  CBluetoothInstrument listedFirst(m_dir, 21);
  CBluetoothInstrument remembered(m_dir, 24, false);  // not even shown as a Bluetooth port
  QSettings().setValue("Bluetooth/TAV12", 24);
  const testsupport::CAnsweredClockScope answered;  // the remembered port's echo decides the outcome
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 1), 24);
  EXPECT_TRUE(remembered.sim.WaitReceived(4));
  EXPECT_TRUE(listedFirst.ReceivedAll().empty());
  EXPECT_EQ(remembered.sim.Received(), Text("<><>"));
  EXPECT_EQ(Remembered(), 24);
}

TEST_F(TAVSearch, OnlyBluetoothPortsAreSearched) {
  CBluetoothInstrument wired(m_dir, 25, false);
  EXPECT_EQ(m_device.FindDevice(kTavVid, kTavPid, 1), -1);
  EXPECT_TRUE(wired.ReceivedAll().empty());
  EXPECT_EQ(Remembered(), -1);
}

TEST_F(TAVSearch, ConnectWithNothingFoundReportsLinkDown) {
  CMessageSink sink;
  m_device.m_pOwnerWnd = &sink;
  EXPECT_FALSE(m_device.Connect(false, 0));
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(sink.Take(), std::vector<Posted>{kTavLinkDown});
  m_device.m_pOwnerWnd = nullptr;
}
}  // namespace
