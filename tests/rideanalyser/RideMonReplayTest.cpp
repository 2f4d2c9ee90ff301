// The ride monitor's replay run through the engine: a mode-1 evaluation with m_bSimulate set
// calls the installed replay in place of the travel detection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "ReplaySummaryRows.h"
#include "RideMonRideFixture.h"
#include "core/PrintfNumber.h"
#include "core/UiTextsForTest.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "rideanalyser/RideMonReplay.h"
#include "rideanalyser/RideMonReplaySummary.h"
#include "rideanalyser/RideMonRuntime.h"
#include "support/WaitUntil.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace ridemontest;

constexpr int kReplayTestRate = 200;

// Three travels (up, down, up) with 3 s of rest around each and 8 s at the end.
std::vector<double> ThreeTravels(int rate = kReplayTestRate) {
  std::vector<JERKSEGMENT> segments;
  for (double sign : {1.0, -1.0, 1.0})
    for (const JERKSEGMENT& s : Travel(sign)) segments.push_back(s);
  segments.push_back({8.0, 0.0});
  return GenerateRide(segments, rate).accel;
}

class RideMonReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().remove("VT_Settings");
    InstallEvaluationBodies();
    SetDeviceAlgorithmSimulation(&SimulateDeviceAlgorithms);
    SetRideMonReplayPrompt([this](VTSETTINGS& s, const QString& iniPath, const CRideEvaluator&) {
      ++prompts;
      promptedIni = iniPath;
      shown = s;
      // A lift without door, reference or levelling inputs.
      for (VTSETTING port : {VTS_DOOR_SIGNAL_PORT, VTS_DOOR_OPEN_SIGNAL_PORT, VTS_DOOR2_SIGNAL_PORT,
                             VTS_DOOR2_OPEN_SIGNAL_PORT, VTS_REFERENCE_SIGNAL_PORT, VTS_LEVEL_SIGNAL_PORT})
        s[port] = 255;
      s[VTS_NO_OF_DOORS] = 0;
      if (confirmedRate) s[VTS_SAMPLERATE] = *confirmedRate;
      return confirm;
    });
    SetRideMonReplayNotice([this](const QString& text, const CRideEvaluator&) { notices.push_back(text); });
  }
  void TearDown() override {
    SetRideMonReplayPrompt({});
    SetRideMonReplayNotice({});
    SetDeviceAlgorithmSimulation(nullptr);
  }

  void Load(const std::vector<double>& z, int rate = kReplayTestRate) {
    const auto n = static_cast<std::uint32_t>(z.size());
    ASSERT_TRUE(engine.Allocate(n));
    std::fill_n(engine.m_pAccX.get(), n, 0.0);
    std::fill_n(engine.m_pAccY.get(), n, 0.0);
    std::copy(z.begin(), z.end(), engine.m_pAccZ.get());
    engine.m_nCountX = engine.m_nCountY = engine.m_nCountZ = n;
    engine.m_dSamplePeriod = 1.0 / rate;
  }
  void Run() {
    notices.clear();
    engine.m_bSimulate = true;
    ASSERT_TRUE(engine.StartEvaluation(1, -1, -1, -1));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !engine.m_bBusy; }));
    EXPECT_FALSE(engine.m_bSimulate);
  }

  CRideEvaluator engine;
  bool confirm = true;
  std::optional<int> confirmedRate;  // the rate the user sets in the prompt; nothing: left as shown
  int prompts = 0;
  QString promptedIni;
  VTSETTINGS shown;
  std::vector<QString> notices;
};

