// The ride analyser's settings exchanges (limit matrix, password, temperature factors,
// customer index, calibration stream) against its simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QSettings>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "rideanalyser/FenwynCalibStream.h"
#include "rideanalyser/FenwynCustomerIndex.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"

namespace {
using Bytes = std::vector<uint8_t>;
using SimNames = std::array<std::string, 6>;
constexpr int kSettingsPort = 8;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool Contains(const Bytes& data, const std::string& text) {
  const Bytes wanted = ToBytes(text);
  return std::search(data.begin(), data.end(), wanted.begin(), wanted.end()) != data.end();
}

// Cell c × 16 + r holds a value that shows its place: r + 1 and c quarters (m/s²).
LIMITVALUES PatternColumns() {
  LIMITVALUES v{};
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 16; ++r) v[c * 16 + r] = float(r + 1) + 0.25f * float(c);
  return v;
}
std::array<float, 96> PatternRows() {
  const LIMITVALUES columns = PatternColumns();
  std::array<float, 96> rows{};
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 16; ++r) rows[r * 6 + c] = columns[c * 16 + r];
  return rows;
}
const LIMITNAMES kNames = {"A1", "B2", "C3", "D4", "E5", "F6"};
const SimNames kSimNames = {"A1", "B2", "C3", "D4", "E5", "F6"};

class GKDeviceSettings : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kSettingsPort);
    ASSERT_TRUE(m_device.Open(kSettingsPort));
    ASSERT_TRUE(m_device.Configure(115200, 0, 0, 0, 0, false));
    m_sim.SetLimitMatrix(kSimNames, PatternRows());
    m_sim.SetPassword("s3cret");
  }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  int64_t Elapsed(int64_t start) const { return CClock::Get().TickMs() - start; }

  // Each step picks its clock: a step whose requests are all answered runs on the slow clock
  // (the settling of a written setting passing at once), a wait meant to run out on a fast one.
  CSimFenwyn m_sim;
  CSimPty m_pty{m_sim};
  CGKDevice m_device;
};

TEST_F(GKDeviceSettings, LimitMatrixIsReadInRowOrderWithItsNames) {
  const testsupport::CAnsweredClockScope answered;
  LIMITVALUES rows{};
  LIMITNAMES names;
  ASSERT_TRUE(m_device.GetLimitMatrix(rows, names));
  EXPECT_EQ(names, kNames);
  EXPECT_EQ(rows[0 * 6 + 1], 1.25f);   // row 0, column 1
  EXPECT_EQ(rows[15 * 6 + 5], 17.25f); // row 15, column 5
  EXPECT_EQ(m_sim.Received(), ToBytes("get_limitmatrix\r"));
}

TEST_F(GKDeviceSettings, LimitMatrixWriteSendsNamesAndRowsAndIsReadBack) {
  const testsupport::CAnsweredClockWithoutPausesScope answered;
  LIMITVALUES columns = PatternColumns();
  columns[2 * 16 + 0] = 0.0f;
  const LIMITNAMES names = {"x", "yz", "Ä", "D4", "E5", "F6"};
  ASSERT_TRUE(m_device.SetLimitMatrix(columns, names));
  const Bytes sent = m_sim.Received();
  ASSERT_GT(sent.size(), 60u);
  // Names as one byte per character; row 0 as "%f;" with a point whatever the locale.
  const std::string head = "set_limitmatrix=x;yz;\xC4;D4;E5;F6;\n1.000000;1.250000;0.000000;1.750000;2.000000;2.250000;\n2.000000;";
  EXPECT_EQ(std::string(sent.begin(), sent.begin() + static_cast<long>(head.size())), head);
  EXPECT_TRUE(Contains(sent, "16.000000;16.250000;16.500000;16.750000;17.000000;17.250000;\n\rget_limitmatrix\r"));
  EXPECT_EQ(m_sim.LimitNames()[2], "\xC4");
  EXPECT_EQ(m_sim.LimitValues()[0 * 6 + 2], 0.0f);
}

