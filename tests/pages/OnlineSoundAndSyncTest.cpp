// The online page with the sound level meter: its level records, the sync files of every
// recording, the live spectrum, and a recording that cannot be stored.
#include <QFileInfo>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <cmath>

#include "OnlineMeasurementFixture.h"
#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileSync.h"
#include "tml/TMLRecordFlags.h"

namespace {
using OnlineSoundAndSync = OnlineMeasurementFixture;

std::vector<SYNCITEMDEF> SyncEntries(const QString& path) {
  CTMLFileSync file;
  EXPECT_TRUE(file.Load(path, kTMLAllRecords)) << path.toStdString();
  std::vector<SYNCITEMDEF> entries;
  for (uint32_t i = 0; i < file.m_SyncTable.GetCount(); ++i) {
    SYNCITEMDEF entry;
    uint16_t running = 0;
    EXPECT_TRUE(file.m_SyncTable.GetEntry(i, entry, running));
    entries.push_back(entry);
  }
  return entries;
}

std::array<uint8_t, 6> OwnId(const QString& path) {
  CTMLFileSync file;
  std::array<uint8_t, 6> id{};
  EXPECT_TRUE(file.Load(path, kTMLAllRecords) && file.m_Itself.GetID(id)) << path.toStdString();
  return id;
}
}  // namespace

