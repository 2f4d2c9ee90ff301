// The live pressure recording's two threads against the simulated pressure sensor on the
// simulated USBXpress bus and the fake optical input box, with program time sped up. Every
// wait is for a message or a file the test then checks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <span>
#include <thread>

#include "core/LanguageStrings.h"
#include "core/UiTextsForTest.h"
#include "devices/Ombr4/COmbr4.h"
#include "nadr/view/NadrLiveRecording.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CClock.h"
#include "platform/ProgramMessageEvent.h"
#include "platform/ThreadHandOver.h"
#include "platform/WindowMessages.h"
#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimOmbr4Port.h"
#include "sim/CSimSiBus.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/TMLRecordFlags.h"
#include "support/WaitUntil.h"

namespace {
constexpr std::uint32_t kLiveTestFrame = 45;

struct LIVEMESSAGE {
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
  QString text;
};

// Keeps what the threads post, payload texts included.
class LiveReceiver : public QObject {
public:
  std::vector<LIVEMESSAGE> messages;

  // Taken in an event filter, as the program's recorders take them (delivered by Qt's own
  // event loop, which hands the event over from the posting thread).
  LiveReceiver() { installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    TakeHandOver(watched);  // the posting thread's hand-over (Messaging.cpp), before the event is read
    if (event->type() != CProgramMessageEvent::EventType()) return false;
    const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(event)->Message();
    const QString* text = m.Payload<QString>();
    messages.push_back({m.message, m.wParam, m.lParam, text ? *text : QString()});
    return true;
  }
  // Delivers posted messages until `done` holds.
  template <class Pred>
  bool WaitFor(Pred done) {
    return testsupport::WaitUntil(done);
  }
  std::size_t Count(unsigned message) const {
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [message](const LIVEMESSAGE& m) { return m.message == message; }));
  }
  const LIVEMESSAGE* Last(unsigned message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
};

class NadrLiveRecording : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());
    ASSERT_TRUE(m_dir.isValid());
    m_measurement = QDir(m_dir.path()).filePath(QStringLiteral("4A3B2C1D"));
    ASSERT_TRUE(QDir().mkpath(m_measurement));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Temp"))));
    m_sensor.SetFramePeriod(10);
    m_sensor.SetRegister(2, 0x12);
    m_sensor.SetRegister(3, 0x34);
    m_sensor.SetRegister(4, 0x56);
    m_sensor.SetRegister(5, 0x78);
    m_bus.AddDevice(std::string("381926"), &m_sensor);
  }
  void TearDown() override { Stop(); }

  void Start(bool withBox) {
    m_shared = std::make_shared<NADRLIVESHARED>();
    m_shared->temporaryPath = m_dir.filePath(QStringLiteral("Temp/actmeas.tml"));
    m_shared->measurementFolder = m_measurement;
    m_shared->opticalPort = 4;
    m_shared->makeOpticalBox = [this, withBox] {
      auto port = std::make_unique<CSimOmbr4Port>();
      port->SetInputs(0x5);
      port->SetOpenFails(!withBox);
      m_pBox = port.get();
      return std::make_unique<COmbr4>(std::move(port));
    };
    m_shared->SetReceiver(&m_receiver);
    m_optical = std::thread(RunNadrOpticalInputThread, m_shared);
    m_pressure = std::thread(RunNadrPressureThread, m_shared);
  }
  void Stop() {
    if (!m_shared) return;
    m_shared->StopRecording();
    m_shared->run = false;
    m_pressure.join();
    m_optical.join();
    m_shared->SetReceiver(nullptr);
    m_shared.reset();
  }
  bool WaitReady() {
    return m_receiver.WaitFor([this] { return m_shared->deviceState == NADRLIVE_READY; });
  }
  // Starts a recording of `kind` and waits until `frames` records are stored.
  bool RecordFrames(std::uint8_t kind, std::uint32_t frames) {
    return m_shared->RequestRecording(kind) && WaitFrames(frames);
  }
  // Waits until the running recording has stored `frames` records; false as soon as a
  // recording ends before.
  bool WaitFrames(std::uint32_t frames) {
    const std::size_t files = m_receiver.Count(WM_PRESSURE_FILE);
    const auto reached = [&] {
      const LIVEMESSAGE* value = m_receiver.Last(WM_PRESSURE_VALUE);
      return value != nullptr && value->lParam >= static_cast<LPARAM>(frames * kLiveTestFrame);
    };
    return m_receiver.WaitFor([&] { return reached() || m_receiver.Count(WM_PRESSURE_FILE) > files; }) && reached();
  }
  // How many times the thread posted device state `state`.
  std::size_t StateCount(int state) const {
    return static_cast<std::size_t>(std::count_if(m_receiver.messages.begin(), m_receiver.messages.end(),
                                                  [state](const LIVEMESSAGE& m) {
                                                    return m.message == WM_DEVICE_STATE && m.wParam == static_cast<WPARAM>(state);
                                                  }));
  }
  // The text of the last WM_PRESSURE_FILE; empty when none came.
  QString FileText() const {
    const LIVEMESSAGE* told = m_receiver.Last(WM_PRESSURE_FILE);
    return told ? told->text : QString();
  }
  // Stops the recording and waits for the stored file's message.
  const LIVEMESSAGE* StopAndWaitStored() {
    if (!m_shared->StopRecording()) return nullptr;
    if (!m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; })) return nullptr;
    return m_receiver.Last(WM_PRESSURE_FILE);
  }

  CClockSpeedScope m_speed{5.0};
  QTemporaryDir m_dir;
  QString m_measurement;
  CSimBQ1Sensor m_sensor;
  CSimSiBus m_bus;
  LiveReceiver m_receiver;
  std::shared_ptr<NADRLIVESHARED> m_shared;
  std::thread m_pressure, m_optical;
  std::atomic<CSimOmbr4Port*> m_pBox{nullptr};  // made on the optical thread
};

