// A temperature calibration run against the ride analyser's simulator on a pseudo-terminal:
// the temperature ramps, the axes drift, and the stream goes wrong in the ways a device's can.
#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <condition_variable>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "rideanalyser/FenwynCalibRun.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/WaitUntil.h"

namespace {
constexpr int kCalibRunPort = 11;
// Frames the device sends at a time, every CSimFenwyn::kCalibFrameMs.
constexpr int kCalibBatchFrames = 625;
using FORM = SIMCALIBRUN::FORM;

// A device warming from 20 °C to `top` with X, Y and Z drifting 3.5, -1.25 and 0.8 digits
// per °C. The run completes once 2000 frames came at 25 °C: before the ramp goes on, or at
// a top of 25 °C held for ever.
SIMCALIBRUN DriftingRun(int framesPerDegree, double noise = 0.0, int16_t top = 25) {
  return SIMCALIBRUN::Warming(20, top, framesPerDegree, {3.5, -1.25, 0.8}, noise);
}

struct CALIBREPORT {
  int code;
  CALIBSHOWN shown;
};

class FenwynCalibRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kCalibRunPort);
    ASSERT_TRUE(m_device.Open(kCalibRunPort));
    ASSERT_TRUE(m_device.Configure(115200, 0, 0, 0, 0, false));
  }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  // Runs a calibration on a worker, as the dialog does; `stopAfterRefreshes` > 0 sends the
  // stop command from this thread, like the Stop button, after that many refreshes.
  std::vector<CALIBREPORT> Run(SIMCALIBRUN run, int stopAfterRefreshes = 0) {
    // Program time runs at its real speed, so every wait of the run keeps its real length and
    // a loaded machine cannot end the wait for the first frame before the device sent it;
    // large batches bring the frames fast all the same.
    run.framesPerTick = kCalibBatchFrames;
    m_sim.SetCalibRun(run);
    m_running.store(true);
    std::mutex lock;
    std::vector<CALIBREPORT> reports;
    std::atomic<int> refreshes{0};
    std::atomic<bool> done{false};
    m_nStart = CClock::Get().TickMs();
    std::jthread worker([&](std::stop_token stop) {
      RunFenwynCalibration(m_link, stop, [&](int code, const CALIBSHOWN& shown) {
        std::lock_guard guard(lock);
        if (code != CALIB_REFRESH) m_nEnd = CClock::Get().TickMs();
        reports.push_back({code, shown});
        if (code == CALIB_REFRESH) ++refreshes;
      });
      {
        std::lock_guard guard(m_doneLock);
        done.store(true);
      }
      m_doneChanged.notify_all();
    });
    if (stopAfterRefreshes > 0) {
      EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return refreshes.load() >= stopAfterRefreshes || done.load(); }));
      m_running.store(false);
      m_bStopSent = SendFenwynCalibStop(m_link);
    } else {
      // A run that never completes is ended after a time only a hang reaches, so that the
      // test fails instead of waiting for ever.
      std::unique_lock guard(m_doneLock);
      if (!m_doneChanged.wait_for(guard, std::chrono::milliseconds(testsupport::kHangTimeoutMs), [&] { return done.load(); })) m_running.store(false);
    }
    worker.join();
    return reports;
  }
  static int LastCode(const std::vector<CALIBREPORT>& reports) { return reports.empty() ? 0 : reports.back().code; }
  static bool Has(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }

  CSimFenwyn m_sim;
  CSimPty m_pty{m_sim};
  CGKDevice m_device;
  std::mutex m_commandLock;
  std::atomic<bool> m_running{false};
  FENWYNCALIBLINK m_link{m_device, m_commandLock, m_running};
  int64_t m_nStart = 0;
  int64_t m_nEnd = 0;
  bool m_bStopSent = false;
  std::mutex m_doneLock;
  std::condition_variable m_doneChanged;
};
}  // namespace

