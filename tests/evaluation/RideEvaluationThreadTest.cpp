#include <gtest/gtest.h>

#include <QObject>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "EngineOwner.h"
#include "ResultTexts.h"
#include "SyntheticRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/FirFilter.h"

namespace {

using evaltest::COwner;
using evaltest::kEvalError;
using evaltest::kEvalProgress;

constexpr int kRate = 1000;
constexpr LPARAM kThreadTestId = 12;

// The synthetic ride loaded into an engine that reports to owner.
std::unique_ptr<CRideEvaluator> LoadedEngine(COwner* owner) {
  auto e = std::make_unique<CRideEvaluator>();
  evaltest::LoadRide(*e, evaltest::SyntheticRide(kRate), kRate);
  e->m_pOwner = owner;
  e->m_nId = static_cast<int32_t>(kThreadTestId);
  return e;
}

// Starts an evaluation and waits until its worker has ended.
void Evaluate(CRideEvaluator& e, int mode, double start = -1.0, double end = -1.0) {
  ASSERT_TRUE(e.StartEvaluation(mode, 0.0, start, end));
  evaltest::WaitUntilIdle(e);
  e.StopEvaluation();
  ASSERT_FALSE(e.m_bBusy);
}

std::vector<COwner::MSG> Progress(std::initializer_list<int> stages) {
  std::vector<COwner::MSG> out;
  for (int s : stages) out.push_back({kEvalProgress, static_cast<WPARAM>(s), kThreadTestId});
  return out;
}

class RideEvaluationThread : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    QSettings().remove("EStopAnalysis");
    QSettings().remove("Vantori");
    QSettings().remove("Report");
  }
};

TEST_F(RideEvaluationThread, Mode2ReportsItsStagesInOrderAndMatchesTheStepwiseEvaluation) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 2);
  EXPECT_EQ(owner.Received(), Progress({10, 9, 8, 1, 4, 2, 3, 4, 5, 7}));
  ASSERT_TRUE(e->m_bValid);

  // The same steps made one by one give the same travels.
  CRideEvaluator stepwise;
  evaltest::LoadRide(stepwise, evaltest::SyntheticRide(kRate), kRate);
  ASSERT_EQ(evaltest::PrepareAndDetect(stepwise), 0);
  ASSERT_EQ(e->m_nTravels, 2);
  ASSERT_EQ(stepwise.m_nTravels, 2);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(e->m_travel[t].nMoveStart, stepwise.m_travel[t].nMoveStart) << t;
    EXPECT_EQ(e->m_travel[t].nMoveEnd, stepwise.m_travel[t].nMoveEnd) << t;
    EXPECT_DOUBLE_EQ(e->m_stats.dPeakSpeed[t], stepwise.m_stats.dPeakSpeed[t]) << t;
    EXPECT_DOUBLE_EQ(e->m_stats.dA95Dec[t], stepwise.m_stats.dA95Dec[t]) << t;
  }
  EXPECT_GT(e->m_stats.dPeakSpeed[0], 1.5);
  EXPECT_LT(e->m_stats.dPeakSpeed[1], -1.5);
  // The up average behind the travels, then the down average.
  EXPECT_DOUBLE_EQ(e->m_stats.dPeakSpeed[2], e->m_stats.dPeakSpeed[0]);
  EXPECT_DOUBLE_EQ(e->m_stats.dPeakSpeed[3], -e->m_stats.dPeakSpeed[1]);
  EXPECT_EQ(e->m_stats.dPeakSpeed[4], 0.0);

  // Spectral peaks of the constant-speed phase: X vibrates at 3.1 Hz, Y at 5.3 Hz.
  for (int t = 0; t < 2; ++t) {
    const float* p = e->m_fSpectralPeaks[t];
    const TRAVELRECORD& r = e->m_travel[t];
    EXPECT_FLOAT_EQ(p[120], static_cast<float>((r.nAccEnd - r.nMoveStart) * 0.001));
    EXPECT_FLOAT_EQ(p[121], static_cast<float>((r.nMoveEnd - r.nDecStart) * 0.001));
    EXPECT_FLOAT_EQ(p[122], static_cast<float>((r.nDecStart - r.nAccEnd) * 0.001));
    EXPECT_NEAR(p[0], 3.1, 0.2) << t;       // acceleration X, largest peak
    EXPECT_NEAR(p[20 + 0], 5.3, 0.2) << t;  // acceleration Y
    EXPECT_NEAR(p[60 + 0], 3.1, 0.2) << t;  // weighted X
    EXPECT_GT(p[10], 0.0f);
    EXPECT_LE(p[5], 1.0f) << "slot 5 holds the largest peak up to 1 Hz";
  }
}

