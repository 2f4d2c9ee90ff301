// The online measurement page with both device threads against the simulated acceleration
// and load devices: the panels, a recording into numbered project files, gaps and faults in
// the streams, the load device's firmware and suspension, unplugging, and closing the page
// in the middle of a recording.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <qcustomplot.h>

#include <set>

#include "OnlineMeasurementFixture.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "core/PrintfNumber.h"

namespace {
using testsupport::RECORDEDMESSAGE;

class OnlineMeasurement : public OnlineMeasurementFixture {};

// The counters of the acceleration file's records, in file order.
std::vector<uint32_t> StoredCounters(const CTMLFileVR3& file) {
  std::vector<uint32_t> counters;
  const uint8_t* data = file.m_Measurement.GetData();
  for (uint32_t at = 0; data != nullptr && at + kVR3SampleRecordSize <= file.m_Measurement.GetLength();
       at += kVR3SampleRecordSize)
    counters.push_back(VR3RecordCounter(data + at));
  return counters;
}

TEST_F(OnlineMeasurement, PanelsShowBothDevicesReadyWithNameAndCalibration) {
  OpenPage();
  ASSERT_TRUE(BothReady());
  EXPECT_TRUE(WaitFor([this] { return m_page->StateText(MEAS_DEV_ACCEL) == "#376"; }));
  EXPECT_TRUE(WaitFor([this] { return m_page->StateText(MEAS_DEV_LOAD) == "#376"; }));
  // No sound level meter on the USBXpress bus: its panel says so.
  EXPECT_TRUE(WaitFor([this] { return m_page->StateText(MEAS_DEV_SOUND) == "#377"; }));
  EXPECT_EQ(m_page->NameText(MEAS_DEV_ACCEL), "0A362C3D4E5F");
  const QString calibrated = UiDateText(QDate(2025, 3, 15));
  EXPECT_EQ(m_page->CalibrationText(MEAS_DEV_ACCEL), calibrated);
  EXPECT_EQ(m_page->CalibrationText(MEAS_DEV_LOAD), calibrated);
  // Gains: the acceleration device's own per axis; the load device's suspension factor
  // (code 3: ten) for the channels in use and 0 for the others.
  std::map<WPARAM, LPARAM> gains;
  for (const RECORDEDMESSAGE& m : m_pageMessages->Messages())
    if (m.message == WM_MEAS_CHANNEL_PARAM1) gains[m.wParam] = m.lParam;
  for (WPARAM k = 0; k < 4; ++k) EXPECT_EQ(gains[MEAS_DEV_ACCEL | k << 8], 16384) << k;
  for (WPARAM k = 0; k < 12; ++k) EXPECT_EQ(gains[MEAS_DEV_LOAD | k << 8], k < 4 ? 10 : 0) << k;
}

// The legend names each live series in the UI language and stands in columns of four rows
// (three in the lower acceleration chart), which the charts have room for.
TEST_F(OnlineMeasurement, TheLegendNamesEachSeriesInColumnsOfFourRows) {
  OpenPage();
  const auto names = [this](int device) {
    QStringList shown;
    for (int i = 0; i < m_page->Chart(device)->plottableCount(); ++i) shown << m_page->Chart(device)->plottable(i)->name();
    return shown;
  };
  EXPECT_EQ(names(MEAS_DEV_ACCEL), QStringList({"#300", "#274", "#275", "#276", "#277"}));
  EXPECT_EQ(names(MEAS_DEV_SOUND), QStringList({"#358"}));
  QStringList channels;
  for (int k = 1; k <= 12; ++k) channels << QStringLiteral("CH %1").arg(k, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(names(MEAS_DEV_LOAD), channels);
  for (int device : {MEAS_DEV_ACCEL, MEAS_DEV_SOUND, MEAS_DEV_LOAD}) {
    const QCPLegend* legend = m_page->Chart(device)->legend;
    for (int i = 0; i < m_page->Chart(device)->plottableCount(); ++i)
      EXPECT_TRUE(legend->hasItemWithPlottable(m_page->Chart(device)->plottable(i))) << device << " " << i;
    EXPECT_LE(legend->rowCount(), device == MEAS_DEV_ACCEL ? 3 : 4) << device;
  }
}

TEST_F(OnlineMeasurement, RecordingStoresBothStreamsNumberedAboveTheHighestFileAndDrawsLive) {
  OpenPage();
  ASSERT_TRUE(BothReady());
  m_page->IdEdit()->setText("SHAFT 3");
  ASSERT_TRUE(RecordFor(3000, 300));
  EXPECT_EQ(m_page->RecordButton()->text(), "#298");
  EXPECT_FALSE(m_page->IdEdit()->isEnabled());
  ASSERT_TRUE(WaitFor([this] { return m_page->PointCount(MEAS_DEV_ACCEL) > 0 && m_page->PointCount(MEAS_DEV_LOAD) > 0; }));
  ASSERT_TRUE(StopAndWaitStored());
  EXPECT_EQ(m_page->RecordButton()->text(), "#374");
  EXPECT_TRUE(m_page->IdEdit()->text().isEmpty());

  const QString accelPath = ProjectPath("ACC/VR3/0000000B.TML");
  const QString loadPath = ProjectPath("Load/MEAS/0000000B.TML");
  for (const RECORDEDMESSAGE& m : m_mainMessages.Messages())
    if (m.message == WM_ADD_ACCEL_FILE || m.message == WM_ADD_LOAD_FILE) EXPECT_EQ(m.wParam, WPARAM(kProject));

  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(accelPath, kTMLAllRecords)) << accel.LastError().toStdString();
  EXPECT_EQ(accel.m_ID.GetID(), "SHAFT 3");
  const std::vector<uint32_t> counters = StoredCounters(accel);
  ASSERT_GE(counters.size(), 3000u);
  EXPECT_EQ(counters, m_accel.AccelStream().SentCounters()) << counters.size() << " " << m_accel.AccelStream().SentCounters().size();
  EXPECT_EQ(accel.m_Measurement.GetSampleCount(0), int(counters.size()));

  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(loadPath, kTMLAllRecords)) << load.LastError().toStdString();
  EXPECT_EQ(load.m_ID.GetID(), "SHAFT 3");
  const std::vector<uint32_t> frames = m_load.LoadStream()->SentCounters();
  ASSERT_EQ(load.m_Measurement.GetSampleCount(), frames.size());
  for (unsigned j = 0; j < frames.size(); j += 97)
    EXPECT_EQ(load.m_Measurement.GetValue(j, 2), CSimTAVDevice::LoadValue(uint16_t(frames[j]), 2)) << j;
  // Nothing stays behind in the page's temporary folder; the sensors are registered.
  EXPECT_TRUE(WaitFor([this] {
    return QDir(QFileInfo(m_page->Shared().TemporaryFile("x")).path()).entryList(QDir::Files).isEmpty();
  }));
  ASSERT_GE(g_arrSensors.GetSize(), 1);
  EXPECT_EQ(GetSensorSerial(g_arrSensors, 0), "0A362C3D4E5F");
}