TEST_F(OnlineSoundAndSync, ThreeDevicesRecordWithSyncFilesOnOneTimeBaseAndALiveSpectrum) {
  PlugMeter();
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(WaitFor([this] { return m_page->StateText(MEAS_DEV_SOUND) == "#376"; }));
  EXPECT_EQ(m_page->NameText(MEAS_DEV_SOUND), "#156" + QString(8, ' '));
  // The y axis is analysed from now on; only its button shows selected.
  m_page->SpectrumAxisButton(1)->click();
  EXPECT_EQ(m_page->Shared().spectrumAxis, 1);
  for (int axis = 0; axis < 4; ++axis) EXPECT_EQ(m_page->SpectrumAxisButton(axis)->isChecked(), axis == 1);

  m_page->IdEdit()->setText("SHAFT 5");
  // Eleven seconds of program time, long enough for three sync passes: at the start, after 5
  // and after 10 seconds. The acceleration device streams a tenth of its usual rate, as fast
  // as the load device: on the sped-up clock a loaded machine keeps up with that, and the
  // recording does not end behind a backlog of records still to be read.
  m_accel.AccelStream().SetRate(100.0);
  ASSERT_TRUE(RecordFor(1100, 1100));
  // The passes run on their own thread: the recording goes on until two of them have found
  // every device streaming.
  ASSERT_TRUE(WaitFor([this] {
    return std::all_of(m_page->Shared().devices.begin(), m_page->Shared().devices.begin() + 3,
                       [](const MEASDEVICE& d) { return d.syncPoints >= 2; });
  }));
  // Then until a pass came after every device read on from where it stood, so that each
  // file's own counters rise, however long a loaded machine held a device's thread back
  // between two passes.
  std::array<int, 3> counterBefore{}, passesBefore{};
  for (size_t d = 0; d < 3; ++d) counterBefore[d] = m_page->Shared().devices[d].lastCounter;
  ASSERT_TRUE(WaitFor([&] {
    for (size_t d = 0; d < 3; ++d)
      if (m_page->Shared().devices[d].lastCounter <= counterBefore[d]) return false;
    return true;
  }));
  for (size_t d = 0; d < 3; ++d) passesBefore[d] = m_page->Shared().devices[d].syncPoints;
  ASSERT_TRUE(WaitFor([&] {
    for (size_t d = 0; d < 3; ++d)
      if (m_page->Shared().devices[d].syncPoints <= passesBefore[d]) return false;
    return true;
  }));
  ASSERT_TRUE(WaitFor([this] { return m_page->PointCount(MEAS_DEV_SOUND) > 0 && m_page->SpectrumPointCount() > 0; }));
  // Eleven seconds of levels made by the meter and taken by the page: a loaded machine may
  // hold the meter's thread back behind the clock. Asked once: the meter goes on making levels,
  // so "none due" holds only for a moment and a second look may miss it.
  ASSERT_TRUE(testsupport::WaitUntil([this] { return m_meter.Frames().Made() >= 111 && !m_meter.NextDue(); }));
  EXPECT_EQ(m_page->SpectrumPointCount(), 4096);  // 1000 samples a second: L = 8192
  EXPECT_DOUBLE_EQ(m_page->SpectrumTopFrequency(), 500.0);
  ASSERT_TRUE(StopAndWaitStored());
  const QString sound = ProjectPath("Sound/0000000B.TML");
  const QStringList syncs = {ProjectPath("ACC/VR3/0000000B.SNC"), ProjectPath("Sound/0000000B.SNC"),
                             ProjectPath("Load/MEAS/0000000B.SNC")};
  ASSERT_TRUE(WaitFor([&] {
    return Count(m_mainMessages, WM_ADD_SOUND_FILE) == 1 && QFile::exists(syncs[0]) && QFile::exists(syncs[1]) &&
           QFile::exists(syncs[2]);
  }));

  // The sound file: one 15-byte record per level read, times rising from the start.
  CTMLFileSound file;
  ASSERT_TRUE(file.Load(sound, kTMLAllRecords)) << file.LastError().toStdString();
  EXPECT_EQ(file.m_ID.GetID(), "SHAFT 5");
  const uint32_t samples = file.m_Measurement.GetSampleCount();
  ASSERT_GE(samples, 90u);  // ten levels a second for 11 seconds, less the start
  double previous = -1;
  for (uint32_t i = 0; i < samples; ++i) {
    double t = 0, level = 0;
    ASSERT_TRUE(file.m_Measurement.GetSample(i, t, level)) << i;
    EXPECT_GE(t, previous) << i;  // two levels read in one millisecond share it
    EXPECT_GE(level, 60.0) << i;
    EXPECT_LT(level, 70.0) << i;
    EXPECT_NEAR(level * 10, std::round(level * 10), 1e-4) << i;  // one decimal
    previous = t;
  }
  for (const RECORDEDMESSAGE& m : m_mainMessages.Messages()) {
    if (m.message == WM_ADD_SOUND_FILE) {
      EXPECT_EQ(m.wParam, WPARAM(kProject));
    }
  }

  // Each file logs every sync point of every streaming device, one entry per device and
  // pass; the entries of its own sync points carry its own counter, which never falls and has
  // risen by the last pass.
  for (int d = 0; d < 3; ++d) {
    const std::vector<SYNCITEMDEF> entries = SyncEntries(syncs[d]);
    ASSERT_GE(entries.size(), 6u) << d;
    const std::array<uint8_t, 6> own = OwnId(syncs[d]);
    std::vector<uint32_t> ownCounters;
    for (const SYNCITEMDEF& e : entries)
      if (e.bySenderID == own) ownCounters.push_back(e.dwCounter);
    ASSERT_GE(ownCounters.size(), 3u) << d;
    EXPECT_TRUE(std::is_sorted(ownCounters.begin(), ownCounters.end())) << d;
    EXPECT_LT(ownCounters.front(), ownCounters.back()) << d;
  }
  EXPECT_EQ(OwnId(syncs[1]), (std::array<uint8_t, 6>{'A', 'Z', '8', '9', '2', '2'}));

  // The stored files map onto one time base. The counters of a sync pass are those the device
  // threads had read by then, and on the sped-up clock of a loaded machine a thread can lag its
  // device by a good part of the pass interval, so only that a mapping exists is checked here;
  // the exact mapping is the sync file tests' subject.
  CSyncFileSet set(ProjectPath(""), "0000000B.TML");
  set.LoadSyncFiles();
  for (const int other : {CSyncFileSet::Sound, CSyncFileSet::Load}) {
    const SYNCTIMEMAPPING& mapping = set.GetMapping(CSyncFileSet::Acceleration, other);
    ASSERT_TRUE(mapping.bValid) << other;
    EXPECT_TRUE(std::isfinite(mapping.dFactor)) << other;
    EXPECT_GT(mapping.dFactor, 0.0) << other;
  }
}

TEST_F(OnlineSoundAndSync, MeterOfTheOtherModelIsServedWithItsProtocolAfterTheNextSearch) {
  PlugMeter();
  OpenPage();
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_SOUND].state == MEAS_STATE_READY; }));
  m_meter.Disconnect();
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_SOUND].state != MEAS_STATE_READY; }));
  const std::string path = m_siBus.AddDevice(std::string("527164"), &m_textMeter);
  ASSERT_TRUE(WaitFor([&] {
    return m_siBus.OpenNow(path) == 1 && m_page->Shared().devices[MEAS_DEV_SOUND].state == MEAS_STATE_READY;
  }));
  EXPECT_EQ(m_siBus.Line(path).baud, 2400u);
  EXPECT_TRUE(m_textMeter.Received().empty());  // no opening exchange for this model
}