TEST_F(FenwynCalibRun, RampOfSixDegreesGivesTheDriftOfEachAxis) {
  // Full bins of 2000 frames per degree, each value off by up to a digit.
  const std::vector<CALIBREPORT> reports = Run(DriftingRun(2100, 1.0, 26));
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(LastCode(reports), CALIB_DONE);
  const CALIBSHOWN& last = reports.back().shown;
  ASSERT_TRUE(last.factors[0] && last.factors[1] && last.factors[2]);
  EXPECT_NEAR(*last.factors[0], 3.5, 0.01);
  EXPECT_NEAR(*last.factors[1], -1.25, 0.01);
  EXPECT_NEAR(*last.factors[2], 0.8, 0.01);
  EXPECT_EQ(reports[reports.size() - 2].code, CALIB_REFRESH);  // the factors are shown before the end
  EXPECT_FALSE(m_running.load());
  ASSERT_TRUE(m_sim.WaitReceived(std::string("start_calibTemp\rstop_calibTemp\r").size()));
  EXPECT_FALSE(m_sim.IsStreaming());

  // Refreshes come every 100 frames; the first whole frame (20 °C) is the reference. The
  // first frame sent ends the lining up and is not counted.
  const CALIBSHOWN& first = reports.front().shown;
  EXPECT_EQ(reports.front().code, CALIB_REFRESH);
  EXPECT_EQ(first.reference, 20);
  EXPECT_EQ(first.temperature, 20);
  EXPECT_NEAR(first.x, 1200, 2);
  EXPECT_FALSE(first.factors[0]);
  const long refreshes = std::count_if(reports.begin(), reports.end(), [](const CALIBREPORT& r) { return r.code == CALIB_REFRESH; });
  EXPECT_EQ(refreshes, (5 * 2100 + 2000 - 1) / 100 + 1);
}

// Each case of the tables below runs in a test of its own, on a fresh device and terminal:
// frames a stopped stream had queued before its stop would otherwise open the next run and
// give it a wrong reference.
struct DISTURBEDCASE {
  const char* name;
  FORM form;
  std::vector<std::pair<int16_t, int>> before;  // temperatures ahead of the ramp from 20 °C
};

class FenwynCalibDisturbed : public FenwynCalibRun, public ::testing::WithParamInterface<DISTURBEDCASE> {};

TEST_P(FenwynCalibDisturbed, StreamStillEndsWithTheDrift) {
  const DISTURBEDCASE& c = GetParam();
  // Whole-digit drifts: without noise the fit is exact, and a frame read out of step would
  // show in it.
  SIMCALIBRUN run = DriftingRun(150);
  run.drift = {3.0, -1.0, 2.0};
  run.form = c.form;
  run.garbageEvery = 7;
  run.temperatures.insert(run.temperatures.begin(), c.before.begin(), c.before.end());
  const std::vector<CALIBREPORT> reports = Run(run);
  ASSERT_EQ(LastCode(reports), CALIB_DONE);
  const CALIBSHOWN& last = reports.back().shown;
  ASSERT_TRUE(last.factors[0] && last.factors[1] && last.factors[2]);
  EXPECT_NEAR(*last.factors[0], 3.0, 1e-9);
  EXPECT_NEAR(*last.factors[1], -1.0, 1e-9);
  EXPECT_NEAR(*last.factors[2], 2.0, 1e-9);
  EXPECT_EQ(last.reference, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FenwynCalibDisturbed,
    ::testing::Values(DISTURBEDCASE{"FramesSplitAcrossReads", FORM::Split, {}},
                      DISTURBEDCASE{"GarbageBetweenFrames", FORM::Garbage, {}},
                      // Below the reference nothing is collected: means of colder frames
                      // would bend the line.
                      DISTURBEDCASE{"TemperatureFallingBelowTheReferenceFirst",
                                    FORM::Frames,
                                    {{20, 30}, {19, 300}, {17, 300}, {19, 300}}}),
    [](const ::testing::TestParamInfo<DISTURBEDCASE>& info) { return std::string(info.param.name); });

class FenwynCalibBelowFreezing : public FenwynCalibRun, public ::testing::WithParamInterface<int16_t> {};

TEST_P(FenwynCalibBelowFreezing, RunFinishes) {
  // The first frame's temperature is the reference, whatever its sign.
  const int16_t from = GetParam();
  SIMCALIBRUN run = SIMCALIBRUN::Warming(from, static_cast<int16_t>(from + 5), 150, {3.0, -1.0, 2.0});
  const std::vector<CALIBREPORT> reports = Run(run);
  ASSERT_EQ(LastCode(reports), CALIB_DONE);
  const CALIBSHOWN& last = reports.back().shown;
  EXPECT_EQ(last.reference, from);
  ASSERT_TRUE(last.factors[0] && last.factors[1] && last.factors[2]);
  EXPECT_NEAR(*last.factors[0], 3.0, 1e-9);
  EXPECT_NEAR(*last.factors[1], -1.0, 1e-9);
  EXPECT_NEAR(*last.factors[2], 2.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Starts, FenwynCalibBelowFreezing, ::testing::Values<int16_t>(-1, -12, -3),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                           return "From" + std::to_string(-info.param) + "BelowZero";
                         });

struct FAULTCASE {
  const char* name;
  FORM form;
  int64_t stopAfterBytes;
  int code;
  int64_t minMs, maxMs;  // program time from the start to the code
};

class FenwynCalibFault : public FenwynCalibRun, public ::testing::WithParamInterface<FAULTCASE> {};

TEST_P(FenwynCalibFault, EndsTheRunWithItsCode) {
  const FAULTCASE& c = GetParam();
  // Program time runs a little faster here; the device's first bytes still have a second of
  // real time to come. The upper bounds leave room for a loaded machine, below a wait taken
  // again for each byte still missing.
  const CClockSpeedScope faster(2.5);
  SIMCALIBRUN run = DriftingRun(150);
  run.form = c.form;
  run.stopAfterBytes = c.stopAfterBytes;
  const std::vector<CALIBREPORT> reports = Run(run);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, c.code);
  EXPECT_GE(m_nEnd - m_nStart, c.minMs);
  EXPECT_LT(m_nEnd - m_nStart, c.maxMs);
  EXPECT_TRUE(m_running.load());  // the user ends such a run with Stop
  EXPECT_TRUE(SendFenwynCalibStop(m_link));
}