TEST_F(RideMonReplayTest, EachConfirmedRunGoesOneTravelFurther) {
  const std::vector<double> ride = ThreeTravels();
  const auto n = static_cast<std::int64_t>(ride.size());
  struct CASE {
    int travels;
    bool wholeRecord;
  };
  // Runs 1..3 stop after travel 1..3; run 4 finds only three travel ends and reads every sample.
  const CASE cases[] = {{1, false}, {2, false}, {3, false}, {3, true}};
  std::int64_t previous = 0;
  for (std::size_t run = 0; run < std::size(cases); ++run) {
    SCOPED_TRACE(run + 1);
    Load(ride);
    Run();
    EXPECT_EQ(engine.m_nReplayCount, run + 1);
    const RIDEMONREPLAYFIGURES& f = RideMonLastReplay();
    EXPECT_EQ(f.travels, cases[run].travels);
    if (cases[run].wholeRecord) {
      EXPECT_EQ(f.samples, n);
    } else {
      EXPECT_LT(f.samples, n);
      EXPECT_GT(f.samples, previous);
    }
    previous = f.samples;
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(notices.back().contains(ReplaySummaryRow(687, QString::number(cases[run].travels))))
        << notices.back().toStdString();
  }
  // The confirmed settings were written back; the prompt started from the profile's values.
  EXPECT_EQ(QSettings().value("VT_Settings/NoOfDoors").toInt(), 0);
  EXPECT_EQ(shown.Int(VTS_NO_OF_DOORS), 0);
  EXPECT_EQ(prompts, 4);
}

// The unit evaluates each travel in m/s: the first run's travel (up, 0.8 m/s² reached with a
// jerk of 1 m/s³ and held 1 s) peaks at 2 · 0.8² / 2 / 1 + 0.8 · 1 = 1.44 m/s, the second run's
// last travel (down) at -1.44 m/s.
TEST_F(RideMonReplayTest, TheTravelsSpeedIsTheRecordingsSpeed) {
  constexpr double kPeakSpeed = 0.8 * 0.8 / 1.0 + 0.8 * 1.0;
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    Load(ThreeTravels());
    Run();
    const RIDEMONREPLAYFIGURES& f = RideMonLastReplay();
    EXPECT_NEAR(f.maxSpeed, sign * kPeakSpeed, 0.03 * kPeakSpeed);
  }
}

TEST_F(RideMonReplayTest, RecordWithoutTravelGivesAnEmptySummaryAndKeepsTheArrays) {
  std::vector<double> ride(20 * kReplayTestRate, 0.0);
  const auto loadWithVibration = [&] {
    Load(ride);
    for (std::uint32_t i = 0; i < engine.m_nCountX; ++i) engine.m_pAccX[i] = engine.m_pAccY[i] = 0.01 * (i % 7);
  };
  const auto snapshot = [&] {
    const std::uint32_t n = engine.m_nCountX;
    std::vector<double> v(engine.m_pAccX.get(), engine.m_pAccX.get() + n);
    v.insert(v.end(), engine.m_pAccY.get(), engine.m_pAccY.get() + n);
    v.insert(v.end(), engine.m_pJerk.get(), engine.m_pJerk.get() + n);
    return v;
  };
  // The arrays as the evaluation leaves them without a replay (settings cancelled) ...
  confirm = false;
  loadWithVibration();
  Run();
  const std::vector<double> withoutReplay = snapshot();
  // ... are what a replay without a travel end leaves. The summary is a table of the figures,
  // named in the UI language, each with its unit.
  SetUiText(879, QStringLiteral("Weight"));
  SetUiText(880, QStringLiteral("Rope tension"));
  SetUiText(951, QStringLiteral("Max. speed"));
  SetUiText(260, QStringLiteral("no"));
  confirm = true;
  loadWithVibration();
  Run();
  ASSERT_EQ(notices.size(), 1u);
  const QString& summary = notices[0];
  EXPECT_TRUE(summary.startsWith("<table")) << summary.toStdString();
  const QString rows[] = {
      ReplaySummaryRow(947, "20 s"),
      ReplaySummaryRow(687, "0"),
      ReplaySummaryRow(879, "-"),
      ReplaySummaryRow(948, "-"),
      ReplaySummaryRow(949, "no"),
      ReplaySummaryRow(880, "-"),
      ReplaySummaryRow(951, "-"),
      ReplaySummaryRow(952, "-"),
  };
  for (const QString& row : rows) EXPECT_TRUE(summary.contains(row)) << row.toStdString() << "\n" << summary.toStdString();
  EXPECT_TRUE(snapshot() == withoutReplay);
  EXPECT_EQ(engine.m_nReplayCount, 1u);
}

