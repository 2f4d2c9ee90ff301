// The hydraulic evaluations on pressure recordings as the pressure sensor writes them: peaks,
// the hand pump's minimum after its peak, pressure drops and the system pressure resistance
// (against tests/tools/nadr_hydraulic_reference.py).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"

namespace {

class NadrHydraulicEval : public ::testing::Test {
protected:
  // An evaluation object with the lift parameters set and `pressure` (kPa, 2000 samples/s)
  // loaded from a generated pressure file.
  bool Load(CNadrEval& eval, const std::vector<double>& pressure, bool inputs = false) {
    SIMPRESSUREFILE recording;
    recording.pressure = pressure;
    recording.withInputs = inputs;
    const QString path = m_dir.filePath(QString::asprintf("%08X.TML", m_files++));
    eval.paramsSet = true;
    return SimWritePressureFile(path, recording) && eval.LoadPressureFile(path, 19);
  }
  QTemporaryDir m_dir;
  int m_files = 0;
};

// The ramp-hold-drop profile of the reference script.
double RampHoldDrop(double t, double base) {
  if (t < 1.5) return base + (4000.0 - base) * t / 1.5;
  if (t < 4.0) return 4000.0 - 40.0 * (t - 1.5);
  if (t < 4.5) return 3900.0 - 2900.0 * (t - 4.0) / 0.5;
  return 1000.0;
}

HYDDROPRESULT& DropBlock(CNadrEval& eval, std::uint8_t code) {
  return code == 'E' ? eval.hydRuptureValve : code == 'F' ? eval.hydRestrictor : eval.hydPipeRupture;
}

HYDPEAKRESULT& PeakBlock(CNadrEval& eval, std::uint8_t code) {
  return code == 'A' ? eval.hydOverPressure : code == 'B' ? eval.hydReliefValve : eval.hydRelevelling;
}

}  // namespace

TEST_F(NadrHydraulicEval, PeaksOfAnAllNegativeRecordingAreZero) {
  for (std::uint8_t code : {'A', 'B', 'D'}) {
    SCOPED_TRACE(code);
    CNadrEval eval;
    ASSERT_TRUE(Load(eval, std::vector<double>(400, -800.0)));
    ASSERT_TRUE(eval.Evaluate(code));
    EXPECT_TRUE(PeakBlock(eval, code).valid);
    EXPECT_EQ(PeakBlock(eval, code).peak, 0.0);
  }
}

// Half a second is 1000 samples: a recording qualifies with more than that.
TEST_F(NadrHydraulicEval, PressureDropNeedsMoreThanHalfASecond) {
  struct Case {
    std::size_t samples;
    bool result;
  };
  for (const Case c : {Case{1000, false}, Case{1020, true}}) {
    for (std::uint8_t code : {'E', 'F', 'G'}) {
      SCOPED_TRACE(testing::Message() << c.samples << " " << code);
      CNadrEval eval;
      std::vector<double> pressure(c.samples, 3000.0);
      pressure[100] = 3500.0;
      ASSERT_TRUE(Load(eval, pressure));
      EXPECT_EQ(eval.Evaluate(code), c.result);
      EXPECT_EQ(DropBlock(eval, code).valid, c.result);
      EXPECT_EQ(eval.verdictA17 && eval.verdictEN81 && eval.verdictSS550, c.result);
    }
  }
}

// The drop is the range of the smoothed pressure, whichever comes first; a system above
// 10000 kPa reports its own minimum.
TEST_F(NadrHydraulicEval, PressureDropIsTheRange) {
  struct Case {
    double first, second;
  };
  for (const Case c : {Case{4000.0, 2500.0}, Case{2500.0, 4000.0}, Case{16000.0, 12000.0}}) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    CNadrEval eval;
    std::vector<double> pressure(2000, c.first);
    pressure.resize(4000, c.second);
    ASSERT_TRUE(Load(eval, pressure));
    ASSERT_TRUE(eval.Evaluate('F'));
    EXPECT_NEAR(eval.hydRestrictor.minimum, std::min(c.first, c.second), 0.5);
    EXPECT_NEAR(eval.hydRestrictor.drop, std::fabs(c.first - c.second), 1.0);
  }
}