TEST_F(RideEvaluationThread, FewerThanTwoSecondsOfDataIsErrorTwentyFive) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 1, 0.0, 1.99);
  EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalError, 25, kThreadTestId}}));
  EXPECT_FALSE(e->m_bValid);
}

// A car that never moves: the travel detection finds no travel. The steps that run beside the
// detection are reported in their order, done, before the error.
TEST_F(RideEvaluationThread, ARideWithoutMovementReportsTheStepsBeforeTheDetectionError) {
  COwner owner;
  evaltest::RIDESIGNAL rest;
  const std::size_t samples = 30 * kRate;
  rest.x.assign(samples, 0.02);
  rest.y.assign(samples, -0.01);
  rest.z.assign(samples, 9.81);
  auto e = std::make_unique<CRideEvaluator>();
  evaltest::LoadRide(*e, rest, kRate);
  e->m_pOwner = &owner;
  e->m_nId = static_cast<int32_t>(kThreadTestId);
  Evaluate(*e, 2);
  std::vector<COwner::MSG> expected = Progress({10, 9, 8, 1});
  expected.push_back({kEvalError, 21, kThreadTestId});
  EXPECT_EQ(owner.Received(), expected);
  EXPECT_FALSE(e->m_bValid);
  EXPECT_EQ(e->m_nCountWeightedZ, samples) << "the weightings were made";
}

TEST_F(RideEvaluationThread, AnUpTravelAloneGetsOneAverageSlot) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 1, 0.0, 21.0);
  ASSERT_TRUE(e->m_bValid);
  ASSERT_EQ(e->m_nTravels, 1);
  EXPECT_GT(e->m_stats.dPeakSpeed[0], 0.0);
  EXPECT_DOUBLE_EQ(e->m_stats.dPeakSpeed[1], e->m_stats.dPeakSpeed[0]);
  EXPECT_EQ(e->m_stats.dPeakSpeed[2], 0.0);
}

// Largest and mean sound of first .. end−1, samples from count on taken as 0.
std::pair<double, double> SoundOf(const CRideEvaluator& e, int first, int end) {
  double largest = 0.0, sum = 0.0;
  for (int i = first; i < end; ++i) {
    const double v = i < static_cast<int>(e.m_nCountSound) ? e.m_pSound[i] : 0.0;
    largest = std::max(largest, v);
    sum += v;
  }
  return {largest, sum / (end - first)};
}

TEST_F(RideEvaluationThread, SoundLevelsPerTravelOverItsZones) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 1);
  ASSERT_TRUE(e->m_bValid);
  for (int t = 0; t < 2; ++t)
    for (double v : e->m_sound[t].dValue) EXPECT_EQ(v, 0.0) << "no sound samples, no results";

  // A level pattern, recorded for the first 30 s only.
  const int n = static_cast<int>(e->m_nAllocated);
  for (int i = 0; i < n; ++i) e->m_pSound[i] = 45.0 + (i % 1700) / 100.0;
  e->m_nCountSound = 30000;
  Evaluate(*e, 1);
  ASSERT_EQ(e->m_nTravels, 2);
  for (int t = 0; t < 2; ++t) {
    const TRAVELZONES& z = e->m_zones[t];
    const SOUNDRESULT& s = e->m_sound[t];
    const struct {
      int first, end, maxIndex, meanIndex;
    } windows[] = {{z.nLeaveZone, z.nArriveZone, SOUND_MAX_A, SOUND_MEAN_A},
                   {z.nRecordStart, z.nLeaveZone, SOUND_MAX_B, SOUND_MEAN_B},
                   {z.nArriveZone, z.nRecordEnd, SOUND_MAX_C, SOUND_MEAN_C},
                   {z.nRecordStart, z.nRecordEnd, SOUND_MAX_D, SOUND_MEAN_D}};
    for (const auto& w : windows) {
      ASSERT_LT(w.first, w.end);
      const auto [largest, mean] = SoundOf(*e, w.first, w.end);
      EXPECT_DOUBLE_EQ(s.dValue[w.maxIndex], largest) << t << " " << w.maxIndex;
      EXPECT_NEAR(s.dValue[w.meanIndex], mean, 1e-9) << t << " " << w.meanIndex;
    }
    const int at = s.nMaxIndexA;
    EXPECT_GE(at, z.nLeaveZone);
    EXPECT_DOUBLE_EQ(at < 30000 ? e->m_pSound[at] : 0.0, s.dValue[SOUND_MAX_A]);
  }
  EXPECT_GT(e->m_zones[1].nArriveZone, 30000) << "the down travel reaches past the sound";
}