TEST(NadrLivePressure, RawCountsBecomeBarTimes100000) {
  const struct {
    std::uint16_t raw;
    int wParam;
  } cases[] = {{4950, 0}, {57574, 25000000}, {4950 + 5262, 2499810}};
  for (const auto& c : cases) EXPECT_EQ(NadrPressureWParam(NadrPressureOfRaw(c.raw)), c.wParam) << c.raw;
  EXPECT_LT(NadrPressureWParam(NadrPressureOfRaw(4000)), 0);
  EXPECT_LT(NadrPressureWParam(NadrPressureOfRaw(0)), NadrPressureWParam(NadrPressureOfRaw(4000)));
}

TEST(NadrLiveStore, TheLowestFreeNumberOfTheKindsFolderIsTaken) {
  const struct {
    std::vector<const char*> present;
    const char* expected;
  } cases[] = {{{"00000000.TML", "00000001.TML"}, "00000002.TML"},
               {{"00000001.TML"}, "00000000.TML"},
               {{"00000000.tml"}, "00000001.TML"},  // a name taken in another case is taken
               {{}, "00000000.TML"}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString measurement = dir.filePath(QStringLiteral("M"));
    const QString folder = NadrTestFolderPath(measurement, NADRTEST_RUPTURE_VALVE);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : c.present) {
      QFile file(QDir(folder).filePath(QLatin1String(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString temporary = dir.filePath(QStringLiteral("actmeas.tml"));
    QFile recording(temporary);
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.write("new");
    recording.close();
    QString stored, error;
    ASSERT_TRUE(StoreNadrPressureRecording(temporary, measurement, NADRTEST_RUPTURE_VALVE, stored, error)) << error.toStdString();
    EXPECT_EQ(stored, QDir(folder).filePath(QLatin1String(c.expected)));
    EXPECT_FALSE(QFile::exists(temporary));
    QFile result(stored);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("new"));
  }
}

TEST(NadrLiveStore, OnlyAnExistingMeasurementFolderTakesTheRecording) {
  ASSERT_TRUE(LoadEnglishUiTexts());
  QTemporaryDir dir;
  const QString temporary = dir.filePath(QStringLiteral("actmeas.tml"));
  QFile recording(temporary);
  ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
  recording.close();
  const QString real = dir.filePath(QStringLiteral("real"));
  ASSERT_TRUE(QDir().mkpath(real));
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(real, link));
  for (const QString& measurement : {dir.filePath(QStringLiteral("missing")), link}) {
    QString stored, error;
    EXPECT_FALSE(StoreNadrPressureRecording(temporary, measurement, NADRTEST_STATIC_PRESSURE, stored, error));
    EXPECT_EQ(error, QStringLiteral("Failed to create directory for BQ1 data file!"));
    EXPECT_TRUE(QFile::exists(temporary));  // the recording stays where it is
  }
  QDir(real).removeRecursively();
}

TEST_F(NadrLiveRecording, ARecordingStoresEveryCompleteFrameWithTheBoxWordsAndTheStartTime) {
  m_sensor.SetPressureCounts(57574);
  Start(true);
  ASSERT_TRUE(WaitReady());
  // The idle value: the sensor's last sample.
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_VALUE) != nullptr; }));
  EXPECT_EQ(m_receiver.Last(WM_PRESSURE_VALUE)->wParam, 25000000u);
  EXPECT_EQ(m_receiver.Last(WM_PRESSURE_VALUE)->lParam, 0);
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->opticalPresent.load(); }));

  const COleDateTime before = COleDateTime::GetCurrentTime();
  ASSERT_TRUE(RecordFrames(NADRTEST_RUPTURE_VALVE, 300));
  const LIVEMESSAGE* stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  const COleDateTime after = COleDateTime::GetCurrentTime();
  EXPECT_EQ(stored->wParam, WPARAM('E'));
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
  EXPECT_EQ(stored->text, QDir(NadrTestFolderPath(m_measurement, 'E')).filePath(QStringLiteral("00000000.TML")));

  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords)) << file.LastError().toStdString();
  const std::uint32_t bytes = file.m_Measurement.GetLength();
  const std::uint32_t frames = bytes / kLiveTestFrame;
  EXPECT_EQ(bytes % kLiveTestFrame, 0u);
  EXPECT_GE(frames, 300u);
  EXPECT_LE(frames, static_cast<std::uint32_t>(m_sensor.FramesSent()));
  EXPECT_EQ(file.m_Measurement.GetSampleCount(), frames * 20);
  EXPECT_NEAR(file.m_Measurement.GetValue(19), 25000.0, 1e-6);  // kPa
  // Every stored frame whole, counters rising.
  const std::uint8_t* data = file.m_Measurement.GetData();
  int previous = -1;
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = data + f * kLiveTestFrame;
    ASSERT_EQ(frame[0], 'D');
    ASSERT_EQ(frame[43], 0x0D);
    ASSERT_EQ(frame[44], 0x0A);
    const int counter = frame[1] << 8 | frame[2];
    EXPECT_GT(counter, previous);
    previous = counter;
  }
  ASSERT_TRUE(file.m_Ombr4.IsValid());
  ASSERT_EQ(file.m_Ombr4.GetCount(), static_cast<int>(frames * 20));
  EXPECT_EQ(file.m_Ombr4.GetAt(0), 0x5u);
  EXPECT_EQ(file.m_Serial.Get(), QStringLiteral("011634127856"));
  const COleDateTime start = file.m_DateTime.GetDateTime();
  EXPECT_GE(start.m_dt, before.m_dt - 1.0 / 86400.0);
  EXPECT_LE(start.m_dt, after.m_dt + 1.0 / 86400.0);
}

