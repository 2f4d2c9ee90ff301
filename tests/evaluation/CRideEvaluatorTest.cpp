/*
 * Checks the evaluation engine as an object: its allocation, the bounds on reading values, the
 * acceptance of a time range, and the worker thread with its messages. The tests set counts and
 * period by hand, as a loader would, and then call the engine. COwner stands for the receiving
 * window and records each message as kind, code and engine id. StartEvaluation first checks its
 * arguments and then starts a worker, so tests that start one call StopEvaluation or wait for idle
 * before they read the results.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "evaluation/CRideEvaluator.h"
#include "EngineOwner.h"
#include "platform/MessageMap.h"
#include "support/WaitUntil.h"
#include "support/FiguresForUser.h"

namespace {

using evaltest::COwner;
using evaltest::kEvalError;
using evaltest::kEvalProgress;
using evaltest::WaitUntilIdle;

// An engine with n samples of X, Y and Z at 1000 Hz, owned by owner with id 7.
std::unique_ptr<CRideEvaluator> MakeEngine(COwner* owner, uint32_t n = 5000) {
  // The arrays stay at zero, because these tests need counts and a period but no signal. The id 7
  // comes back as the last member of each expected message.
  auto engine = std::make_unique<CRideEvaluator>();
  EXPECT_TRUE(engine->Allocate(n));
  engine->m_nCountX = engine->m_nCountY = engine->m_nCountZ = n;
  engine->m_dSamplePeriod = 0.001;
  engine->m_pOwner = owner;
  engine->m_nId = 7;
  return engine;
}

// Whether the owner has received WM_EVAL_ERROR 3 (a refused range).
bool HasRangeError(COwner& owner) {
  // A started worker may post messages of its own, so the tests look for this one error instead of
  // expecting an empty list.
  for (const COwner::MSG& m : owner.Received())
    if (m.message == kEvalError && m.wParam == 3) return true;
  return false;
}

TEST(RideEvaluatorObject, StartsEmptyWithItsDocumentedDefaults) {
  // The start values are zero, null or false, except for the speed scale of 1.0, m_bRawHorizontal,
  // and the -1 in m_nId and m_nSimOption.
  CRideEvaluator e;
  EXPECT_EQ(e.m_nAllocated, 0u);
  EXPECT_EQ(e.m_pAccX, nullptr);
  EXPECT_EQ(e.m_pAccZFast, nullptr);
  EXPECT_EQ(e.m_pLoadRaw, nullptr);
  EXPECT_EQ(e.m_nCountZ, 0u);
  EXPECT_EQ(e.m_nMode, 0);
  EXPECT_EQ(e.m_dSamplePeriod, 0.0);
  EXPECT_EQ(e.m_dSamplePeriod2, 0.0);
  EXPECT_EQ(e.m_dInclination, 0.0);
  EXPECT_EQ(e.m_dSpeedScale, 1.0);
  EXPECT_EQ(e.m_nLoadChannels, 0);
  EXPECT_TRUE(e.m_bRawHorizontal);
  EXPECT_FALSE(e.m_bValid);
  EXPECT_FALSE(e.m_bBusy);
  EXPECT_FALSE(e.m_bPeaksBusy);
  EXPECT_FALSE(e.m_bSimulate);
  EXPECT_EQ(e.m_nId, -1);
  EXPECT_EQ(e.m_nSimOption, -1);
  EXPECT_EQ(e.m_nSimEventCount, 0);
  EXPECT_EQ(e.m_pOwner, nullptr);
}

TEST(RideEvaluatorObject, AllocateZeroesEveryArrayAndZeroSamplesKeepsTheOldOnes) {
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(100));
  EXPECT_EQ(e.m_nAllocated, 100u);
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(e.m_pAccZ[i], 0.0);
    EXPECT_EQ(e.m_pAux32[i], 0.0);
    EXPECT_EQ(e.m_pJerkFlags[i], 0);
    EXPECT_EQ(e.m_pAux28[i], 0);
  }
  e.m_pAccZ[99] = 9.81;
  // This and the next write go to the last element: 100 x 6 - 1 = 599 and 100 x 48 - 1 = 4799.
  e.m_pAccZFast[599] = 1.0;   // six values per sample
  e.m_pLoadRaw[4799] = -3;    // 48 values per sample
  e.m_nCountZ = 100;

  // A request for 0 samples is refused before anything is released, so a loaded record survives
  // it.
  EXPECT_FALSE(e.Allocate(0));
  EXPECT_EQ(e.m_nAllocated, 100u);
  EXPECT_EQ(e.m_pAccZ[99], 9.81);
  EXPECT_EQ(e.m_nCountZ, 100u);

  // A new allocation starts from zeros and leaves the counts to the loader.
  ASSERT_TRUE(e.Allocate(50));
  EXPECT_EQ(e.m_nAllocated, 50u);
  // The count has to fall with the arrays: the old 100 would reach past the 50 samples now held.
  EXPECT_EQ(e.m_nCountZ, 0u);
  EXPECT_EQ(e.m_pAccZ[49], 0.0);

  e.Free();
  EXPECT_EQ(e.m_nAllocated, 0u);
  EXPECT_EQ(e.m_pAccZ, nullptr);
  EXPECT_EQ(e.m_pLoadRaw, nullptr);
}

// Resident memory of this process in bytes (the system's own count).
std::uint64_t ResidentBytes() {
  // The second number in statm is the resident size in pages, hence the multiplication by the page
  // size. Any failure returns 0, which the caller has to rule out.
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
  std::fclose(statm);
  return read ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Opening a long recording allocates hundreds of megabytes of which the loader writes a few
// arrays: the others cost nothing until written, and every value reads 0 all the same.
TEST(RideEvaluatorObject, ALongAllocationTouchesNoMemoryUntilWrittenAndReadsZero) {
  constexpr uint32_t n = 1u << 20;  // every double array 8 MiB; 264 MiB would be zeroed
  CRideEvaluator e;
  const std::uint64_t before = ResidentBytes();
  // If the system file could not be read, both measurements would be 0 and the comparison below
  // would pass without having tested anything.
  ASSERT_GT(before, 0u);
  ASSERT_TRUE(e.Allocate(n));
  const std::uint64_t after = ResidentBytes();
  // The 16 MiB leave room for what the process touches by itself. Zeroing just three of the 8 MiB
  // arrays would already exceed them.
  EXPECT_LT(after, before + (std::uint64_t{16} << 20)) << "resident before " << before << ", after " << after;

  // First, second, middle and last sample. 6 * i + 5 and 48 * i + 47 take the last value within a
  // sample, so i = n - 1 reaches the very end of both larger arrays.
  for (uint32_t i : {0u, 1u, n / 2, n - 1}) {
    EXPECT_EQ(e.m_pAccX[i], 0.0);
    EXPECT_EQ(e.m_pWeightedZ[i], 0.0);
    EXPECT_EQ(e.m_pSpeed[i], 0.0);
    EXPECT_EQ(e.m_pAux32[i], 0.0);
    EXPECT_EQ(e.m_pJerkFlags[i], 0);
    EXPECT_EQ(e.m_pAux28[i], 0);
    EXPECT_EQ(e.m_pAccZFast[6 * i + 5], 0.0);
    EXPECT_EQ(e.m_pLoadRaw[48 * i + 47], 0);
  }
  // A written array keeps what was written; a new allocation reads 0 again.
  std::fill_n(e.m_pAccZ.get(), n, 9.81);
  EXPECT_EQ(e.m_pAccZ[n - 1], 9.81);
  // The same size is requested again right after the Z array was filled, so memory handed back
  // with its old contents would show up here as 9.81.
  ASSERT_TRUE(e.Allocate(n));
  EXPECT_EQ(e.m_pAccZ[n - 1], 0.0);
  EXPECT_EQ(e.m_pAccZ[0], 0.0);
}

TEST(RideEvaluatorObject, GetValueReadsEachQuantityWithinItsCount) {
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(10));
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = 10;
  // 10 samples x 6 and 10 x 48, which makes 59 and 479 the last valid indices and 60 and 480 the
  // first ones outside.
  e.m_nCountZFast = 60;
  e.m_nCountLoadRaw = 480;
  e.m_nCountAux28 = 10;
  e.m_pAccX[2] = 3.0;
  e.m_pAccY[2] = 4.0;
  e.m_pAccZ[2] = 12.0;
  e.m_pLowPass10Z[2] = 1.5;
  e.m_pAccZFast[59] = 0.25;
  e.m_pLoadRaw[479] = -1234;
  e.m_pAux28[3] = -1;  // read as unsigned
  e.m_pDisplacementY[2] = 0.7;

  // The sums follow from X = 3, Y = 4, Z = 12: quantity 14 is sqrt(9 + 16) = 5, 15 is sqrt(9 +
  // 144), 16 is sqrt(16 + 144) and 17 is sqrt(9 + 16 + 144) = 13. The stored -1 reads as 2^32 - 1
  // = 4294967295.
  const struct {
    int quantity;
    uint32_t index;
    double value;
  } cases[] = {
      {1, 2, 3.0},  {2, 2, 4.0},   {3, 2, 12.0},  {14, 2, 5.0},          {15, 2, std::sqrt(153.0)},
      {16, 2, std::sqrt(160.0)},   {17, 2, 13.0}, {20, 2, 1.5},          {9, 2, 1.5},
      {24, 59, 0.25}, {31, 479, -1234.0},         {28, 3, 4294967295.0}, {26, 2, 0.7},
      {30, 2, 0.7},
      // Outside the quantity's count, or no such quantity.
      {3, 10, 0.0}, {24, 60, 0.0}, {31, 480, 0.0}, {0, 2, 0.0}, {33, 2, 0.0}, {-1, 2, 0.0},
      {4, 2, 0.0},  // weighted count still 0
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(e.GetValue(c.quantity, c.index), c.value)
        << "quantity " << c.quantity << " index " << c.index;
}

TEST(RideEvaluatorObject, VerticalIsDividedByTheCosineOfAPositiveInclination) {
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(4));
  e.m_nCountZ = 4;
  e.m_pLowPass10Z[1] = 2.0;
  // Zero or a negative inclination means no correction, so the value comes back unchanged.
  for (double inclination : {0.0, -1.0}) {
    e.m_dInclination = inclination;
    EXPECT_EQ(e.GetValue(9, 1), 2.0) << inclination;
  }
  // The angle is in degrees: cos 30 = 0.866 gives 2 / 0.866 = 2.309, and cos 60 = 0.5 gives 4.
  e.m_dInclination = 30.0;
  EXPECT_NEAR(e.GetValue(9, 1), 2.0 / (std::sqrt(3.0) / 2.0), 1e-15);
  e.m_dInclination = 60.0;
  EXPECT_NEAR(e.GetValue(9, 1), 4.0, 1e-12);
}

TEST(RideEvaluatorObject, CountsNeverReachBeyondTheArrays) {
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(8));
  e.m_nCountX = 5;
  e.m_nCountY = 8;
  e.m_nCountZ = 1000;  // a loader's count beyond the allocation
  e.m_nCountZFast = 1000;
  // A count is cut to what was allocated: 8 samples, or 8 x 6 = 48 for the fast values.
  EXPECT_EQ(e.GetCount(3), 8u);
  EXPECT_EQ(e.GetCount(24), 48u);
  // Quantity 14 combines X and Y, so it ends with the shorter one, min(5, 8) = 5. Quantity 16
  // leaves X out and keeps 8.
  EXPECT_EQ(e.GetCount(14), 5u);
  EXPECT_EQ(e.GetCount(17), 5u);  // every involved axis bounds the vector sum
  EXPECT_EQ(e.GetCount(16), 8u);
  EXPECT_EQ(e.GetCount(0), 0u);
  EXPECT_EQ(e.GetCount(33), 0u);
  // Index 8 lies below the loader's count of 1000 but past the 8 allocated samples, so it has to
  // read 0 and not foreign memory.
  EXPECT_EQ(e.GetValue(3, 8), 0.0);
}

TEST(RideEvaluatorObject, SamplePeriodOfEachQuantity) {
  CRideEvaluator e;
  e.m_dSamplePeriod = 0.003;
  // Quantity 24 has six values per sample: 0.003 / 6 = 0.0005. Quantity 27 takes the second period
  // when there is one and falls back to the first when it is 0, while 28 ignores the second. 29,
  // 30 and unknown numbers give 1.0.
  const struct {
    int quantity;
    double period2, expected;
  } cases[] = {
      {1, 0.0, 0.003},  {24, 0.0, 0.0005}, {27, 0.0, 0.003}, {27, 0.02, 0.02},
      {31, 0.02, 0.02}, {28, 0.02, 0.003}, {29, 0.02, 1.0},  {30, 0.0, 1.0},
      {32, 0.0, 0.003}, {0, 0.0, 1.0},     {33, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    e.m_dSamplePeriod2 = c.period2;
    EXPECT_DOUBLE_EQ(e.GetSamplePeriod(c.quantity), c.expected) << c.quantity;
  }
}

TEST(RideEvaluatorStart, BadRangePostsErrorThreeAndChangesNothing) {
  COwner owner;
  auto e = MakeEngine(&owner);  // 5000 samples = 5.0 s
  // Recognisable old values: a refused start must leave them as they are.
  e->m_dStart = 0.25;
  e->m_dEnd = 0.5;
  // The record ends at 5000 x 0.001 = 5.0 s, so 5.001 is one sample too far. In the last case a
  // start of -1 is an error, because -1 means the whole record just when both limits have it.
  const struct {
    double start, end;
  } cases[] = {{-0.5, 1.0}, {0.0, 5.001}, {0.0, 6.0}, {3.0, 2.0}, {std::nan(""), 1.0},
               {0.0, std::nan("")}, {-1.0, 2.0}};
  for (const auto& c : cases) {
    // Cleared for each case, so that the comparison proves exactly one message per refusal.
    owner.m_received.clear();
    EXPECT_FALSE(e->StartEvaluation(1, 0.0, c.start, c.end));
    EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalError, 3, 7}}))
        << c.start << " .. " << c.end;
    EXPECT_FALSE(e->m_bBusy);
    EXPECT_EQ(e->m_dStart, 0.25);
    EXPECT_EQ(e->m_dEnd, 0.5);
    EXPECT_EQ(e->m_nMode, 0);
  }
  // No Z samples at all.
  e->m_nCountZ = 0;
  owner.m_received.clear();
  // Both limits equal the end of an empty record, and the range is refused all the same.
  EXPECT_FALSE(e->StartEvaluation(1, 0.0, 0.0, 0.0));
  EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalError, 3, 7}}));
}

TEST(RideEvaluatorStart, AcceptedRangeIsStored) {
  COwner owner;
  auto e = MakeEngine(&owner);
  // Set beforehand, so that the false below shows a new start discarding the old results.
  e->m_bValid = true;
  e->StartEvaluation(2, 12.5, 1.0, 5.0);
  e->StopEvaluation();
  EXPECT_FALSE(HasRangeError(owner));
  EXPECT_EQ(e->m_dStart, 1.0);
  EXPECT_EQ(e->m_dEnd, 5.0);
  EXPECT_EQ(e->m_nMode, 2);
  EXPECT_EQ(e->m_dInclination, 12.5);
  EXPECT_FALSE(e->m_bValid);
  uint32_t first = 0, count = 0;
  ASSERT_TRUE(e->GetRangeIndices(first, count));
  // 1.0 s / 0.001 s gives index 1000, and the 4.0 s up to the end give 4000 samples.
  EXPECT_EQ(first, 1000u);
  EXPECT_EQ(count, 4000u);
}

TEST(RideEvaluatorStart, WholeRecordFallsBackToTheHighRateSamples) {
  COwner owner;
  auto e = MakeEngine(&owner, 1000);
  // Each start runs a worker over the record; it is stopped before the next start.
  e->StartEvaluation(1, 0.0, -1.0, -1.0);
  e->StopEvaluation();
  EXPECT_DOUBLE_EQ(e->m_dEnd, 1.0);

  e->m_nCountZ = 0;
  e->m_nCountZFast = 600;
  e->StartEvaluation(1, 0.0, -1.0, -1.0);
  e->StopEvaluation();
  EXPECT_FALSE(HasRangeError(owner));
  EXPECT_EQ(e->m_dStart, 0.0);
  EXPECT_DOUBLE_EQ(e->m_dEnd, 600 * 0.001);

  // Never beyond the samples the arrays hold.
  e->m_nCountZFast = 6000;
  // The count of 6000 exceeds the 1000 samples allocated and is cut to them, which gives an end of
  // 1.0 s.
  e->StartEvaluation(1, 0.0, -1.0, -1.0);
  e->StopEvaluation();
  EXPECT_DOUBLE_EQ(e->m_dEnd, 1000 * 0.001);

  e->m_nCountZFast = 0;
  e->StartEvaluation(1, 0.0, -1.0, -1.0);
  e->StopEvaluation();
  EXPECT_EQ(e->m_dEnd, 0.0);
}

TEST(RideEvaluatorStart, IsoModeWithoutInclinationIsAnError) {
  COwner owner;
  auto e = MakeEngine(&owner);
  for (int mode : {3, 4}) {
    owner.m_received.clear();
    // The range is valid here, so the error comes from the inclination of -1 in modes 3 and 4. It
    // has its own code, 24, and no worker is left marked as busy.
    EXPECT_FALSE(e->StartEvaluation(mode, -1.0, -1.0, -1.0));
    EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalError, 24, 7}})) << mode;
    EXPECT_FALSE(e->m_bBusy);
  }
}

TEST(RideEvaluatorStart, SamplePeriodMustBeUsable) {
  COwner owner;
  // The period has to be finite and above zero, since times are turned into indices by dividing by
  // it. NaN needs its own case because it fails every comparison.
  for (double dt : {0.0, -0.001, std::nan(""), double(INFINITY)}) {
    auto e = MakeEngine(&owner);
    e->m_dSamplePeriod = dt;
    owner.m_received.clear();
    EXPECT_FALSE(e->StartEvaluation(1, 0.0, -1.0, -1.0));
    EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalError, 3, 7}})) << dt;
  }
}

// A worker body that reports two stages and finishes with valid results.
int ReportingBody(CRideEvaluator* e) {
  e->PostProgress(10);
  e->PostProgress(9);
  // Set before the last message, so an owner that reacts to stage 7 already finds the results
  // marked valid.
  e->m_bValid = true;
  e->PostProgress(7);
  return 1;
}

TEST(RideEvaluatorWorker, BodyRunsOnItsOwnThreadAndReportsInOrder) {
  COwner owner;
  auto e = MakeEngine(&owner);
  ASSERT_TRUE(e->StartWorker(&ReportingBody));
  WaitUntilIdle(*e);
  e->StopEvaluation();
  EXPECT_FALSE(e->m_bBusy);
  EXPECT_TRUE(e->m_bValid);
  EXPECT_EQ(owner.Received(), (std::vector<COwner::MSG>{{kEvalProgress, 10, 7},
                                                         {kEvalProgress, 9, 7},
                                                         {kEvalProgress, 7, 7}}));
  // Without a body there is nothing to run, so the start is refused even though the engine is
  // idle.
  EXPECT_FALSE(e->StartWorker(nullptr));
}

// Written by the worker and read by the test thread, hence atomic. A test has to reset it before
// its start, or it would see the previous worker's true.
std::atomic<bool> g_bodyStarted{false};
// Ends just when a stop is requested, which keeps the engine busy for as long as a test needs.
int WaitForStopBody(CRideEvaluator* e) {
  g_bodyStarted = true;
  while (!e->IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

TEST(RideEvaluatorWorker, OneWorkerAtATimeAndStopEndsIt) {
  COwner owner;
  auto e = MakeEngine(&owner);
  g_bodyStarted = false;
  ASSERT_TRUE(e->StartWorker(&WaitForStopBody));
  EXPECT_TRUE(e->m_bBusy) << "busy from the moment the worker is started";
  EXPECT_FALSE(e->StartWorker(&ReportingBody));
  EXPECT_FALSE(e->StartEvaluation(1, 0.0, -1.0, -1.0));
  // A start refused because the engine is busy posts nothing, unlike a bad range, which posts
  // error 3.
  EXPECT_TRUE(owner.Received().empty());
  // Waits until the body really runs, so that the stop meets a working thread and not one about to
  // start.
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([] { return g_bodyStarted.load(); }));
  e->StopEvaluation();
  EXPECT_FALSE(e->m_bBusy);
  // The next worker starts normally.
  ASSERT_TRUE(e->StartWorker(&ReportingBody));
  // ReportingBody never asks for a stop request, so it runs to its end and all three messages
  // still arrive.
  e->StopEvaluation();
  WaitUntilIdle(*e);
  EXPECT_EQ(owner.Received().size(), 3u);
}

TEST(RideEvaluatorWorker, EngineGoingAwayStopsItsWorker) {
  COwner owner;
  g_bodyStarted = false;
  {
    auto e = MakeEngine(&owner);
    ASSERT_TRUE(e->StartWorker(&WaitForStopBody));
    // The body loops on the engine's own stop flag. Leaving the scope therefore works only if the
    // destructor requests the stop and waits for the thread before the engine's members go.
    ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([] { return g_bodyStarted.load(); }));
  }
  SUCCEED();
}

TEST(RideEvaluatorWorker, NothingIsPostedWithoutAnOwner) {
  auto owner = std::make_unique<COwner>();
  auto e = MakeEngine(owner.get());
  // The engine is not told about this, so its post methods have to notice by themselves that the
  // owner no longer exists.
  owner.reset();  // the owner window is gone
  e->PostError(3);
  e->PostProgress(7);
  e->m_pOwner = nullptr;
  // The start of -5 leads into the error path while the owner is null: the call must still return
  // false without posting.
  EXPECT_FALSE(e->StartEvaluation(1, 0.0, -5.0, 1.0));
  SUCCEED();
}

TEST(RideEvaluatorObject, ResetTravelResultClearsOneSlot) {
  CRideEvaluator e;
  e.m_sound[4].dValue[SOUND_MAX_A] = 80.0;
  e.m_sound[5].dValue[SOUND_MAX_A] = 81.0;
  e.m_fSpectralPeaks[4][122] = 3.0f;
  e.m_stats.isoSegment[4].dMean = 0.2;
  e.m_stopWindow[4].nEnd = 99;
  e.ResetTravelResult(4);
  // Indices outside the slots have to be ignored. They must neither write past the arrays nor
  // disturb slot 5, which is checked at the end.
  e.ResetTravelResult(-1);
  e.ResetTravelResult(100);
  EXPECT_EQ(e.m_sound[4].dValue[SOUND_MAX_A], 0.0);
  EXPECT_EQ(e.m_fSpectralPeaks[4][122], 0.0f);
  EXPECT_EQ(e.m_stats.isoSegment[4].dMean, 0.0);
  EXPECT_EQ(e.m_stopWindow[4].nEnd, 0);
  EXPECT_EQ(e.m_sound[5].dValue[SOUND_MAX_A], 81.0);
}

// The figures of the chart's result label: printf's rounding (a tie to the even digit), the
// user's decimal separator, "-" for zero.
TEST(RideEvaluatorObject, FormatResultValueShowsADashForZero) {
  // 0.125 is exact in binary, so it is a true tie and goes to 0.12. The dash stands for exact
  // zero, also a negative one: 1e-9 still prints as 0.00. A negative number of decimals counts as
  // 0.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{0.0, 2, "-"}, {-0.0, 3, "-"}, {1.23456, 2, "1.23"}, {-0.5, 3, "-0.500"},
               {2.25, 0, "2"}, {0.125, 2, "0.12"}, {1e-9, 2, "0.00"}, {12.0, -4, "12"}};
  for (const auto& c : cases)
    EXPECT_EQ(CRideEvaluator::FormatResultValue(c.value, c.decimals), testsupport::FiguresForUser(c.text)) << c.value;
}

}  // namespace