// The summary's figures, worked by hand: every number rounded as printf rounds (an exact tie
// to the even digit) with the user's decimal separator, no grouping; a figure of the travel
// that the unit marks as missing (-9999, or a weight with no known sample) shows "-".
TEST(RideMonReplaySummary, FiguresShareOneFormatAndMissingOnesShowADash) {
  for (const int id : {947, 687, 879, 948, 949, 689, 950, 880, 951, 952}) SetUiText(id, QStringLiteral("figure %1").arg(id));
  const QString point = UserDecimalSeparator();
  const auto decimal = [&](const char* text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), point); };
  RIDEMONREPLAYFIGURES f;
  f.travels = 2;
  f.weight = 1812.5;      // tie: 1812
  f.doorCycles = 3;
  f.doorTime = 2.125f;    // tie: 2.12
  f.maxSpeed = 1.625f;    // tie: 1.62
  f.v95Speed = 1.375f;    // tie: 1.38
  const QString table = RideMonReplaySummaryTable(f, 20.5, 1805, 7, 64);  // 20.5 s: 20
  const QString rows[] = {
      ReplaySummaryRow(947, "20 s"),
      ReplaySummaryRow(687, "2"),
      ReplaySummaryRow(879, "1812 kg"),
      ReplaySummaryRow(948, "1805 kg"),
      ReplaySummaryRow(689, "3"),
      ReplaySummaryRow(950, decimal("2.12 s")),
      ReplaySummaryRow(880, "7 % / 64 kg"),
      ReplaySummaryRow(951, decimal("1.62 m/s")),
      ReplaySummaryRow(952, decimal("1.38 m/s")),
  };
  for (const QString& row : rows) EXPECT_TRUE(table.contains(row)) << row.toStdString() << "\n" << table.toStdString();

  // The unit's markers: no load value in the weighing phase, no unit weight, no rope figures.
  f.weight = std::numeric_limits<double>::quiet_NaN();
  const QString marked = RideMonReplaySummaryTable(f, 20.0, -9999, -9999, -9999);
  for (const int id : {879, 948, 880}) EXPECT_TRUE(marked.contains(ReplaySummaryRow(id, "-"))) << id << marked.toStdString();
  EXPECT_FALSE(marked.contains("9999")) << marked.toStdString();
  EXPECT_FALSE(marked.contains("9,999") || marked.contains("9.999")) << marked.toStdString();
}

// The door cycle time is a figure of door cycles: travels without one show "-" beside
// "Door cycles 0", never a time of 0.
TEST(RideMonReplaySummary, DoorCycleTimeOnlyBesideDoorCycles) {
  for (const int id : {689, 950}) SetUiText(id, QStringLiteral("figure %1").arg(id));
  RIDEMONREPLAYFIGURES f;
  f.travels = 2;
  f.weight = 640.0;
  const QString doorless = RideMonReplaySummaryTable(f, 20.0, 640, 7, 64);
  EXPECT_TRUE(doorless.contains(ReplaySummaryRow(689, "0"))) << doorless.toStdString();
  EXPECT_TRUE(doorless.contains(ReplaySummaryRow(950, "-"))) << doorless.toStdString();
  f.doorCycles = 1;
  f.doorTime = 4.5f;
  EXPECT_TRUE(RideMonReplaySummaryTable(f, 20.0, 640, 7, 64).contains(ReplaySummaryRow(950, ReplayDecimals(4.5, 2) + " s")));
}