TEST_F(NadrLiveRecording, ABoxMissingForPartOfTheRecordingLeavesNoWords) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_STATIC_PRESSURE, 20));
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_pBox.load() != nullptr; }));
  m_pBox.load()->SetOpenFails(false);
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->opticalPresent.load(); }));
  ASSERT_TRUE(WaitFrames(60));
  const LIVEMESSAGE* stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED);
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
  EXPECT_GE(file.m_Measurement.GetLength(), 60 * kLiveTestFrame);
  EXPECT_FALSE(file.m_Ombr4.IsValid());
}

TEST_F(NadrLiveRecording, FramesWithBadEndsAreDropped) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_OVER_PRESSURE_SWITCH, 10));
  m_sensor.SetBadFrameEnd(true);
  const int sentAtFault = m_sensor.FramesSent();
  ASSERT_TRUE(m_receiver.WaitFor([&] { return m_sensor.FramesSent() >= sentAtFault + 30; }));
  const LIVEMESSAGE* stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED);
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
  const std::uint32_t frames = file.m_Measurement.GetLength() / kLiveTestFrame;
  EXPECT_GE(frames, 10u);
  EXPECT_LE(frames, static_cast<std::uint32_t>(sentAtFault + 1));  // at most the one under way
  for (std::uint32_t f = 0; f < frames; ++f) EXPECT_EQ(file.m_Measurement.GetData()[f * kLiveTestFrame + 43], 0x0D);
}

