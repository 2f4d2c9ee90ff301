// Ten minutes of records from both streams (24,000 each at 40 a second) on a clock sped up
// forty times (fifteen seconds of real time when the host keeps up; a loaded machine takes
// longer, as the streams wait for the host): nothing is lost but what the devices were made to lose, the
// acceleration file holds one record per counter value, the load counter wraps, and the
// live charts get no more points than the refresh rate lets through. The devices stream
// 40 records a second, which the sped-up clock turns into 1600 a second in real time: what
// the simulated bridge carries under the sanitizers. The full rates are measured in bench/.
#include <set>

#include "OnlineMeasurementFixture.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"

namespace {
class OnlineSoak : public OnlineMeasurementFixture {};

TEST_F(OnlineSoak, TenMinutesOfBothStreamsLoseNothingButTheInjectedFaults) {
  CClockSpeedScope faster(40.0);
  m_accel.AccelStream().SetRate(40.0);
  m_load.LoadStream()->SetRate(40.0);
  SIMSTREAMFAULTS accelFaults;
  accelFaults.dropped = {1000, 12000, 12001, 23000};
  accelFaults.badEnd = {6000, 20000};
  m_accel.AccelStream().SetFirstCounter(5000);
  m_accel.AccelStream().SetFaults(accelFaults);
  SIMSTREAMFAULTS loadFaults;
  loadFaults.badEnd = {3000, 20000};
  m_load.LoadStream()->SetFirstCounter(60000);  // wraps after 5536 frames
  m_load.LoadStream()->SetFaults(loadFaults);
  OpenPage();
  ASSERT_TRUE(BothReady());
  const int64_t start = CClock::Get().TickMs();
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([&] { return m_accel.AccelStream().Made() >= 24000 && m_load.LoadStream()->Made() >= 24000; }));
  ASSERT_TRUE(StopAndWaitStored());
  const int64_t recordedMs = CClock::Get().TickMs() - start;

  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(ProjectPath("ACC/VR3/0000000B.TML"), kTMLAllRecords));
  const uint32_t length = accel.m_Measurement.GetLength();
  const uint8_t* data = accel.m_Measurement.GetData();
  ASSERT_NE(data, nullptr);
  const uint32_t first = VR3RecordCounter(data);
  const uint32_t last = VR3RecordCounter(data + length - kVR3SampleRecordSize);
  EXPECT_EQ(first, 5000u);
  EXPECT_EQ(length, kVR3SampleRecordSize * (last - first + 1));
  const std::vector<uint32_t> sent = m_accel.AccelStream().SentCounters();
  ASSERT_GE(sent.size(), 23000u);
  EXPECT_EQ(sent.back(), last);
  // Every record sent whole is stored as it came; only the injected gaps are filled.
  std::set<uint32_t> whole(sent.begin(), sent.end());
  uint32_t filled = 0;
  for (uint32_t at = 0; at < length; at += kVR3SampleRecordSize) {
    const uint32_t counter = VR3RecordCounter(data + at);
    ASSERT_EQ(counter, first + at / kVR3SampleRecordSize);
    if (whole.count(counter) == 0) {
      ++filled;
    } else {
      const auto samples = CSimVR3Device::AccelSamples(counter);
      ASSERT_EQ(data[at + 5] | data[at + 6] << 8, samples[0]) << counter;
    }
  }
  EXPECT_EQ(filled, 6u);

  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(ProjectPath("Load/MEAS/0000000B.TML"), kTMLAllRecords));
  const std::vector<uint32_t> frames = m_load.LoadStream()->SentCounters();
  ASSERT_GE(frames.size(), 23000u);
  ASSERT_EQ(load.m_Measurement.GetSampleCount(), frames.size());
  const uint8_t* samples = load.m_Measurement.GetData();
  for (size_t j = 0; j < frames.size(); j += 1000) {
    const uint32_t stored = samples[29 * j] | samples[29 * j + 1] << 8 | samples[29 * j + 2] << 16;
    ASSERT_EQ(stored, frames[j] & 0xFFFF) << j;
  }

  // At 50 refreshes a second a chart is sent at most one point per 20 ms.
  int accelLive = 0, loadLive = 0;
  for (const auto& m : m_pageMessages->Messages()) {
    accelLive += m.message == WM_MEAS_ACCEL_DATA ? 1 : 0;
    loadLive += m.message == WM_MEAS_LOAD_DATA ? 1 : 0;
  }
  EXPECT_GT(accelLive, 0);
  EXPECT_GT(loadLive, 0);
  EXPECT_LE(accelLive, recordedMs / 20 + 2);
  EXPECT_LE(loadLive, recordedMs / 20 + 2);
}
}  // namespace