TEST_F(NadrHydraulicEval, SystemPressureMatchesTheReference) {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/nadr/hydraulic_resistance.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray profiles = QJsonDocument::fromJson(file.readAll()).object()["profiles"].toArray();
  ASSERT_EQ(profiles.size(), 2);
  for (const QJsonValue& value : profiles) {
    const QJsonObject profile = value.toObject();
    SCOPED_TRACE(profile["base"].toDouble());
    std::vector<double> pressure(static_cast<std::size_t>(profile["samples"].toInt()));
    for (std::size_t i = 0; i < pressure.size(); ++i) pressure[i] = RampHoldDrop(i * 0.0005, profile["base"].toDouble());
    CNadrEval eval;
    ASSERT_TRUE(Load(eval, pressure));
    ASSERT_TRUE(eval.Evaluate('H'));
    EXPECT_TRUE(eval.hydSystemPressure.valid);
    EXPECT_NEAR(eval.hydSystemPressure.maximum, profile["maximum"].toDouble(), 1e-6);
    EXPECT_NEAR(eval.hydSystemPressure.minimum, profile["minimum"].toDouble(), 1e-6);
  }
}

TEST_F(NadrHydraulicEval, SystemPressureNeedsMoreThanOneSecond) {
  for (const auto& [samples, result] : {std::pair{2000, false}, std::pair{2020, true}}) {
    SCOPED_TRACE(samples);
    CNadrEval eval;
    std::vector<double> pressure(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < pressure.size(); ++i) pressure[i] = 2000.0 + 0.5 * static_cast<double>(i);
    ASSERT_TRUE(Load(eval, pressure));
    EXPECT_EQ(eval.Evaluate('H'), result);
    EXPECT_EQ(eval.hydSystemPressure.valid, result);
  }
}

// Odd sample intervals: a window of 5 samples (not divisible by 4) keeps the walk's index in
// the row (the pressure never falls off, so the walk visits every window); a window of 3
// samples has no quarter step and ends without a result.
TEST_F(NadrHydraulicEval, SystemPressureWindowsOfOddIntervals) {
  const int n = 400;
  std::vector<double> p(n), s(n), t(n);
  for (int i = 0; i < n; ++i) {
    t[static_cast<std::size_t>(i)] = i * 0.2;
    p[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)] = i < 200 ? 1000.0 + 10.0 * i : 3000.0 - 5.0 * (i - 200);
  }
  CNadrEval eval;
  HYDRESISTRESULT block;
  ASSERT_TRUE(eval.EvaluatePressureResistance(p.data(), s.data(), t.data(), n, block, 0.2));
  EXPECT_TRUE(block.valid);
  EXPECT_GT(block.maximum, 2900.0);
  EXPECT_NEAR(block.minimum, 1000.0 + 10.0 * 2, 1e-6);  // the first window's middle sample
  block.maximum = 42.0;
  EXPECT_FALSE(eval.EvaluatePressureResistance(p.data(), s.data(), t.data(), n, block, 0.3));
  EXPECT_FALSE(block.valid);
  EXPECT_EQ(block.maximum, 42.0);
}