// A recording the sensor never began files nothing, and its message says why: a start the
// sensor does not answer, the sensor pulled out or the recording stopped while the start waits
// for its answer.
TEST_F(NadrLiveRecording, ARecordingThatNeverBeganFilesNothingAndSaysWhy) {
  enum class AtStart { Nothing, Unplug, Stop };
  const struct {
    AtStart atStart;
    int text;
  } cases[] = {{AtStart::Nothing, 1831}, {AtStart::Unplug, 1833}, {AtStart::Stop, 1830}};
  Start(true);
  for (const auto& c : cases) {
    ASSERT_TRUE(WaitReady()) << c.text;
    m_sensor.SetIgnoreStart(true);
    m_receiver.messages.clear();
    const int before = m_sensor.CommandCount('S');
    ASSERT_TRUE(m_shared->RequestRecording(NADRTEST_OVER_PRESSURE_SWITCH));
    // Idle readings start the stream too; the recording's start is one after it was taken.
    ASSERT_TRUE(m_receiver.WaitFor(
        [&] { return m_shared->recording == NADRLIVEREC::Taken && m_sensor.CommandCount('S') > before; }));
    if (c.atStart == AtStart::Unplug) m_sensor.Unplug();
    if (c.atStart == AtStart::Stop) EXPECT_TRUE(m_shared->StopRecording());
    ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; }));
    const LIVEMESSAGE told = *m_receiver.Last(WM_PRESSURE_FILE);
    EXPECT_EQ(told.wParam, WPARAM(NADRTEST_OVER_PRESSURE_SWITCH));
    EXPECT_EQ(told.lParam, NADRLIVE_NOT_RECORDED) << told.text.toStdString();
    EXPECT_EQ(told.text.toStdString(), UiTextOfId(c.text).toStdString());
    EXPECT_EQ(m_shared->recording.load(), NADRLIVEREC::Idle);
    EXPECT_FALSE(QDir(NadrTestFolderPath(m_measurement, NADRTEST_OVER_PRESSURE_SWITCH)).exists());
    m_sensor.SetIgnoreStart(false);
    if (c.atStart == AtStart::Unplug) m_sensor.Reconnect();
  }
  // The sensor records again, into the kind's first file.
  ASSERT_TRUE(WaitReady());
  m_receiver.messages.clear();
  ASSERT_TRUE(RecordFrames(NADRTEST_OVER_PRESSURE_SWITCH, 20));
  const LIVEMESSAGE* stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED);
  EXPECT_EQ(stored->text.toStdString(),
            QDir(NadrTestFolderPath(m_measurement, NADRTEST_OVER_PRESSURE_SWITCH)).filePath("00000000.TML").toStdString());
}