TEST_F(RideEvaluationThread, StopWindowUsesTheProfileCutoffInMilliHertz) {
  QSettings().setValue("EStopAnalysis/LPFilterFreq", 25000);
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 1);
  ASSERT_TRUE(e->m_bValid);
  const int n = static_cast<int>(e->m_nCountZ);
  ASSERT_EQ(e->m_nCountFirZ, e->m_nCountZ);
  std::vector<double> at25(n), at40(n);
  ASSERT_TRUE(FilterFir(e->m_pAccZ.get(), at25.data(), n, true, 0.001, 25.0));
  ASSERT_TRUE(FilterFir(e->m_pAccZ.get(), at40.data(), n, true, 0.001, 40.0));
  EXPECT_TRUE(std::equal(at25.begin(), at25.end(), e->m_pFirZ.get()));
  EXPECT_FALSE(std::equal(at40.begin(), at40.end(), e->m_pFirZ.get()));

  // Both ends moved to minima of the low-passed Z within the move.
  for (int t = 0; t < e->m_nTravels; ++t) {
    const STOPWINDOW& w = e->m_stopWindow[t];
    const TRAVELRECORD& r = e->m_travel[t];
    ASSERT_GE(w.nStart, r.nAccEnd) << t;
    ASSERT_LE(w.nEnd, r.nMoveEnd) << t;
    ASSERT_LT(w.nStart, w.nEnd) << t;
    const double* fir = e->m_pFirZ.get();
    EXPECT_EQ(*std::min_element(fir + r.nAccEnd, fir + w.nStart + 1), fir[w.nStart]) << t;
  }
}

TEST_F(RideEvaluationThread, FirZHoldsTheStopWindowFilterOverZAndThe10HzFilterOfTheRangeBeyond) {
  // A range that reaches past the samples of Z (which only a caller of the body can give):
  // the stop windows' low-pass covers the samples of Z, the 10 Hz low-pass of the range the
  // samples after them.
  COwner owner;
  auto e = LoadedEngine(&owner);
  const int all = static_cast<int>(e->m_nAllocated);
  e->m_nCountZ = static_cast<uint32_t>(all - 2500);
  e->m_nMode = RIDEEVAL_RIDE_PEAKS;
  e->m_dStart = 0.0;
  e->m_dEnd = all * 0.001;
  ASSERT_EQ(::RideEvaluationThread(e.get()), 1);
  ASSERT_GT(e->m_nTravels, 0);
  const int countZ = static_cast<int>(e->m_nCountZ);
  ASSERT_EQ(e->m_nCountFirZ, e->m_nCountZ);
  std::vector<double> stop(countZ), at10(all);
  ASSERT_TRUE(FilterFir(e->m_pAccZ.get(), stop.data(), countZ, true, 0.001, 40.0));
  ASSERT_TRUE(FilterFir(e->m_pAccZ.get(), at10.data(), all, true, 0.001, 10.0));
  EXPECT_TRUE(std::equal(stop.begin(), stop.end(), e->m_pFirZ.get()));
  EXPECT_TRUE(std::equal(at10.begin() + countZ, at10.end(), e->m_pFirZ.get() + countZ));
}