TEST_F(NadrHydraulicEval, HandPumpMinimumAfterThePeak) {
  struct Case {
    const char* name;
    std::vector<double> smoothed;
    double peak, minimum;
  };
  std::vector<double> falling(400, 3000.0), rising(400), negative(400, -500.0);
  falling.resize(1200, 1000.0);
  falling[200] = 3100.0;  // the peak, then a dip below the plateau after it
  falling[900] = 800.0;
  for (std::size_t i = 0; i < rising.size(); ++i) rising[i] = 1000.0 + 5.0 * static_cast<double>(i);
  negative[300] = -900.0;  // no positive sample: the minimum of the whole recording
  const Case cases[] = {{"falling", falling, 3100.0, 800.0},
                        {"peak last", rising, 2995.0, 1000000.0},
                        {"negative", negative, 0.0, -900.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNadrEval eval;
    ASSERT_TRUE(Load(eval, c.smoothed));
    std::copy(c.smoothed.begin(), c.smoothed.end(), eval.Row(21));  // the smoothed row as given
    ASSERT_TRUE(eval.Evaluate('C'));
    EXPECT_TRUE(eval.hydHandPump.valid);
    EXPECT_EQ(eval.hydHandPump.peak, c.peak);
    EXPECT_EQ(eval.hydHandPump.minimumAfterPeak, c.minimum);
  }
}

// Evaluating again (a change of standard does) gives the same blocks and verdicts.
TEST_F(NadrHydraulicEval, EvaluatingAgainChangesNothing) {
  const auto values = [](const CNadrEval& e) {
    return std::vector<double>{e.hydOverPressure.peak, e.hydReliefValve.peak, e.hydHandPump.peak,
                               e.hydHandPump.minimumAfterPeak, e.hydRelevelling.peak, e.hydRuptureValve.minimum,
                               e.hydRuptureValve.drop, e.hydRestrictor.minimum, e.hydRestrictor.drop,
                               e.hydPipeRupture.minimum, e.hydPipeRupture.drop, e.hydSystemPressure.maximum,
                               e.hydSystemPressure.minimum, e.hydStaticPressure.mean, e.hydWeightByPressure.mean,
                               double(e.verdictA17), double(e.verdictEN81), double(e.verdictSS550)};
  };
  std::vector<double> pressure(6000);
  for (std::size_t i = 0; i < pressure.size(); ++i) pressure[i] = RampHoldDrop(i * 0.0005, 500.0);
  CNadrEval eval;
  ASSERT_TRUE(Load(eval, pressure));
  for (std::uint8_t code = 'A'; code <= 'J'; ++code) ASSERT_TRUE(eval.Evaluate(code)) << code;
  const std::vector<double> first = values(eval);
  EXPECT_EQ(first.back(), 1.0);
  for (std::uint8_t code = 'A'; code <= 'J'; ++code) ASSERT_TRUE(eval.Evaluate(code)) << code;
  EXPECT_EQ(values(eval), first);
}

// A recording too short for its kind's evaluation gives no result, and says so: two frames of
// the sensor (20 ms) for every kind; at the edge, exactly the time a kind needs is too short,
// one frame more is enough.
TEST_F(NadrHydraulicEval, ARecordingTooShortForItsKindGivesNoResult) {
  struct Case {
    std::uint8_t code;
    std::size_t enough;  // samples of the shortest recording evaluated, whole frames of 20
  };
  const Case cases[] = {{'A', 220}, {'B', 220}, {'C', 220}, {'D', 220}, {'E', 1020},
                        {'F', 1020}, {'G', 1020}, {'H', 2020}, {'I', 220}, {'J', 220}};
  for (const Case& c : cases) {
    for (const std::size_t samples : {std::size_t{40}, c.enough - 20, c.enough}) {
      SCOPED_TRACE(testing::Message() << c.code << " " << samples);
      const bool enough = samples == c.enough;
      CNadrEval eval;
      std::vector<double> pressure(samples, 3000.0);
      pressure[samples / 2] = 3500.0;
      ASSERT_TRUE(Load(eval, pressure));
      EXPECT_EQ(eval.HydraulicRecordingTooShort(c.code), !enough);
      EXPECT_EQ(eval.Evaluate(c.code), enough);
      EXPECT_EQ(eval.verdictEN81, enough);
    }
    EXPECT_DOUBLE_EQ(CNadrEval::HydraulicShortestSeconds(c.code), (c.enough - 20) * 0.0005);
  }
  // An empty recording is not short: it holds nothing at all.
  CNadrEval empty;
  EXPECT_FALSE(empty.HydraulicRecordingTooShort('A'));
  EXPECT_EQ(CNadrEval::HydraulicShortestSeconds(NADRTEST_TRACTION), 0.0);
}