TEST_F(OnlineMeasurement, GapsAreFilledWithStampedRecordsAndBrokenRecordsAreDropped) {
  SIMSTREAMFAULTS accelFaults;
  accelFaults.dropped = {500, 501, 502, 900};
  accelFaults.badEnd = {700};
  m_accel.AccelStream().SetFirstCounter(100);
  m_accel.AccelStream().SetFaults(accelFaults);
  // A tenth of the usual rate: on the sped-up clock a loaded machine keeps up with it, so
  // the load device's hundred frames do not leave thousands of records still to be read.
  m_accel.AccelStream().SetRate(100.0);
  SIMSTREAMFAULTS loadFaults;
  loadFaults.badEnd = {20, 21};
  m_load.LoadStream()->SetFaults(loadFaults);
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(RecordFor(1500, 100));
  ASSERT_TRUE(StopAndWaitStored());

  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(ProjectPath("ACC/VR3/0000000B.TML"), kTMLAllRecords));
  const std::vector<uint32_t> counters = StoredCounters(accel);
  ASSERT_FALSE(counters.empty());
  EXPECT_EQ(counters.front(), 100u);
  // One record per counter value from the first to the last: the file keeps its length.
  for (size_t i = 0; i < counters.size(); ++i) ASSERT_EQ(counters[i], counters.front() + i) << i;
  EXPECT_EQ(accel.m_Measurement.GetLength(), kVR3SampleRecordSize * (counters.back() - counters.front() + 1));
  EXPECT_EQ(accel.m_Measurement.GetSampleCount(0), int(counters.size()));

  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(ProjectPath("Load/MEAS/0000000B.TML"), kTMLAllRecords));
  EXPECT_EQ(load.m_Measurement.GetSampleCount(), m_load.LoadStream()->SentCounters().size());
  EXPECT_EQ(load.m_Measurement.GetSampleCount(), m_load.LoadStream()->Made() - 2);
}