// A sensor that lags behind sends a long tail after every stop, also after each idle reading:
// a recording asked for during a tail, and the next one asked for at once after its file, each
// begin once the tail is over and record.
TEST_F(NadrLiveRecording, RecordingsAskedForDuringAStopTailBeginOnceItIsOver) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  m_sensor.SetFramesAfterStop(150);
  // An idle reading's tail is under way (a reading itself takes a frame or two).
  const int sent = m_sensor.FramesSent();
  ASSERT_TRUE(m_receiver.WaitFor([&] { return m_sensor.FramesSent() > sent + 50; }));
  for (const std::uint8_t kind : {NADRTEST_RUPTURE_VALVE, NADRTEST_RELEVELLING}) {
    m_receiver.messages.clear();
    ASSERT_TRUE(RecordFrames(kind, 20)) << kind;
    const LIVEMESSAGE* stored = StopAndWaitStored();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
    CTMLFileBQ1 file;
    ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
    EXPECT_GE(file.m_Measurement.GetLength(), 20 * kLiveTestFrame);
  }
}

// A recording the measurement folder cannot take stays whole under a name of its own, which
// the message names, and the next connection does not remove it.
TEST_F(NadrLiveRecording, ARecordingThatCannotBeStoredIsKeptAndNamed) {
  ASSERT_TRUE(QDir(m_measurement).removeRecursively());
  Start(false);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_OVER_PRESSURE_SWITCH, 20));
  const LIVEMESSAGE* failed = StopAndWaitStored();
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(failed->lParam, NADRLIVE_STORE_FAILED);
  const QString kept = m_dir.filePath(QStringLiteral("Temp/unstored-001.TML"));
  EXPECT_EQ(failed->text, QStringLiteral("Failed to create directory for BQ1 data file!\n") + QDir::toNativeSeparators(kept));
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->deviceState == NADRLIVE_READY; }));
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(kept, kTMLAllRecords));
  EXPECT_GE(file.m_Measurement.GetLength(), 20u * kLiveTestFrame);
}

// A sensor still sending after the stop (a lagging one sends its backlog, then answers the
// stop): the recording holds the frames in the order the sensor sent them, none left out
// between two of them, the stop's tail whole or cut off, never with a hole.
TEST_F(NadrLiveRecording, FramesStillComingAfterTheStopAreStoredWithoutAGap) {
  const struct {
    const char* tail;
    int frames;       // back to back
    std::int64_t ms;  // at the frame period
  } cases[] = {{"a backlog of 150 frames", 150, 0}, {"2.5 s at the frame period", 0, 2500}};
  Start(false);
  for (const auto& c : cases) {
    ASSERT_TRUE(WaitReady()) << c.tail;
    m_receiver.messages.clear();
    m_sensor.SetFramesAfterStop(0);
    m_sensor.SetSendingAfterStop(0);
    ASSERT_TRUE(RecordFrames(NADRTEST_OVER_PRESSURE_SWITCH, 20)) << c.tail;
    m_sensor.SetFramesAfterStop(c.frames);
    m_sensor.SetSendingAfterStop(c.ms);
    const LIVEMESSAGE* stored = StopAndWaitStored();
    ASSERT_NE(stored, nullptr) << c.tail;
    ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << c.tail;
    CTMLFileBQ1 file;
    ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords)) << file.LastError().toStdString();
    const std::span<const std::uint8_t> frames(file.m_Measurement.GetData(), file.m_Measurement.GetLength());
    EXPECT_EQ(frames.size() % kLiveTestFrame, 0u) << c.tail;
    EXPECT_GE(frames.size(), 20 * kLiveTestFrame) << c.tail;
    EXPECT_EQ(CSimBQ1Sensor::FirstGap(frames), std::nullopt) << c.tail;
  }
}

// A sensor that sends on for seconds after every stop, also after each idle reading: each
// recording, asked for whenever the previous one is filed, waits out the tail under way and
// records; none is refused, and the sensor is never taken for one that keeps sending.
TEST_F(NadrLiveRecording, ASensorSendingOnForSecondsAfterEveryStopRecordsEachTime) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  m_sensor.SetSendingAfterStop(2500);
  for (const std::uint8_t kind : {NADRTEST_RUPTURE_VALVE, NADRTEST_RELEVELLING, NADRTEST_STATIC_PRESSURE}) {
    m_receiver.messages.clear();
    ASSERT_TRUE(RecordFrames(kind, 20)) << kind << " " << FileText().toStdString();
    const LIVEMESSAGE* stored = StopAndWaitStored();
    ASSERT_NE(stored, nullptr) << kind;
    ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
    CTMLFileBQ1 file;
    ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
    EXPECT_EQ(CSimBQ1Sensor::FirstGap({file.m_Measurement.GetData(), file.m_Measurement.GetLength()}), std::nullopt);
    EXPECT_EQ(StateCount(NADRLIVE_SENDING), 0u);
  }
}