TEST_F(GKDeviceSettings, ReadBackIsComparedAtThreeDecimalsAndNamesExactly) {
  struct CASE {
    const char* name;
    float drift;
    size_t nameRoom;
    bool accepted;
  } cases[] = {
      {"fourth decimal differs", 0.0004f, 0, true},
      {"third decimal differs", 0.002f, 0, false},
      {"device cuts names", 0.0f, 1, false},
  };
  const testsupport::CAnsweredClockWithoutPausesScope answered;  // every read-back is answered
  for (const CASE& c : cases) {
    m_sim.SetLimitDrift(c.drift);
    m_sim.SetNameRoom(c.nameRoom);
    EXPECT_EQ(m_device.SetLimitMatrix(PatternColumns(), kNames), c.accepted) << c.name;
  }
}

TEST_F(GKDeviceSettings, EmptyNameMakesTheReadBackRunOut) {
  LIMITNAMES names = kNames;
  names[3].clear();
  CClockSpeedScope fast(40.0);
  const int64_t start = CClock::Get().TickMs();
  EXPECT_FALSE(m_device.SetLimitMatrix(PatternColumns(), names));
  EXPECT_GE(Elapsed(start), 6000);  // settling, then the whole answer time
  // On the fast clock the read-back may run out before the device took the request.
  EXPECT_TRUE(testsupport::WaitUntil([this] { return m_sim.LimitNames()[3].empty(); }));
}

TEST_F(GKDeviceSettings, NamesThatWouldBreakTheFieldsAreNotSent) {
  for (const QString& bad : {QStringLiteral("a;"), QStringLiteral("a\n"), QStringLiteral("\u20AC"),
                             QString(256, QLatin1Char('n'))}) {
    LIMITNAMES names = kNames;
    names[0] = bad;
    EXPECT_FALSE(m_device.SetLimitMatrix(PatternColumns(), names));
  }
  EXPECT_TRUE(m_sim.Received().empty());
}

TEST_F(GKDeviceSettings, InputBeforeTheCommandIsDiscardedInputAfterItStartsTheFirstName) {
  // Every request is answered: on the slow clock no reply time-out passes on a loaded machine.
  const testsupport::CAnsweredClockScope answered;
  // A stale answer still queued from the exchange before.
  m_sim.InjectFault(CSimFault::Extra(ToBytes("stale;")));
  QString password;
  ASSERT_TRUE(m_device.GetPassword(password));
  ASSERT_TRUE(m_device.WaitQueued(6, 20, 10));

  m_sim.SetGarbageBeforeAnswer(ToBytes("xy"));
  LIMITVALUES rows{};
  LIMITNAMES names;
  ASSERT_TRUE(m_device.GetLimitMatrix(rows, names));
  EXPECT_EQ(names[0], QStringLiteral("xyA1"));
  EXPECT_EQ(names[1], QStringLiteral("B2"));
}

TEST_F(GKDeviceSettings, AnswerSplitAtEveryByteIsRead) {
  // A millisecond between bytes makes the answer last a fifth of its answer time: at half
  // speed it comes in about 2 s of real time and is awaited for 10 s.
  const CClockSpeedScope slow(0.5);
  m_sim.SetByteGap(1);
  LIMITVALUES rows{};
  LIMITNAMES names;
  ASSERT_TRUE(m_device.GetLimitMatrix(rows, names));
  EXPECT_EQ(names, kNames);
  EXPECT_EQ(rows[95], 17.25f);
}