// The unit runs at the recording's own rate whatever the profile's setting (200 Hz here); a
// rate it cannot run at, or settings confirmed with another rate, are refused with both rates.
TEST_F(RideMonReplayTest, TheRunTakesTheRecordingsOwnRateOrRefusesNamingBothRates) {
  SetUiText(868, "recorded %1 Hz, at most %2 Hz");
  SetUiText(869, "recorded %1 Hz, set %2 Hz");
  struct CASE {
    const char* name;
    int recordedRate;
    std::optional<int> confirmedRate;
    int prompts;
    const char* notice;  // the refusal; empty: the run goes on to its summary
  };
  const CASE cases[] = {
      {"1000 Hz: more than the unit runs at", 1000, std::nullopt, 0, "recorded 1000 Hz, at most 327 Hz"},
      {"250 Hz: shown and run at 250 Hz", 250, std::nullopt, 1, ""},
      {"250 Hz confirmed as 200 Hz", 250, 200, 1, "recorded 250 Hz, set 200 Hz"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    QSettings().remove("VT_Settings");
    engine.m_nReplayCount = 0;
    prompts = 0;
    confirmedRate = c.confirmedRate;
    const std::vector<double> ride = ThreeTravels(c.recordedRate);
    Load(ride, c.recordedRate);
    Run();
    EXPECT_EQ(prompts, c.prompts);
    if (c.prompts > 0) {
      EXPECT_EQ(shown.Int(VTS_SAMPLERATE), c.recordedRate);
    }
    ASSERT_EQ(notices.size(), 1u);
    const bool ran = *c.notice == '\0';
    if (ran) {
      // The recording's length in seconds of its own rate, and its first travel.
      const QString length = ReplayDecimals(static_cast<double>(ride.size()) / c.recordedRate, 0) + " s";
      EXPECT_TRUE(notices[0].contains(ReplaySummaryRow(947, length))) << notices[0].toStdString();
      EXPECT_TRUE(notices[0].contains(ReplaySummaryRow(687, "1"))) << notices[0].toStdString();
      EXPECT_EQ(RideMonLastReplay().travels, 1);
      EXPECT_EQ(QSettings().value("VT_Settings/Samplerate").toInt(), c.recordedRate);
    } else {
      EXPECT_EQ(notices[0], c.notice);
      EXPECT_EQ(RideMonLastReplay().samples, 0);
      EXPECT_FALSE(QSettings().contains("VT_Settings/Samplerate"));
    }
    EXPECT_EQ(engine.m_nReplayCount, ran ? 1u : 0u);
  }
}

TEST_F(RideMonReplayTest, CancelledSettingsRunNothingAndKeepProfileAndCounter) {
  confirm = false;
  Load(ThreeTravels());
  Run();
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(engine.m_nReplayCount, 0u);
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(QSettings().contains("VT_Settings/Samplerate"));
  // The settings path of the project's device file.
  EXPECT_TRUE(promptedIni.endsWith("/Projects/projdt-1/OSTREL/qv.ini")) << promptedIni.toStdString();
}

// Settings the dialog refuses never start the unit, also when a caller lets them through.
TEST_F(RideMonReplayTest, UnusableRateOrTravelTimeRunsNothing) {
  for (auto [setting, value] : std::vector<std::pair<VTSETTING, double>>{
           {VTS_SAMPLERATE, 0}, {VTS_SAMPLERATE, 400}, {VTS_MAX_TRAVEL_TIME, 0}, {VTS_MAX_TRAVEL_TIME, -5}}) {
    SCOPED_TRACE(value);
    VTSETTINGS s = DefaultVtSettings();
    s[setting] = value;
    EXPECT_FALSE(VtSettingsProblem(s).isEmpty());
  }
  EXPECT_TRUE(VtSettingsProblem(DefaultVtSettings()).isEmpty());
}

// Expected counts by hand. Jerk at 200 Hz: M = 200 / 2.5 = 80, K = 79·81·80·80 / 12 = 3412800,
// counts = L10 · K / 10 / 200 · 16383 / 8192 / 19.613, i.e. 174.0 per unit of L10;
// acceleration L10 · 16383 / 10 / 19.613 (83.53 per unit); speed v · 200 · 16383 / 19.613.
TEST(RideMonReplayLimits, ZeroTakesTheFallbackOtherValuesAreUsed) {
  struct CASE {
    VTSETTING setting;
    float value;
    int expected;
  };
  const CASE cases[] = {
      {VTS_GRENZ_RUCK_AUF, 0.0f, 417},    // fallback L10 2.4: 417.6
      {VTS_GRENZ_RUCK_AUF, 0.35f, 608},   // 3.5 · 174.0 = 608.97
      {VTS_GRENZ_RUCK_AUF, 0.001f, 1},    // tiny but not 0: 0.01 · 174.0
      {VTS_GRENZ_RUCK_AB, 0.0f, -417},
      {VTS_GRENZ_BESCHL_AUF, 0.0f, 158},  // 1.9 · 83.53 = 158.7
      {VTS_GRENZ_BESCHL_AB, 0.0f, -158},
      {VTS_GRENZ_SCHLEICH_AUF, 0.0f, 41}, // 0.24 · 174.0 = 41.8
      {VTS_GRENZ_GESCHW, 0.0f, 8353},     // 0.05 · 200 · 16383 / 19.613 = 8353.1
      {VTS_GRENZ_GESCHW, 0.3f, 50118},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.value);
    VTSETTINGS s = DefaultVtSettings();
    s[c.setting] = c.value;
    const RIDEMONDETECTPARAMS p = RideMonDeriveDetectParams(200, RideMonReplayLimits(s), 0.5f, 3.0f, 0);
    const int got = c.setting == VTS_GRENZ_RUCK_AUF       ? p.jerkUp
                    : c.setting == VTS_GRENZ_RUCK_AB      ? p.jerkDown
                    : c.setting == VTS_GRENZ_BESCHL_AUF   ? p.accelUp
                    : c.setting == VTS_GRENZ_BESCHL_AB    ? p.accelDown
                    : c.setting == VTS_GRENZ_SCHLEICH_AUF ? p.creepUp
                                                          : p.speedLimit;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(RideMonReplaySpan, SmallerOfRecordAndTravelTimeWithinTheRing) {
  struct CASE {
    int rate;
    double recordSeconds;
    float maxTravel;
    int expected;
  };
  const CASE cases[] = {
      {300, 300.0, 300.0f, 218},  // 300 · 300 > 65535: trunc(65535 / 300)
      {200, 300.0, 200.0f, 200},  // the defaults: the travel time
      {200, 12.5, 200.0f, 12},    // a short record: its length
      {327, 300.0, 200.0f, 200},  // 327 · 200 = 65400 still fits
  };
  for (const CASE& c : cases)
    EXPECT_EQ(RideMonReplaySpan(c.rate, static_cast<std::int64_t>(c.recordSeconds * c.rate), c.maxTravel), c.expected)
        << c.rate << " " << c.recordSeconds;
}

// trunc(a · 65535 / 39.2266), held within 16 bits instead of wrapping.
TEST(RideMonReplayCounts, TruncatedAndSaturated) {
  const std::pair<double, int> cases[] = {{-1.0, -1670}, {1.0, 1670},     {19.6, 32745},
                                          {25.0, 32767}, {-25.0, -32768}, {0.0, 0}};
  for (auto [ms2, counts] : cases) EXPECT_EQ(RideMonReplayCounts(ms2), counts) << ms2;
}

// The UI texts and language of a catalogue for one test; the default locale comes back after.
class CReplayUiLanguage {
public:
  explicit CReplayUiLanguage(const char* tag) { EXPECT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(tag))); }
  ~CReplayUiLanguage() { QLocale::setDefault(m_saved); }
  CReplayUiLanguage(const CReplayUiLanguage&) = delete;
  CReplayUiLanguage& operator=(const CReplayUiLanguage&) = delete;

private:
  QLocale m_saved;
};