TEST_F(RideEvaluationThread, StopRequestEndsTheWorkerWithoutAMessage) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  ASSERT_TRUE(e->StartEvaluation(2, 0.0, -1.0, -1.0));
  e->StopEvaluation();
  EXPECT_FALSE(e->m_bBusy);
  EXPECT_FALSE(e->m_bValid);
  for (const COwner::MSG& m : owner.Received()) {
    EXPECT_EQ(m.message, kEvalProgress);
    EXPECT_NE(m.wParam, 7u);
  }
  // The engine takes the next evaluation as usual.
  owner.m_received.clear();
  Evaluate(*e, 1);
  EXPECT_TRUE(e->m_bValid);
  EXPECT_EQ(owner.Received().back(), (COwner::MSG{kEvalProgress, 7, kThreadTestId}));
}

TEST_F(RideEvaluationThread, StopDuringTheSpectralPeaksEndsAsStopped) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  Evaluate(*e, 1);  // travels, no spectral peaks
  ASSERT_EQ(e->m_nTravels, 2);
  // Mode 2's last step on a worker that has been asked to stop.
  static std::atomic<int> answer;
  answer = -1;
  ASSERT_TRUE(e->StartWorker([](CRideEvaluator* engine) {
    while (!engine->IsStopRequested()) std::this_thread::yield();
    answer = SpectralPeaksPerTravel(*engine) ? 1 : 0;
    return 0;
  }));
  e->StopEvaluation();
  EXPECT_EQ(answer, 0) << "a stop is no success";
  for (int t = 0; t < 2; ++t) EXPECT_EQ(e->m_fSpectralPeaks[t][122], 0.0f) << "travel " << t << " unwritten";
}

TEST_F(RideEvaluationThread, RideAtARateThatIsNoWholeNumberFillsTheFirBlocksLikeOneAt1000Hz) {
  COwner owner;
  CRideEvaluator at1000, at667;
  evaltest::LoadRide(at1000, evaltest::SyntheticRide(kRate), kRate);
  evaltest::LoadRideSampledEvery(at667, evaltest::SyntheticRideSampledEvery(0.0015), 0.0015);
  for (CRideEvaluator* e : {&at1000, &at667}) {
    e->m_pOwner = &owner;
    e->m_nId = static_cast<int32_t>(kThreadTestId);
    Evaluate(*e, 1);
    EXPECT_EQ(owner.Received().back(), (COwner::MSG{kEvalProgress, 7, kThreadTestId})) << "no part missing";
    EXPECT_TRUE(e->m_incompleteResults.empty());
    ASSERT_EQ(e->m_nTravels, 2);
    owner.m_received.clear();
  }
  // The same blocks filled with the same values, within 5 % and a noise floor of 1 mm/s².
  for (int block = VIB_FIR10_X; block <= VIB_FIR10_Y_ZONES; ++block) {
    for (int t = 0; t < 2; ++t) {
      SCOPED_TRACE(testing::Message() << "block " << block << " travel " << t);
      const VIBRATIONRESULT& expected = at1000.m_vibration[block];
      const VIBRATIONRESULT& actual = at667.m_vibration[block];
      ASSERT_GT(expected.dMax0Pk[t], 0.002);
      EXPECT_NEAR(actual.dMax0Pk[t], expected.dMax0Pk[t], 0.05 * expected.dMax0Pk[t] + 0.001);
      EXPECT_NEAR(actual.dMaxPkPk[t], expected.dMaxPkPk[t], 0.05 * expected.dMaxPkPk[t] + 0.001);
      EXPECT_NEAR(actual.dA95PkPk[t], expected.dA95PkPk[t], 0.05 * expected.dA95PkPk[t] + 0.001);
    }
  }
  EXPECT_EQ(at667.m_nCountFirZ, at667.m_nCountZ) << "the stop-window filter ran";
}