TEST_F(GKDeviceSettings, BadLimitAnswersFailAndLeaveTheCallersValues) {
  struct CASE {
    const char* name;
    CSimFault fault;
    SimNames names;
    bool waitsTheWholeTime;
  } cases[] = {
      {"silence", CSimFault::Silence(), kSimNames, true},
      {"cut short", CSimFault::Short(300), kSimNames, true},
      {"name of 300 characters", CSimFault::Extra({}), {std::string(300, 'n'), "B", "C", "D", "E", "F"}, false},
  };
  for (const CASE& c : cases) {
    // A wait meant to run out goes fast; the refused name is awaited on the slow clock.
    const CClockSpeedScope clock(c.waitsTheWholeTime ? 40.0 : testsupport::kAnsweredSpeed);
    m_sim.SetLimitMatrix(c.names, PatternRows());
    m_sim.InjectFault(c.fault);
    LIMITVALUES rows{};
    rows[7] = 42.0f;
    LIMITNAMES names = {"keep"};
    m_sim.ClearReceived();
    const int64_t start = CClock::Get().TickMs();
    EXPECT_FALSE(m_device.GetLimitMatrix(rows, names)) << c.name;
    EXPECT_EQ(rows[7], 42.0f) << c.name;
    EXPECT_EQ(names[0], QStringLiteral("keep")) << c.name;
    EXPECT_EQ(Elapsed(start) >= 5000, c.waitsTheWholeTime) << c.name;
    // The wait may run out before the simulator took the request; the next case's fault
    // belongs to the next reply. A cut answer still on its way through the terminal would be
    // read as the start of the next case's answer: it is in the host's input before that case,
    // whose command reads stale input away first.
    ASSERT_TRUE(m_sim.WaitReceived(ToBytes("get_limitmatrix\r").size())) << c.name;
    ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_pty.HasHandedOverAll(); })) << c.name;
  }
}

TEST_F(GKDeviceSettings, PasswordIsReadAndSet) {
  const testsupport::CAnsweredClockWithoutPausesScope answered;
  QString password;
  ASSERT_TRUE(m_device.GetPassword(password));
  EXPECT_EQ(password, QStringLiteral("s3cret"));

  ASSERT_TRUE(m_device.SetPassword(QStringLiteral("N\u00e9u")));
  EXPECT_EQ(m_sim.Password(), "N\xE9u");
  EXPECT_TRUE(Contains(m_sim.Received(), "set_password=N\xE9u\rget_password\r"));

  m_sim.SetGarbageBeforeAnswer(ToBytes(std::string("\0", 1)));  // NUL bytes are dropped
  ASSERT_TRUE(m_device.GetPassword(password));
  EXPECT_EQ(password, QStringLiteral("N\u00e9u"));
}

TEST_F(GKDeviceSettings, PasswordFailures) {
  // A password that would end the command early is not sent.
  EXPECT_FALSE(m_device.SetPassword(QStringLiteral("ab\rcd")));
  EXPECT_FALSE(m_device.SetPassword(QStringLiteral("\u20AC")));
  EXPECT_TRUE(m_sim.Received().empty());

  {
    const CClockSpeedScope fast(40.0);  // the first answer's wait is meant to run out
    m_sim.InjectFault(CSimFault::Short(3));  // no CR
    QString password = QStringLiteral("keep");
    EXPECT_FALSE(m_device.GetPassword(password));
    EXPECT_EQ(password, QStringLiteral("keep"));
    // ... possibly before the simulator took the request: the next fault is for the next reply.
    ASSERT_TRUE(m_sim.WaitReceived(ToBytes("get_password\r").size()));
  }
  const testsupport::CAnsweredClockWithoutPausesScope answered;
  m_sim.InjectFault(CSimFault::Corrupt(0, 0x20));  // the device answers another password
  EXPECT_FALSE(m_device.SetPassword(QStringLiteral("new")));
}

TEST_F(GKDeviceSettings, CalibrationFactorsNeedAnExactEcho) {
  std::optional<testsupport::CAnsweredClockScope> answered(std::in_place);
  ASSERT_TRUE(m_device.SetCalibTemp(1.2345678f, -0.5f, 0.0f));
  const std::array<float, 3> kept = m_sim.CalibFactors();
  EXPECT_EQ(kept[0], 1.2345678f);
  EXPECT_EQ(kept[1], -0.5f);
  // offset 0..13 the command, 14..25 three floats little-endian (-0.5f is 0xBF000000), 26 CR
  const Bytes sent = m_sim.Received();
  ASSERT_EQ(sent.size(), 27u);
  EXPECT_EQ(Bytes(sent.begin() + 18, sent.end()), Bytes({0x00, 0x00, 0x00, 0xBF, 0, 0, 0, 0, 0x0D}));

  m_sim.SetRoundFactors(true);
  EXPECT_FALSE(m_device.SetCalibTemp(1.2345678f, -0.5f, 0.0f));
  m_sim.SetRoundFactors(false);
  answered.reset();
  const CClockSpeedScope fast(40.0);  // the short echo's wait is meant to run out
  m_sim.InjectFault(CSimFault::Short(12));
  EXPECT_FALSE(m_device.SetCalibTemp(1.0f, 2.0f, 3.0f));
}

