/*
 * Tests the life of a travel record in the evaluation part: initialise for a rate and duration,
 * feed a record into a free slot, evaluate it, publish the spectra to an output, release. The
 * state is global and shared by all tests here, so the fixture frees it around each one. Slots and
 * outputs each carry a busy flag that has to be cleared before reuse, and refused calls are told
 * apart by the global RideMonStatus. Replacement allocators drive the failure paths of
 * initialisation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "RideMonTravelEvalFixture.h"
#include "rideanalyser/RideMonBands.h"
#include "rideanalyser/RideMonEval.h"

namespace {

// Every test starts and ends with the evaluation part freed and the real allocator.
class RideMonEvalTest : public ::testing::Test {
protected:
  // The allocator is restored first, so a replacement left installed cannot reach this test. The
  // sample rate survives the release, so a test must not count on its initial value.
  void SetUp() override {
    RideMonSetAllocator(nullptr);
    RideMonEvalFree();
  }
  void TearDown() override {
    RideMonEvalFree();
    RideMonSetAllocator(nullptr);
  }
};

// Four source channels of n samples.
struct SOURCE {
  // All channels get the same constant unless a test overwrites them; their common length is the
  // limit for the marks.
  explicit SOURCE(int n, std::int16_t value = 100) : x(n, value), y(n, value), z(n, value), f(n, value) {}
  std::vector<std::int16_t> x, y, z, f;

  std::uint8_t Feed(std::uint16_t recordStart, std::uint16_t doorsClosed, std::uint16_t travelStart,
                    std::uint16_t travelStop, std::uint16_t doorOpening, std::uint16_t recordEnd) const {
    return RideMonFeedTravel(x, y, z, f, recordStart, doorsClosed, travelStart, travelStop, doorOpening,
                             recordEnd);
  }
  // A whole record with travel marks inside it.
  std::uint8_t FeedAll() const {
    // For 100 samples the marks are 0, 25, 26, 50, 75 and 100. Below 6 samples the integer
    // divisions no longer put the travel start before the stop, and the feed would be refused.
    const auto n = static_cast<std::uint16_t>(x.size());
    return Feed(0, n / 4, n / 4 + 1, n / 2, 3 * n / 4, n);
  }
};

// Acceleration counts of a sine of `hertz` at 200 Hz, amplitude 1 m/s².
std::vector<std::int16_t> SineCounts(int n, double hertz) {
  // The factor is the inverse of the scaling done when feeding: 1 m/s² is about 1670.7 counts, so
  // the peaks round to 1671 and fit 16 bits.
  std::vector<std::int16_t> counts(n);
  for (int i = 0; i < n; ++i)
    counts[i] = static_cast<std::int16_t>(std::lround(std::sin(2.0 * M_PI * hertz * i / 200.0) * 65535.0 / 39.2266));
  return counts;
}

}  // namespace

// ---- initialisation and release -----------------------------------------------------------

TEST_F(RideMonEvalTest, InitSetsUpTheStateForTheRate) {
  ASSERT_TRUE(RideMonEvalInit(200, 200, 20.0, 10.0, 0.0));
  const RIDEMONEVALSTATE& s = RideMonEval();
  EXPECT_TRUE(s.evalReady);
  EXPECT_EQ(RideMonStatus, RIDEMON_OK);
  // 200 samples per second for 200 seconds.
  EXPECT_EQ(s.capacity, 40000u);
  EXPECT_EQ(s.samplePeriod, 0.005);
  EXPECT_EQ(s.detectSamples, 4000);
  EXPECT_EQ(s.resultLength, 10);
  EXPECT_EQ(s.spectrumMode, RIDEMON_SPECTRUM_AMPLITUDE);
  for (const RIDEMONSLOT& slot : s.evalSlots) {
    EXPECT_EQ(slot.sampleRate, 200);
    EXPECT_EQ(slot.busy, 0);
    EXPECT_EQ(slot.time[0], 0.0);
    // Exact equality holds for index times period; a running sum of 0.005 would gather rounding
    // errors by the last sample.
    EXPECT_EQ(slot.time[39999], 39999 * 0.005);
  }
  EXPECT_EQ(s.params.deviationAxes, 2);
  EXPECT_EQ(s.params.speedTrim, 1.0);
  EXPECT_EQ(s.params.phaseMargin, 0.5);
}

TEST_F(RideMonEvalTest, DetectParamsFollowTheRate) {
  // The pair 199 and 200 pins the step of the transform length from 256 to 512, while device3
  // stays at 29 across it.
  const struct {
    std::uint16_t rate;
    int device3, fftLength;
  } cases[] = {{100, 21, 256}, {199, 29, 256}, {200, 29, 512}, {599, 64, 512}, {1000, 99, 1024}};
  for (const auto& c : cases) {
    const ridemon::TRAVELDETECTPARAMS p = ridemon::MakeRideMonDetectParams(c.rate);
    EXPECT_EQ(p.device3, c.device3) << c.rate << " Hz";
    EXPECT_EQ(p.fftLength, c.fftLength) << c.rate << " Hz";
  }
}

TEST_F(RideMonEvalTest, InitRefusesARateOrDurationOfZero) {
  // The capacity is rate times seconds, so a zero in either one would leave no room for a single
  // sample.
  EXPECT_FALSE(RideMonEvalInit(0, 200, 20.0, 10.0, 0.0));
  EXPECT_EQ(RideMonStatus, RIDEMON_BAD_ARGUMENT);
  EXPECT_FALSE(RideMonEvalInit(200, 0, 20.0, 10.0, 0.0));
  EXPECT_EQ(RideMonStatus, RIDEMON_BAD_ARGUMENT);
  EXPECT_FALSE(RideMonEval().evalReady);
}

// Bytes at 100 Hz × 10 s (capacity 1000, 10 values per vector): outputs 2 × (8 × 10 + 1000)
// doubles, band vectors 9 × 2 × 10 doubles, accumulators 2 × 4096, work, window and ones
// 3 × 2 × 8192 doubles, slot arrays 30 × 2 × 1000 doubles and 2 × 1000 int32 flags.
TEST_F(RideMonEvalTest, AllocationCountsEveryByte) {
  ASSERT_TRUE(RideMonEvalInit(100, 10, 20.0, 10.0, 0.0));
  // The terms follow the order of the list above, with 8 bytes per double and 4 per int32: the
  // first is 2 × 1080 × 8 = 17280. Adding or resizing an array means changing its term.
  EXPECT_EQ(RideMonEval().bytesAllocated, 17280 + 1440 + 65536 + 393216 + 480000 + 8000);
}

TEST_F(RideMonEvalTest, FreeResetsTheStateAndKeepsTheRate) {
  // Rate, band width and inclination differ from the values expected after the release, so each
  // reset or kept value can be seen.
  ASSERT_TRUE(RideMonEvalInit(250, 10, 20.0, 5.0, 30.0));
  RideMonEvalFree();
  const RIDEMONEVALSTATE& s = RideMonEval();
  EXPECT_FALSE(s.evalReady);
  EXPECT_EQ(s.sampleRate, 250);
  // The period goes back to 0.005 s while the rate stays at 250 Hz, whose period would be 0.004 s.
  // The two do not match after a release.
  EXPECT_EQ(s.samplePeriod, 0.005);
  EXPECT_EQ(s.bandWidth, 10.0);
  EXPECT_EQ(s.inclination, 0.0);
  EXPECT_EQ(s.capacity, 0u);
  EXPECT_EQ(s.bytesAllocated, 0);
  // The pointers must be null after a release, because TearDown releases the same state once more.
  EXPECT_EQ(s.evalSlots[0].x, nullptr);
  EXPECT_EQ(s.evalSlots[1].flags, nullptr);
  EXPECT_EQ(s.spectra[1].window, nullptr);
  EXPECT_EQ(s.outputs[0].vectors[8], nullptr);
}

// ---- allocation failures ------------------------------------------------------------------

namespace {

// The allocator functions have calloc's signature and no context argument, so their state lives
// here. A test sets it before initialising.
std::size_t g_largestRequest = 0;
int g_callsLeft = 0;

// Refuses any request above 1 GiB, remembering the largest size asked for.
void* RefuseHuge(std::size_t count, std::size_t size) {
  // The product needs a 64-bit size_t; the size is recorded before the decision, so refused
  // requests count too.
  g_largestRequest = std::max(g_largestRequest, count * size);
  return count * size > (std::size_t{1} << 30) ? nullptr : std::calloc(count, size);
}

// Fails once g_callsLeft allocations have been made.
void* FailAfterCalls(std::size_t count, std::size_t size) {
  // With 5 left, five calls succeed and the sixth returns null. The counter then goes on below
  // zero, so later calls fail as well.
  return g_callsLeft-- > 0 ? std::calloc(count, size) : nullptr;
}

}  // namespace

// 65535 Hz × 65535 s: each slot array is 2 × 4,294,836,225 doubles, 68,717,379,600 bytes,
// more than 32 bits hold. The request is made in full (and refused here), never wrapped.
TEST_F(RideMonEvalTest, HugeCapacityIsAskedForInFullAndFailsWithStatus2) {
  g_largestRequest = 0;
  RideMonSetAllocator(&RefuseHuge);
  EXPECT_FALSE(RideMonEvalInit(65535, 65535, 20.0, 10.0, 0.0));
  EXPECT_EQ(RideMonStatus, RIDEMON_NOT_READY);
  // Cut to 32 bits, this size would be 4,292,870,160 bytes, which the 1 GiB limit refuses as well.
  // The recorded size is what tells a full request from a wrapped one.
  EXPECT_EQ(g_largestRequest, std::size_t{68717379600});
  EXPECT_FALSE(RideMonEval().evalReady);
  EXPECT_EQ(RideMonEval().bytesAllocated, 0);
  EXPECT_EQ(RideMonEval().outputs[0].vectors[0], nullptr);
}

// A failure part way frees what was allocated (the leak check of the sanitizer build would
// see anything left) and a later initialisation works.
TEST_F(RideMonEvalTest, FailureHalfWayFreesEverythingAndInitWorksAgain) {
  // The values put the failure at different depths. Initialisation must need more than 40
  // allocations, or the last round would succeed and the test would fail.
  for (int calls : {0, 5, 20, 40}) {
    g_callsLeft = calls;
    RideMonSetAllocator(&FailAfterCalls);
    EXPECT_FALSE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0)) << calls;
    EXPECT_EQ(RideMonStatus, RIDEMON_NOT_READY);
    EXPECT_EQ(RideMonEval().bytesAllocated, 0);
    EXPECT_EQ(SOURCE(100).FeedAll(), RIDEMON_NO_SLOT);
  }
  RideMonSetAllocator(nullptr);
  EXPECT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
  EXPECT_EQ(SOURCE(100).FeedAll(), 0);
}

// ---- not initialised ----------------------------------------------------------------------

TEST_F(RideMonEvalTest, OperationsBeforeInitOrAfterFreeFailWithStatus2) {
  // The first round runs on the state SetUp left, the second after a full initialise and release.
  // Both must refuse the three operations alike.
  for (bool initialisedOnce : {false, true}) {
    if (initialisedOnce) {
      ASSERT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
      RideMonEvalFree();
    }
    // Set back before each call, so that the status checked next comes from that call and not from
    // an earlier one.
    RideMonStatus = RIDEMON_OK;
    EXPECT_EQ(SOURCE(100).FeedAll(), RIDEMON_NO_SLOT);
    EXPECT_EQ(RideMonStatus, RIDEMON_NOT_READY);
    RideMonStatus = RIDEMON_OK;
    EXPECT_FALSE(RideMonEvaluateSlot(0));
    EXPECT_EQ(RideMonStatus, RIDEMON_NOT_READY);
    RideMonStatus = RIDEMON_OK;
    EXPECT_FALSE(RideMonPublishResults(0));
    EXPECT_EQ(RideMonStatus, RIDEMON_NOT_READY);
  }
}

// ---- feeding ------------------------------------------------------------------------------

TEST_F(RideMonEvalTest, RecordsOfCapacitySamplesAreRefused) {
  ASSERT_TRUE(RideMonEvalInit(200, 200, 20.0, 10.0, 0.0));
  const SOURCE source(40000);
  // With a capacity of 40000 the record has to stay below it: 40000 samples are refused, 39999
  // accepted. The refused call leaves slot 0 free, so the next feed gets it.
  EXPECT_EQ(source.Feed(0, 100, 200, 39000, 39500, 40000), RIDEMON_NO_SLOT);
  EXPECT_EQ(RideMonStatus, RIDEMON_RECORD_TOO_LONG);
  EXPECT_EQ(RideMonEval().evalSlots[0].busy, 0);
  EXPECT_EQ(source.Feed(0, 100, 200, 39000, 39500, 39999), 0);
  EXPECT_EQ(RideMonEval().evalSlots[0].count, 39999);
}

TEST_F(RideMonEvalTest, BadMarksAreRefusedBeforeAnythingIsCopied) {
  // The record end is exclusive: 100 is allowed for 100 samples, 101 is not. An empty record has a
  // status of its own, apart from that of marks out of order or range.
  const struct {
    std::uint16_t recordStart, doorsClosed, travelStart, travelStop, doorOpening, recordEnd;
    int status;
  } cases[] = {
      {50, 50, 60, 70, 80, 50, RIDEMON_EMPTY_RECORD},  // recordEnd = recordStart
      {60, 60, 60, 70, 80, 50, RIDEMON_EMPTY_RECORD},  // recordEnd before recordStart
      {0, 10, 70, 70, 80, 100, RIDEMON_BAD_ARGUMENT},  // travelStart = travelStop
      {0, 10, 80, 70, 90, 100, RIDEMON_BAD_ARGUMENT},  // travelStart after travelStop
      {0, 10, 20, 70, 80, 101, RIDEMON_BAD_ARGUMENT},  // recordEnd beyond the 100 samples
      {0, 10, 20, 70, 300, 100, RIDEMON_BAD_ARGUMENT}, // doorOpening beyond them
      {0, 10, 20, 700, 80, 100, RIDEMON_BAD_ARGUMENT}, // travelStop beyond them
  };
  ASSERT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
  // The value is non-zero, so a sample copied before the refusal would show in the slot, whose
  // arrays start at zero.
  const SOURCE source(100, 1000);
  for (const auto& c : cases) {
    EXPECT_EQ(source.Feed(c.recordStart, c.doorsClosed, c.travelStart, c.travelStop, c.doorOpening, c.recordEnd),
              RIDEMON_NO_SLOT);
    EXPECT_EQ(RideMonStatus, c.status);
    for (const RIDEMONSLOT& slot : RideMonEval().evalSlots) {
      EXPECT_EQ(slot.busy, 0);
      EXPECT_EQ(slot.x[0], 0.0);
    }
  }
}

TEST_F(RideMonEvalTest, FeedingScalesCountsToMetresPerSecondSquared) {
  ASSERT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
  SOURCE source(10, 0);
  // Index 3 is the record start used below, so these samples become slot sample 0, and z[4]
  // becomes slot sample 1.
  source.x[3] = 32767;
  source.y[3] = -32768;
  source.z[4] = 1;
  source.f[3] = 1234;
  ASSERT_EQ(source.Feed(3, 4, 5, 7, 8, 10), 0);
  const RIDEMONSLOT& slot = RideMonEval().evalSlots[0];
  // Slot sample 0 is source sample recordStart.
  EXPECT_NEAR(slot.x[0], 19.613000720225834, 1e-12);
  EXPECT_NEAR(slot.y[0], -19.613599279774164, 1e-12);
  EXPECT_EQ(slot.z[1], 39.2266 / 65535.0);
  // The fourth channel has its own scale, a hundredth per count: 1234 becomes 12.34.
  EXPECT_EQ(slot.fourth[0], 12.34);
  EXPECT_EQ(slot.count, 7);
  // Samples are shifted to start at 0, but the marks keep the source numbering. Indexing the
  // slot's arrays with a mark needs the record start subtracted: the stop at 7 is slot sample 4.
  EXPECT_EQ(slot.recordStart, 3);
  EXPECT_EQ(slot.travelStop, 7);
  EXPECT_EQ(slot.recordEnd, 10);
  EXPECT_EQ(slot.busy, 1);
}

// All calls come from one thread: with both slots busy, feeding fails instead of waiting.
TEST_F(RideMonEvalTest, FeedingTakesTheFirstFreeSlotAndFailsWhenBothAreBusy) {
  ASSERT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
  const SOURCE source(100);
  EXPECT_EQ(source.FeedAll(), 0);
  EXPECT_EQ(source.FeedAll(), 1);
  EXPECT_EQ(source.FeedAll(), RIDEMON_NO_SLOT);
  EXPECT_EQ(RideMonStatus, RIDEMON_SLOT_BUSY);
  // Clearing the flag releases the slot. Slot 0 is still busy, so the next feed gets slot 1 again.
  RideMonEval().evalSlots[1].busy = 0;
  EXPECT_EQ(source.FeedAll(), 1);
}

// ---- evaluating and publishing ------------------------------------------------------------

TEST_F(RideMonEvalTest, EvaluationComputesTheDoorSegmentSpectra) {
  ASSERT_TRUE(RideMonEvalInit(200, 20, 20.0, 10.0, 0.0));
  // A generated travel (motion from 3 s to 11.2 s) with a 33 Hz vibration on Z and 12 Hz on X.
  const ridemontest::FEDRIDE ride = ridemontest::MakeFedRide(ridemontest::Travel(1.0), 200);
  const int n = static_cast<int>(ride.z.size());
  SOURCE source(n, 0);
  source.x = SineCounts(n, 12.0);  // band 1 (10..20 Hz)
  source.z = SineCounts(n, 33.0);  // band 3
  for (int i = 0; i < n; ++i) source.z[i] = static_cast<std::int16_t>(source.z[i] + ride.z[i]);
  // At 200 Hz the travel marks 600 and 2240 are the 3 s and 11.2 s of the motion. The doors close
  // at 2 s and open at 12.2 s, which leaves a vibrating segment on either side.
  ASSERT_EQ(source.Feed(0, 400, 600, 2240, 2440, static_cast<std::uint16_t>(n)), 0);
  RIDEMONSPECTRA& spectra = RideMonEval().spectra[0];
  // Stale values are planted here and in phaseCount to show that evaluation overwrites what an
  // earlier record left.
  spectra.valid[7] = 0;
  RideMonEval().travelEval[0].phaseCount = 3;
  ASSERT_TRUE(RideMonEvaluateSlot(0)) << RideMonStatus;
  EXPECT_EQ(RideMonEval().travelEval[0].phaseCount, 1);
  for (int v = 0; v < RIDEMON_VECTORS; ++v) EXPECT_EQ(spectra.valid[v], 1) << v;

  // Vector 3 is the run-out X, samples 2440..n−1 of the slot, as a direct call computes it.
  std::vector<double> band(10), accumulator(4096), work(8192), window(8192), ones(8192);
  ASSERT_EQ(RideMonWelchSpectrum(RideMonEval().evalSlots[0].x + 2440, n - 2440, 1, band.data(), 10, accumulator.data(),
                                 work.data(), window.data(), ones.data(), 0.005, 10.0),
            0);
  // Exact equality is right here: the same function gets the same samples and settings, so any
  // difference means another segment or parameter was used.
  for (int b = 0; b < 10; ++b) EXPECT_EQ(spectra.vectors[3][b], band[b]) << b;
  // Vectors 0 to 2 are X, Y and Z of one segment: X peaks in band 1 at 12 Hz, Z in band 3 at 33
  // Hz.
  EXPECT_EQ(std::max_element(spectra.vectors[0], spectra.vectors[0] + 10) - spectra.vectors[0], 1);
  EXPECT_EQ(std::max_element(spectra.vectors[2], spectra.vectors[2] + 10) - spectra.vectors[2], 3);
  EXPECT_EQ(spectra.vectors[1][1], 0.0);  // Y is silent

  ASSERT_TRUE(RideMonPublishResults(0));
  const RIDEMONOUTPUT& output = RideMonEval().outputs[0];
  EXPECT_EQ(output.busy, 1);
  for (int b = 0; b < 10; ++b) {
    EXPECT_EQ(output.vectors[3][b], band[b]);
    EXPECT_EQ(output.vectors[6][b], spectra.vectors[6][b]);
  }
}

TEST_F(RideMonEvalTest, EmptyDoorSegmentsLeaveTheirVectorsInvalid) {
  ASSERT_TRUE(RideMonEvalInit(200, 20, 20.0, 10.0, 0.0));
  const SOURCE source(1000);
  // Doors closed on the record start and door opening on the record end make both segments zero
  // samples long. Evaluation still succeeds and reports this through the valid flags.
  ASSERT_EQ(source.Feed(100, 100, 150, 700, 1000, 1000), 0);  // no lead-in, no run-out
  ASSERT_TRUE(RideMonEvaluateSlot(0));
  for (int v = 0; v < RIDEMON_VECTORS; ++v) EXPECT_EQ(RideMonEval().spectra[0].valid[v], 0) << v;
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(RideMonEval().travelEval[0].a95LeadIn[axis][0], 0.0);
    EXPECT_EQ(RideMonEval().travelEval[0].a95RunOut[axis][0], 0.0);
  }
  // The slots are 0 and 1; a larger index has to be refused before it is used.
  EXPECT_FALSE(RideMonEvaluateSlot(2));
  EXPECT_FALSE(RideMonEvaluateSlot(255));
}

TEST_F(RideMonEvalTest, PublishingFailedSpectraWritesZerosAndSucceeds) {
  ASSERT_TRUE(RideMonEvalInit(200, 10, 20.0, 10.0, 0.0));
  RIDEMONEVALSTATE& s = RideMonEval();
  // No evaluation has run, so the valid flags are still 0. The 1.5 must not reach the output, and
  // the old 7.0 must not stay there.
  for (int v = 0; v < RIDEMON_VECTORS; ++v)
    for (int b = 0; b < 10; ++b) {
      s.spectra[1].vectors[v][b] = 1.5;
      s.outputs[1].vectors[v][b] = 7.0;
    }
  ASSERT_TRUE(RideMonPublishResults(1));
  for (int v = 0; v < RIDEMON_VECTORS; ++v)
    for (int b = 0; b < 10; ++b) EXPECT_EQ(s.outputs[1].vectors[v][b], 0.0) << v << ", " << b;

  // Until the consumer releases the output, publishing into it again fails.
  s.spectra[1].valid[4] = 1;
  // The first publish marked output 1 as busy, so this one must not overwrite results the consumer
  // may still be reading.
  EXPECT_FALSE(RideMonPublishResults(1));
  EXPECT_EQ(RideMonStatus, RIDEMON_SLOT_BUSY);
  s.outputs[1].busy = 0;
  ASSERT_TRUE(RideMonPublishResults(1));
  // Validity is decided per vector: 4 is flagged and copied, while its neighbour 5 is not and
  // comes out as zeros.
  EXPECT_EQ(s.outputs[1].vectors[4][9], 1.5);
  EXPECT_EQ(s.outputs[1].vectors[5][9], 0.0);
  EXPECT_FALSE(RideMonPublishResults(2));
}
