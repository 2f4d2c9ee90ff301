// Twenty seconds of the online page's load recording, read back: the device's firmware (3.14)
// would give its own recordings 1000 samples a second, but the page took 100 frames a second,
// and the file plays at that rate in the chart window and beside its acceleration recording
// in the ride view.
#include "OnlineMeasurementFixture.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartViewDlg.h"
#include "evaluation/CRideEvaluator.h"
#include "projects/MeasKind.h"
#include "rideview/RideLoaders.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {
using OnlineLoadTimeBase = OnlineMeasurementFixture;

// What separates the two recordings' lengths and skews the sync files' mapping: the device
// threads start, stop and log their sync points at slightly different moments, which the
// sped-up clock stretches on a loaded machine. The fault guarded against is a factor of ten.
constexpr double kThreadSkew = 0.25;

TEST_F(OnlineLoadTimeBase, TwentySecondsOfFramesSpanTwentySecondsBesideTheirAcceleration) {
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(RecordFor(20000, 2000));
  ASSERT_TRUE(StopAndWaitStored());
  const QString loadPath = ProjectPath("Load/MEAS/0000000B.TML");
  const QString accelPath = ProjectPath("ACC/VR3/0000000B.TML");
  ASSERT_TRUE(WaitFor([&] {
    return QFile::exists(ProjectPath("ACC/VR3/0000000B.SNC")) && QFile::exists(ProjectPath("Load/MEAS/0000000B.SNC"));
  }));

  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(loadPath, kTMLAllRecords)) << load.LastError().toStdString();
  EXPECT_EQ(load.m_Version.m_fVersion, 3.14f);
  EXPECT_EQ(load.m_Measurement.m_dRate, 100.0);
  const unsigned frames = load.m_Measurement.GetSampleCount();
  ASSERT_EQ(frames, m_load.LoadStream()->SentCounters().size());
  const double loadSeconds = frames / 100.0;
  EXPECT_GE(loadSeconds, 20.0);
  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(accelPath, kTMLAllRecords)) << accel.LastError().toStdString();
  const double accelSeconds = accel.m_Measurement.GetSampleCount(0) / 1000.0;
  EXPECT_NEAR(loadSeconds, accelSeconds, kThreadSkew * accelSeconds);

  // The chart window's time axis ends with the last frame.
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_LOAD_MEAS;
  ref.path = loadPath;
  CChartViewDlg chart(ref, &m_main);
  EXPECT_DOUBLE_EQ(chart.GetChart().GetBottomAxis()->range().upper, loadSeconds);

  // The ride view puts the load on the acceleration's time base through the sync files: a
  // frame every 10 ms, the last near the end of the acceleration.
  CRideEvaluator engine;
  ASSERT_TRUE(LoadVR3Recording(engine, accelPath, {}).bLoaded);
  ASSERT_GT(engine.m_nLoadChannels, 0);
  EXPECT_NEAR(engine.GetSamplePeriod(RIDEQ_AUX27), 0.01, kThreadSkew * 0.01);
  const double rideAccelSeconds = engine.GetCount(RIDEQ_ACC_Z) * engine.GetSamplePeriod(RIDEQ_ACC_Z);
  const double rideLoadSeconds = engine.GetCount(RIDEQ_AUX27) * engine.GetSamplePeriod(RIDEQ_AUX27);
  EXPECT_NEAR(rideLoadSeconds, rideAccelSeconds, kThreadSkew * rideAccelSeconds);
}

}  // namespace