TEST(RideMonReplayEvents, BoxesInTheTableOrderAndLoadFiguresLast) {
  const CReplayUiLanguage english("en");
  std::vector<QString> order;
  const RIDEMONREPLAYACTIONS act{[&](const QString& t) { order.push_back(t); },
                                 [&] {
                                   order.push_back("travel end");
                                   return false;
                                 },
                                 [&] { order.push_back("load figures"); }};
  const std::uint64_t all = ~std::uint64_t{0};
  EXPECT_FALSE(RideMonReplayDispatch(all, 400, 200, act));
  ASSERT_EQ(order.size(), 13u);
  const std::vector<QString> expected = {"VT_STATUS_ESTOP_RATEDSPEED",
                                         "VT_STATUS_ESTOP_INSPECTSPEED",
                                         "VT_CMD_EVALUATELOADKPI",
                                         "VT_STATUS_RELEVEL\ndindex: 400\nzeit:2.0",
                                         "VT_STATUS_DIGINPUTHEALTHCHANGED",
                                         "VT_STATUS_ROLLBACK",
                                         "VT_STATUS_SAFETIESSTOP",
                                         order[7],  // the car movement text, checked below
                                         "VT_STATUS_INSYNC_DOORPANELS",
                                         "2.000 s UCM detected",
                                         "travel end",
                                         "Full load detected",
                                         "load figures"};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(order[7].startsWith("VT_STATUS_ANOMALOUS_CARMOVE @ floor ")) << order[7].toStdString();
  EXPECT_TRUE(order[7].endsWith(", time: 2.00"));

  // A travel end that reaches the replay counter ends the sample's checks there.
  order.clear();
  const RIDEMONREPLAYACTIONS last{act.box, [] { return true; }, act.loadKpi};
  const std::uint64_t word = RIDEMON_EV_TRAVEL_COPIED | RIDEMON_EV_FULL_LOAD | RIDEMON_EV_EVALUATE_LOAD_KPI;
  EXPECT_TRUE(RideMonReplayDispatch(word, 0, 200, last));
  EXPECT_EQ(order, std::vector<QString>{"VT_CMD_EVALUATELOADKPI"});
}