struct FIRMWARECASE {
  uint8_t tenths, hundredths;
  uint32_t recordSize;
};

class OnlineLoadFirmware : public OnlineMeasurementFixture, public ::testing::WithParamInterface<FIRMWARECASE> {};

TEST_P(OnlineLoadFirmware, SelectsTheStoredRecordSize) {
  m_load.SetVersion(3, GetParam().tenths, GetParam().hundredths);
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(RecordFor(0, 50));
  ASSERT_TRUE(StopAndWaitStored());
  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(ProjectPath("Load/MEAS/0000000B.TML"), kTMLAllRecords));
  const size_t frames = m_load.LoadStream()->SentCounters().size();
  EXPECT_EQ(load.m_Measurement.GetSampleCount(), frames);
  EXPECT_EQ(load.m_Measurement.GetLength(), GetParam().recordSize * frames);
}

INSTANTIATE_TEST_SUITE_P(Versions, OnlineLoadFirmware,
                         ::testing::Values(FIRMWARECASE{1, 4, 29}, FIRMWARECASE{1, 3, 24}));

TEST_F(OnlineMeasurement, UnpluggedDeviceKeepsWhatCameAndIsReportedAbsent) {
  SIMSTREAMFAULTS faults;
  faults.unplugAfter = 1200;
  m_accel.AccelStream().SetFaults(faults);
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(RecordFor(1199, 100));
  ASSERT_TRUE(StopAndWaitStored());
  ASSERT_TRUE(WaitFor([this] { return m_page->StateText(MEAS_DEV_ACCEL) == "#377"; }));
  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(ProjectPath("ACC/VR3/0000000B.TML"), kTMLAllRecords));
  EXPECT_EQ(StoredCounters(accel).size(), 1200u);
  // The load device, prepared again after its recording, records the next one.
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([this] { return m_load.LoadStream()->Running() && m_load.LoadStream()->Made() >= 20; }));
  ASSERT_TRUE(StopAndWaitStored());
  EXPECT_TRUE(WaitFor([this] { return Count(m_mainMessages, WM_ADD_LOAD_FILE) == 2; }));
}

// The spectrum's axis follows a click and a toggle (what assistive tools do) alike, and
// exactly the chosen axis shows selected.
TEST_F(OnlineMeasurement, SpectrumAxisFollowsClickAndToggleWithOneAxisSelected) {
  OpenPage();
  const struct {
    int axis;
    bool toggle;
    int chosen;
  } steps[] = {{1, true, 1}, {3, false, 3}, {3, true, 3}, {3, false, 3}, {0, true, 0}};
  for (const auto& step : steps) {
    QRadioButton* button = m_page->SpectrumAxisButton(step.axis);
    if (step.toggle)
      button->toggle();
    else
      button->click();
    EXPECT_EQ(m_page->Shared().spectrumAxis, step.chosen) << step.axis << step.toggle;
    for (int axis = 0; axis < 4; ++axis)
      EXPECT_EQ(m_page->SpectrumAxisButton(axis)->isChecked(), axis == step.chosen) << step.axis << step.toggle;
  }
}