INSTANTIATE_TEST_SUITE_P(
    StreamFaults, FenwynCalibFault,
    ::testing::Values(
        // Four bytes, then nothing: the fifth is awaited 2 s.
        FAULTCASE{"StreamStopsBeforeAFrameEnd", FORM::NoFrameEnd, 4, CALIB_NO_SYNC, 1950, 10000},
        // 50 looks at the queue, 50 ms apart.
        FAULTCASE{"SilenceAfterTheStart", FORM::Frames, 0, CALIB_NO_DATA, 2450, 10000},
        FAULTCASE{"TenBytesWithoutFrameEnd", FORM::NoFrameEnd, -1, CALIB_NO_SYNC, 0, 2000}),
    [](const ::testing::TestParamInfo<FAULTCASE>& info) { return std::string(info.param.name); });

TEST_F(FenwynCalibRun, JumpStraightToFiveDegreesLeavesBinsEmptyAndFailsTheFit) {
  SIMCALIBRUN run = DriftingRun(150);
  run.temperatures = {{20, 150}, {25, 1}};
  const std::vector<CALIBREPORT> reports = Run(run);
  ASSERT_EQ(LastCode(reports), CALIB_FIT_X);
  EXPECT_FALSE(reports.back().shown.factors[0] || reports.back().shown.factors[1] || reports.back().shown.factors[2]);
  EXPECT_TRUE(m_running.load());
  EXPECT_TRUE(m_sim.IsStreaming());  // the stream runs on until Stop
  EXPECT_FALSE(Has(m_sim.Received(), "set_calibTemp"));
}

TEST_F(FenwynCalibRun, StopBeforeFiveDegreesEndsTheRunShort) {
  SIMCALIBRUN run = DriftingRun(150);
  run.temperatures = SIMCALIBRUN::Ramp(20, 22, 150);  // stops rising at 22 °C
  const std::vector<CALIBREPORT> reports = Run(run, 5);
  EXPECT_TRUE(m_bStopSent);
  ASSERT_EQ(LastCode(reports), CALIB_TOO_SHORT);
  EXPECT_FALSE(reports.back().shown.factors[0]);
  ASSERT_TRUE(m_sim.WaitReceived(std::string("start_calibTemp\rstop_calibTemp\r").size()));
  EXPECT_FALSE(m_sim.IsStreaming());
}

TEST_F(FenwynCalibRun, ClosedPortFailsTheStart) {
  m_device.Close();
  const std::vector<CALIBREPORT> reports = Run(DriftingRun(150));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, CALIB_START_FAILED);
  EXPECT_FALSE(SendFenwynCalibStop(m_link));
}