TEST_F(RideEvaluationThread, FirFilteringThatFailsIsReportedAfterTheResults) {
  const struct {
    const char* name;
    ZeroedSamples<double> CRideEvaluator::*array;
    std::vector<int> missing;
  } cases[] = {
      {"FIR X", &CRideEvaluator::m_pFirX, {RIDEERR_FIR10}},
      {"FIR Z, also the stop-window filter's", &CRideEvaluator::m_pFirZ, {RIDEERR_FIR10, RIDEERR_STOP_WINDOW}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COwner owner;
    auto e = LoadedEngine(&owner);
    // Without its output array every FIR filtering into it fails.
    ((*e).*c.array).reset();
    Evaluate(*e, 1);
    std::vector<COwner::MSG> expected = Progress({10, 9, 8, 1, 4, 2, 3, 4, 5, 7});
    for (const int code : c.missing) expected.push_back({kEvalError, static_cast<WPARAM>(code), kThreadTestId});
    EXPECT_EQ(owner.Received(), expected);
    EXPECT_TRUE(e->m_bValid);
    EXPECT_EQ(e->m_incompleteResults, c.missing);
    ASSERT_EQ(e->m_nTravels, 2);
    // The blocks are named as not computed and show no values, not zeros.
    for (int block = VIB_FIR10_X; block <= VIB_FIR10_Y_ZONES; ++block)
      EXPECT_FALSE(e->IsVibrationBlockComputed(block)) << block;
    EXPECT_TRUE(e->IsVibrationBlockComputed(VIB_RAW_Z));
    LoadResultTexts();
    EXPECT_EQ(e->FormatTravelResult(0, RIDEQ_LP10_Z, false), QString());
    const QString withStop = e->FormatTravelResult(0, RIDEQ_LP10_Z, true);
    EXPECT_FALSE(withStop.contains("Pk/Pk")) << withStop.toStdString();
    EXPECT_TRUE(withStop.contains("A95")) << "the stop values stay";
    EXPECT_TRUE(e->FormatTravelResult(0, RIDEQ_ACC_Z, false).contains("Max Pk/Pk"));
    // The next evaluation starts without the report.
    ((*e).*c.array) = TakeZeroedSamples<double>(e->m_nAllocated);
    Evaluate(*e, 1);
    EXPECT_TRUE(e->m_incompleteResults.empty());
    EXPECT_TRUE(e->IsVibrationBlockComputed(VIB_FIR10_Z));
  }
}

// Device algorithms that run the travel detection (which writes its 10 Hz FIR Z into the FIR
// Z array) after keeping the FIR Z they were handed.
std::vector<double> g_firZHandedToTheDevice;
int DeviceAlgorithmsKeepingFirZ(CRideEvaluator& engine, const TRAVELINPUT& input, const TRAVELDETECTPARAMS& params) {
  g_firZHandedToTheDevice.assign(input.pFirZ, input.pFirZ + input.n);
  return engine.DetectTravels(input, params);
}

TEST_F(RideEvaluationThread, TheDeviceAlgorithmsGetTheFirZUntouchedAndTheStopWindowsTheirOwnLowPass) {
  COwner owner;
  auto e = LoadedEngine(&owner);
  const int n = static_cast<int>(e->m_nCountZ);
  std::fill_n(e->m_pFirZ.get(), e->m_nAllocated, 123.0);
  SetDeviceAlgorithmSimulation(&DeviceAlgorithmsKeepingFirZ);
  e->m_bSimulate = true;
  Evaluate(*e, 1);
  SetDeviceAlgorithmSimulation(nullptr);
  ASSERT_TRUE(e->m_bValid);
  ASSERT_GT(e->m_nTravels, 0);
  // No step of the evaluation wrote the array before the device's algorithms had it.
  ASSERT_FALSE(g_firZHandedToTheDevice.empty());
  EXPECT_TRUE(std::all_of(g_firZHandedToTheDevice.begin(), g_firZHandedToTheDevice.end(),
                          [](double v) { return v == 123.0; }));
  // Their detection's 10 Hz values are replaced by the stop windows' low-pass afterwards.
  std::vector<double> stop(n);
  ASSERT_TRUE(FilterFir(e->m_pAccZ.get(), stop.data(), n, true, 0.001, 40.0));
  EXPECT_TRUE(std::equal(stop.begin(), stop.end(), e->m_pFirZ.get()));
}

// A view that owns its engine and stops it when it closes.
class CRideView : public COwner {
 public:
  ~CRideView() override { m_engine->StopEvaluation(); }
  std::unique_ptr<CRideEvaluator> m_engine;
};

TEST_F(RideEvaluationThread, ClosingTheOwnerDuringAnEvaluationEndsTheWorker) {
  for (int delayMs : {0, 5, 40}) {
    auto view = std::make_unique<CRideView>();
    view->m_engine = LoadedEngine(view.get());
    ASSERT_TRUE(view->m_engine->StartEvaluation(2, 0.0, -1.0, -1.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    view.reset();
  }
}

}  // namespace