TEST_F(OnlineSoundAndSync, LoadDeviceAloneGetsTheOnlySyncFile) {
  m_accel.Disconnect();
  OpenPage();
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_LOAD].state == MEAS_STATE_READY; }));
  m_page->OnRecord();
  // The first sync pass runs at once, usually before the device streams; the recording goes
  // on until a pass has found the load device streaming.
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_LOAD].syncPoints >= 1; }));
  m_page->OnRecord();
  const QString sync = ProjectPath("Load/MEAS/0000000B.SNC");
  ASSERT_TRUE(WaitFor([&] { return Count(m_mainMessages, WM_ADD_LOAD_FILE) == 1 && QFile::exists(sync); }));
  const std::vector<SYNCITEMDEF> entries = SyncEntries(sync);
  ASSERT_FALSE(entries.empty());
  for (const SYNCITEMDEF& e : entries) EXPECT_EQ(e.bySenderID, OwnId(sync));
  EXPECT_FALSE(QFile::exists(ProjectPath("ACC/VR3/0000000B.SNC")));
  EXPECT_FALSE(QFile::exists(ProjectPath("Sound/0000000B.SNC")));
  EXPECT_TRUE(WaitFor([this] {
    return QDir(QFileInfo(m_page->Shared().TemporaryFile("x")).path()).entryList(QDir::Files).isEmpty();
  }));
}

TEST_F(OnlineSoundAndSync, SoundRecordingThatCannotBeStoredIsKeptAndNamed) {
  // A file where the project's "Sound" folder belongs: nothing can be stored there.
  ASSERT_TRUE(QDir().mkpath(ProjectPath("")));
  QFile blocker(ProjectPath("Sound"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  PlugMeter();
  OpenPage();
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_SOUND].state == MEAS_STATE_READY; }));
  m_page->OnRecord();
  // The chart takes every third level of a recording: two points, six levels recorded (a span
  // of time would hold fewer where the meter's thread was held back).
  ASSERT_TRUE(WaitFor([this] { return m_page->PointCount(MEAS_DEV_SOUND) >= 2; }));
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([this] {
    return m_page->StoreFailures().size() >= 1 &&
           m_page->StoreFailures().filter("Failed to store sound data file!\n").size() == 1;
  }));
  const QString text = m_page->StoreFailures().filter("Failed to store sound data file!\n").front();
  const QString kept = QDir::fromNativeSeparators(text.section('\n', 1));
  EXPECT_EQ(QFileInfo(kept).fileName(), "Sound-0000000B.TML");
  m_page.reset();  // the page's private folder outlives the page
  CTMLFileSound file;
  ASSERT_TRUE(file.Load(kept, kTMLAllRecords)) << kept.toStdString();
  EXPECT_GE(file.m_Measurement.GetSampleCount(), 5u);
  QDir(QFileInfo(kept).path()).removeRecursively();
  EXPECT_EQ(Count(m_mainMessages, WM_ADD_SOUND_FILE), 0);
}

TEST_F(OnlineSoundAndSync, ClosingWhileAllThreadsWorkLeavesNoneBehind) {
  PlugMeter();
  OpenPage();
  ASSERT_TRUE(BothReady());
  ASSERT_TRUE(WaitFor([this] { return m_page->Shared().devices[MEAS_DEV_SOUND].state == MEAS_STATE_READY; }));
  m_page->OnRecord();
  ASSERT_TRUE(WaitFor([this] { return m_page->SpectrumPointCount() > 0 && m_page->PointCount(MEAS_DEV_SOUND) > 0; }));
  // Closed mid-recording while spectra are being computed: every thread is joined before
  // the page goes (the sanitizer builds see any later touch).
  m_page->OnTabClose(3, 4);
  EXPECT_TRUE(WaitFor([this] { return Count(m_mainMessages, WM_TAB_CLOSED) == 1; }));
  for (int d = 0; d < 3; ++d) EXPECT_EQ(m_page->Shared().devices[size_t(d)].finished, 1) << d;
  EXPECT_EQ(m_page->Shared().spectrumIdle, 1);
  m_page.reset();
  QCoreApplication::sendPostedEvents();
}