// The boxes' times are printf's figures: an exact tie goes to the even digit (0.25 s with
// one decimal is 0.2, 0.3125 s with three 0.312, 0.125 s with two 0.12).
TEST(RideMonReplayEvents, TimesRoundAsPrintfRounds) {
  const CReplayUiLanguage english("en");
  std::vector<QString> boxes;
  const RIDEMONREPLAYACTIONS act{[&](const QString& t) { boxes.push_back(t); }, [] { return false; }, [] {}};
  const auto boxOf = [&](std::uint64_t word, std::int64_t sample, int rate) {
    boxes.clear();
    RideMonReplayDispatch(word, sample, rate, act);
    return boxes.size() == 1 ? boxes[0] : QStringLiteral("%1 boxes").arg(boxes.size());
  };
  const auto high = [](std::uint32_t bits) { return std::uint64_t{bits} << 32; };
  EXPECT_EQ(boxOf(high(RIDEMON_EVH_RELEVEL), 1, 4), "VT_STATUS_RELEVEL\ndindex: 1\nzeit:0.2");
  EXPECT_EQ(boxOf(high(RIDEMON_EVH_UCM), 5, 16), "0.312 s UCM detected");
  const QString carMove = boxOf(RIDEMON_EV_ANOMALOUS_CARMOVE, 1, 8);
  EXPECT_TRUE(carMove.endsWith(", time: 0.12")) << carMove.toStdString();
}

// The anomalous car movement box in the UI language: its figures rounded as printf rounds,
// with the language's decimal sign; a floor, deviation or weight that the unit marks as
// missing (no floor found, no position sensor, no load value) is "-" alone, never -9999.
TEST(RideMonReplayEvents, CarMoveFiguresFollowTheUiLanguageAndMissingOnesShowADash) {
  struct CASE {
    const char* language;
    std::int32_t floor;
    float distance, load;
    const char* expected;
  };
  const CASE cases[] = {
      {"en", 3, 12.25f, 812.5f, "VT_STATUS_ANOMALOUS_CARMOVE @ floor 3, deviation: 12.2, weight: 812.5, time: 0.12"},
      {"de", 3, 12.25f, 812.5f, "VT_STATUS_ANOMALOUS_CARMOVE @ Etage 3, Abweichung: 12,2, Gewicht: 812,5, Zeit: 0,12"},
      {"en", -1, -9999.0f, -9999.0f, "VT_STATUS_ANOMALOUS_CARMOVE @ floor -, deviation: -, weight: -, time: 0.12"},
      {"de", 0, -3.75f, -9999.0f, "VT_STATUS_ANOMALOUS_CARMOVE @ Etage 0, Abweichung: -3,8, Gewicht: -, Zeit: 0,12"},
  };
  std::vector<QString> boxes;
  const RIDEMONREPLAYACTIONS act{[&](const QString& t) { boxes.push_back(t); }, [] { return false; }, [] {}};
  RIDEMONDETECTOR& d = RideMonRun().detector;
  for (const CASE& c : cases) {
    const CReplayUiLanguage language(c.language);
    d.anomalousFloor = c.floor;
    d.anomalousDistance = c.distance;
    d.anomalousLoad = c.load;
    boxes.clear();
    RideMonReplayDispatch(RIDEMON_EV_ANOMALOUS_CARMOVE, 1, 8, act);  // sample 1 at 8 Hz: 0.125 s
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QString::fromUtf8(c.expected)) << c.language;
  }
}

}  // namespace