// A sensor that never falls quiet after a stop: the recording is filed with its frames until
// the tail is cut off, and the thread says the sensor keeps sending; a recording asked for
// during an idle reading's endless tail files nothing and says why. Once the sensor falls quiet
// it is ready and records.
TEST_F(NadrLiveRecording, ASensorThatKeepsSendingIsReportedAndRecordsOnceQuiet) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_RUPTURE_VALVE, 20));
  m_sensor.SetSendingAfterStop(CSimBQ1Sensor::kSendsOn);
  const LIVEMESSAGE* stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
  EXPECT_EQ(CSimBQ1Sensor::FirstGap({file.m_Measurement.GetData(), file.m_Measurement.GetLength()}), std::nullopt);
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->deviceState == NADRLIVE_SENDING; }));
  EXPECT_EQ(StateCount(NADRLIVE_SENDING), 1u);
  EXPECT_TRUE(m_sensor.InTail());
  m_sensor.SetSendingAfterStop(0);
  ASSERT_TRUE(WaitReady());

  m_sensor.SetSendingAfterStop(CSimBQ1Sensor::kSendsOn);
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_sensor.InTail(); }));
  m_receiver.messages.clear();
  ASSERT_TRUE(m_shared->RequestRecording(NADRTEST_STATIC_PRESSURE));
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; }));
  EXPECT_EQ(m_receiver.Last(WM_PRESSURE_FILE)->lParam, NADRLIVE_NOT_RECORDED);
  EXPECT_EQ(m_receiver.Last(WM_PRESSURE_FILE)->text, UiTextOfId(1871));
  EXPECT_FALSE(QDir(NadrTestFolderPath(m_measurement, NADRTEST_STATIC_PRESSURE)).exists());

  m_sensor.SetSendingAfterStop(0);
  ASSERT_TRUE(WaitReady());
  m_receiver.messages.clear();
  ASSERT_TRUE(RecordFrames(NADRTEST_STATIC_PRESSURE, 20));
  stored = StopAndWaitStored();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
}

TEST_F(NadrLiveRecording, AnUnpluggedSensorIsLostAndFoundAgain) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  m_receiver.messages.clear();
  m_sensor.Disconnect();
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->deviceState == NADRLIVE_NO_SENSOR; }));
  m_sensor.Reconnect();
  ASSERT_TRUE(WaitReady());
}

// Pulled out during a recording, without a stop from the user: the recording ends, the
// thread says the sensor was lost and stores what came; plugged in again, the sensor is idle.
TEST_F(NadrLiveRecording, ASensorPulledOutDuringARecordingEndsItAndStoresWhatCame) {
  Start(true);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_RUPTURE_VALVE, 20));
  m_sensor.Unplug();
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; }));
  const LIVEMESSAGE* stored = m_receiver.Last(WM_PRESSURE_FILE);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED) << stored->text.toStdString();
  EXPECT_EQ(m_shared->recording.load(), NADRLIVEREC::Idle);
  const auto lost = std::find_if(m_receiver.messages.begin(), m_receiver.messages.end(), [](const LIVEMESSAGE& m) {
    return m.message == WM_DEVICE_STATE && m.wParam == static_cast<WPARAM>(NADRLIVE_LOST);
  });
  EXPECT_NE(lost, m_receiver.messages.end());
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
  EXPECT_GE(file.m_Measurement.GetLength(), 20 * kLiveTestFrame);
  EXPECT_EQ(file.m_Measurement.GetLength() % kLiveTestFrame, 0u);
  m_sensor.Reconnect();
  ASSERT_TRUE(WaitReady());
  // The simulated sensor takes the program's stop in a thread of its own: waited for, not read
  // at once; no new recording starts.
  EXPECT_TRUE(m_receiver.WaitFor([this] { return !m_sensor.Streaming(); }));
  EXPECT_EQ(m_shared->recording.load(), NADRLIVEREC::Idle);
}