TEST_F(GKDeviceSettings, CustomerIndexIsReadAsItIsAndWrittenOnlyInRange) {
  std::optional<testsupport::CAnsweredClockScope> answered(std::in_place);
  m_sim.SetCustomerIndex(7);
  EXPECT_EQ(ReadFenwynCustomerIndex(m_device), 7);
  EXPECT_TRUE(WriteFenwynCustomerIndex(m_device, 2));
  EXPECT_EQ(m_sim.CustomerIndex(), 2);
  m_sim.ClearReceived();
  EXPECT_FALSE(WriteFenwynCustomerIndex(m_device, 4));
  EXPECT_FALSE(WriteFenwynCustomerIndex(m_device, -1));
  EXPECT_TRUE(m_sim.Received().empty());
  EXPECT_EQ(m_sim.CustomerWriteCount(), 1);

  m_sim.InjectFault(CSimFault::Corrupt(1, 0x01));  // no CR
  EXPECT_EQ(ReadFenwynCustomerIndex(m_device), -1);
  answered.reset();
  const CClockSpeedScope fast(40.0);  // the wait for silence is meant to run out
  m_sim.InjectFault(CSimFault::Silence());
  EXPECT_EQ(ReadFenwynCustomerIndex(m_device), -1);
}

TEST_F(GKDeviceSettings, CalibrationStreamRunsBetweenStartAndStop) {
  const testsupport::CAnsweredClockScope answered;
  m_sim.SetCalibSample(-2, 300, 16384, -5);
  ASSERT_TRUE(StartFenwynCalibStream(m_device));
  ASSERT_TRUE(m_device.WaitQueued(10, 50, 20));
  uint8_t frame[10];
  ASSERT_TRUE(m_device.ReadExactly(frame, 10));
  EXPECT_EQ(Bytes(frame, frame + 10), Bytes({0x02, 0xFE, 0xFF, 0x2C, 0x01, 0x00, 0x40, 0xFB, 0xFF, 0x03}));
  ASSERT_TRUE(StopFenwynCalibStream(m_device));
  ASSERT_TRUE(m_sim.WaitReceived(std::string("start_calibTemp\rstop_calibTemp\r").size()));
  EXPECT_FALSE(m_sim.IsStreaming());
  EXPECT_EQ(m_sim.Received(), ToBytes("start_calibTemp\rstop_calibTemp\r"));
}

TEST_F(GKDeviceSettings, ClosedPortFailsEveryExchangeWithoutSending) {
  m_device.Close();
  LIMITVALUES rows{};
  LIMITNAMES names;
  QString password;
  EXPECT_FALSE(m_device.GetLimitMatrix(rows, names));
  EXPECT_FALSE(m_device.SetLimitMatrix(rows, kNames));
  EXPECT_FALSE(m_device.GetPassword(password));
  EXPECT_FALSE(m_device.SetPassword(QStringLiteral("x")));
  EXPECT_FALSE(m_device.SetCalibTemp(1, 2, 3));
  EXPECT_EQ(ReadFenwynCustomerIndex(m_device), -1);
  EXPECT_FALSE(WriteFenwynCustomerIndex(m_device, 1));
  EXPECT_FALSE(StartFenwynCalibStream(m_device));
  EXPECT_FALSE(StopFenwynCalibStream(m_device));
  EXPECT_TRUE(m_sim.Received().empty());
}
}  // namespace