// Unplugged in the middle of a recording, the device shows absent at once, not only after
// the stop, and what it sent is filed under the recording's number while the other device
// records on.
TEST_F(OnlineMeasurement, DeviceUnpluggedWhileRecordingShowsAbsentAndTheOtherRecordsOn) {
  SIMSTREAMFAULTS faults;
  faults.unplugAfter = 1200;
  m_accel.AccelStream().SetFaults(faults);
  OpenPage();
  ASSERT_TRUE(BothReady());
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([this] {
    return m_page->StateText(MEAS_DEV_ACCEL) == "#377" && Count(m_mainMessages, WM_ADD_ACCEL_FILE) == 1;
  }));
  EXPECT_TRUE(m_page->Shared().recording);
  EXPECT_EQ(Count(m_mainMessages, WM_ADD_LOAD_FILE), 0);
  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(ProjectPath("ACC/VR3/0000000B.TML"), kTMLAllRecords));
  EXPECT_EQ(StoredCounters(accel).size(), 1200u);
  const int framesAtUnplug = m_page->Shared().devices[MEAS_DEV_LOAD].lastCounter;
  ASSERT_TRUE(WaitFor([&] { return m_page->Shared().devices[MEAS_DEV_LOAD].lastCounter >= framesAtUnplug + 50; }));
  const CClockSpeedScope realTime(1.0);
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([this] { return Count(m_mainMessages, WM_ADD_LOAD_FILE) == 1; }));
  EXPECT_TRUE(QFile::exists(ProjectPath("Load/MEAS/0000000B.TML")));
}

TEST_F(OnlineMeasurement, ClosingMidRecordingStopsEveryThreadAndStoresBothFilesWhole) {
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(RecordFor(2000, 200));
  m_page->OnTabClose(3, 4);
  ASSERT_TRUE(WaitFor([this] { return Count(m_mainMessages, WM_TAB_CLOSED) == 1; }));
  for (int d : {MEAS_DEV_ACCEL, MEAS_DEV_LOAD}) EXPECT_EQ(m_page->Shared().devices[size_t(d)].finished, 1) << d;
  const std::vector<RECORDEDMESSAGE>& main = m_mainMessages.Messages();
  EXPECT_NE(std::find(main.begin(), main.end(), RECORDEDMESSAGE{WM_TAB_CLOSED, 3, 4}), main.end());
  EXPECT_EQ(Count(m_mainMessages, WM_ADD_ACCEL_FILE), 1);
  EXPECT_EQ(Count(m_mainMessages, WM_ADD_LOAD_FILE), 1);
  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.Load(ProjectPath("ACC/VR3/0000000B.TML"), kTMLAllRecords));
  EXPECT_GE(StoredCounters(accel).size(), 2000u);
  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.Load(ProjectPath("Load/MEAS/0000000B.TML"), kTMLAllRecords));
  EXPECT_GE(load.m_Measurement.GetSampleCount(), 200u);
  EXPECT_FALSE(m_accel.AccelStream().Running());
  EXPECT_FALSE(m_load.LoadStream()->Running());
}

// A device call that does not return (held here in the USBXpress listing of the sound
// thread) keeps the close waiting, not the user-interface thread: the close returns at once
// and is answered when the held thread has ended.
TEST_F(OnlineMeasurement, ClosingDoesNotWaitOnTheUserInterfaceThreadForAHeldDevice) {
  m_siBus.HoldEnumeration(true);
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(WaitFor([this] { return m_siBus.HeldEnumerations() == 1; }));
  m_page->OnTabClose(3, 4);
  EXPECT_EQ(m_page->Shared().devices[MEAS_DEV_SOUND].finished, 0);
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_ACCEL].finished == 1 &&
                                      m_page->Shared().devices[MEAS_DEV_LOAD].finished == 1; }));
  EXPECT_EQ(Count(m_mainMessages, WM_TAB_CLOSED), 0);
  m_siBus.HoldEnumeration(false);
  ASSERT_TRUE(WaitFor([this] { return Count(m_mainMessages, WM_TAB_CLOSED) == 1; }));
  EXPECT_EQ(m_page->Shared().devices[MEAS_DEV_SOUND].finished, 1);
  m_page->OnTabClose(3, 4);  // a second close request is not answered twice
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Count(m_mainMessages, WM_TAB_CLOSED), 1);
}

TEST_F(OnlineMeasurement, TwoPagesNeverShareATemporaryFile) {
  OpenPage();
  CMeasurementDlg other(kProject, &m_main);
  EXPECT_NE(m_page->Shared().TemporaryFile("accel.tml"), other.Shared().TemporaryFile("accel.tml"));
  EXPECT_FALSE(other.Shared().TemporaryFile("accel.tml").isEmpty());
}
}  // namespace