TEST_F(NadrLiveRecording, EndingTheThreadsDuringARecordingStoresIt) {
  Start(true);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_PIPE_RUPTURE_SAFETY, 20));
  m_shared->run = false;  // with the recording still going on
  ASSERT_TRUE(m_shared->WaitFinished(2, 5000));
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; }));
  const LIVEMESSAGE* stored = m_receiver.Last(WM_PRESSURE_FILE);
  ASSERT_EQ(stored->lParam, NADRLIVE_STORED);
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(stored->text, kTMLAllRecords));
  EXPECT_GE(file.m_Measurement.GetLength(), 20 * kLiveTestFrame);
}

// A stop's tail (frames still coming) is no time for the next recording: asked for then, it
// is refused; asked for once the first is filed, it becomes a file of its own kind.
TEST_F(NadrLiveRecording, TheNextRecordingIsTakenOnlyOnceThePreviousIsFiled) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(RecordFrames(NADRTEST_HAND_PUMP_RELIEF_VALVE, 20));
  m_sensor.SetFramesAfterStop(80);
  ASSERT_TRUE(m_shared->StopRecording());
  EXPECT_FALSE(m_shared->RequestRecording(NADRTEST_RELEVELLING));
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_receiver.Last(WM_PRESSURE_FILE) != nullptr; }));
  const LIVEMESSAGE first = *m_receiver.Last(WM_PRESSURE_FILE);
  EXPECT_EQ(first.wParam, WPARAM(NADRTEST_HAND_PUMP_RELIEF_VALVE));
  ASSERT_EQ(first.lParam, NADRLIVE_STORED);
  m_receiver.messages.clear();
  ASSERT_TRUE(RecordFrames(NADRTEST_RELEVELLING, 20));
  const LIVEMESSAGE* second = StopAndWaitStored();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->wParam, WPARAM(NADRTEST_RELEVELLING));
  ASSERT_EQ(second->lParam, NADRLIVE_STORED);
  EXPECT_EQ(second->text, QDir(NadrTestFolderPath(m_measurement, NADRTEST_RELEVELLING)).filePath("00000000.TML"));
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(first.text, kTMLAllRecords));
  EXPECT_GE(file.m_Measurement.GetLength(), 20 * kLiveTestFrame);
}

// A recording withdrawn before the thread took it (the sensor was away meanwhile) is not
// begun later: the stop says nothing was recorded, and no file comes.
TEST_F(NadrLiveRecording, ARecordingStoppedBeforeTheThreadTookItIsNeverBegun) {
  Start(false);
  ASSERT_TRUE(WaitReady());
  m_sensor.Disconnect();
  ASSERT_TRUE(m_receiver.WaitFor([this] { return m_shared->deviceState == NADRLIVE_NO_SENSOR; }));
  ASSERT_TRUE(m_shared->RequestRecording(NADRTEST_RUPTURE_VALVE));
  EXPECT_FALSE(m_shared->StopRecording());
  m_receiver.messages.clear();
  m_sensor.Reconnect();
  ASSERT_TRUE(WaitReady());
  // Idle values after the connection: the thread went on idle, not into a recording.
  ASSERT_TRUE(m_receiver.WaitFor([this] {
    const LIVEMESSAGE* value = m_receiver.Last(WM_PRESSURE_VALUE);
    return value != nullptr && value->lParam == 0;
  }));
  EXPECT_EQ(m_receiver.Last(WM_PRESSURE_FILE), nullptr);
  EXPECT_FALSE(m_sensor.Streaming());
  EXPECT_EQ(m_shared->recording.load(), NADRLIVEREC::Idle);
}
}  // namespace
