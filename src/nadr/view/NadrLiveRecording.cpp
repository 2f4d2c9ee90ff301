#include "nadr/view/NadrLiveRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "devices/BQ1/CBQ1Device.h"
#include "devices/Ombr4/COmbr4.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/CClock.h"
#include "platform/FileMove.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/TMLRecordFlags.h"

namespace {

// A finished recording that could not be stored is kept beside the temporary file under a
// name of its own, so the next connection, which starts a new temporary file, leaves it
// alone; the view's folder then outlives the view. Returns where it is.
QString KeepUnstoredLiveRecording(const QString& path) {
  const QDir folder = QFileInfo(path).dir();
  for (int n = 1; n < 1000 && QFile::exists(path); ++n) {
    const QString kept = folder.filePath(QStringLiteral("unstored-%1.TML").arg(n, 3, 10, QLatin1Char('0')));
    if (MoveFileNoReplace(path, kept).ok()) return kept;
  }
  return path;
}
constexpr std::uint32_t kLiveFrameSize = 45;
constexpr std::uint32_t kLiveFrameTail = 44;  // what follows the 'D'
constexpr int kLiveSamplesPerFrame = 20;
constexpr int kLiveDSearchBytes = 90;
constexpr int kLiveReadAttempts = 20;
constexpr float kLiveNoPressure = -100.0f;
constexpr std::int64_t kLiveIdlePauseMs = 100;
constexpr std::int64_t kLiveCyclePauseMs = 20;
// A search that found no frame start waits this long before the next, so that a sensor that
// went silent or away does not keep the thread spinning.
constexpr std::int64_t kLiveEmptySearchPauseMs = 10;
// A stop's tail: a lagging sensor sends its backlog after a stop and answers the stop only
// then. A tail is waited out as long as bytes come; a sensor still sending kLiveTailMs after
// a stop keeps sending (it does not take the stop): a recording's tail is cut there, a
// recording's start gives up, and the idle wait goes on with the view told.
constexpr std::int64_t kLiveTailMs = 5000;
// Nothing came for this long after a stop the sensor did not answer: it is quiet.
constexpr std::int64_t kLiveQuietMs = 30;
// A recording's tail ends with the stop's answer; without one, once nothing has come for this
// long (a backlog may pause). The view's close takes a tail for kLiveCloseTailMs at most.
constexpr std::int64_t kLiveTailQuietMs = 200;
constexpr std::int64_t kLiveCloseTailMs = 1000;
// How often a recording's tail looks for more bytes.
constexpr std::int64_t kLiveTailLookMs = 5;
// Starts the quiet sensor does not answer are tried for this long in all.
constexpr std::int64_t kLiveStartMs = 3000;
// Why a recording that never began files nothing.
constexpr int kLiveTextStoppedBeforeStart = 1830;
constexpr int kLiveTextStartRefused = 1831;
constexpr int kLiveTextStoppedBeforeValue = 1832;
constexpr int kLiveTextLostBeforeValue = 1833;
constexpr int kLiveTextKeepsSending = 1871;
constexpr int kLiveOpticalOpenPauseMs = 20;
constexpr int kLiveOpticalIdlePauseMs = 100;

std::uint16_t LiveBigEndian(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void PostDeviceState(NADRLIVESHARED& shared, int state) {
  shared.deviceState = state;
  shared.Post(WM_DEVICE_STATE, static_cast<WPARAM>(state), 0);
}

// Bytes waiting in the sensor's receive queue; nothing when the question failed.
std::optional<std::uint32_t> LiveQueued(SI_HANDLE handle) {
  std::uint32_t queued = 0, status = 0;
  if (handle == nullptr || SI_CheckRXQueue(handle, &queued, &status) != SI_SUCCESS) return std::nullopt;
  return queued;
}

enum class LIVESTREAM { Frame, StopAnswered, Nothing };

// Reads single bytes until a 'D' (a frame begins), at most `most`; a failed or empty read ends
// it. With `stopSent` the stop's answer, 'X' CR LF, ends the stream; `answer` counts its bytes
// seen so far, also across calls.
LIVESTREAM NextInStream(SI_HANDLE handle, bool stopSent, std::uint32_t most, int& answer) {
  for (std::uint32_t i = 0; i < most; ++i) {
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    if (SI_Read(handle, &byte, 1, &got) != SI_SUCCESS || got != 1) return LIVESTREAM::Nothing;
    if (byte == 'D') return LIVESTREAM::Frame;
    constexpr std::uint8_t kAnswer[] = {'X', 0x0D, 0x0A};
    answer = byte == kAnswer[answer] ? answer + 1 : byte == 'X' ? 1 : 0;
    if (stopSent && answer == 3) return LIVESTREAM::StopAnswered;
  }
  return LIVESTREAM::Nothing;
}

enum class LIVEQUIET { Quiet, GaveUp, Gone, KeepsSending };

// Waits until the sensor sends nothing more. One that answered its last stop is quiet at once.
// One still sending after a stop (a lagging sensor drains its backlog and answers no command
// until it is done) is waited out as long as bytes come: they are dropped and the stop is
// repeated, until nothing has come for kLiveQuietMs. Once it has sent for kLiveTailMs, a
// `bounded` wait gives up (KeepsSending); any other goes on and tells the view. Gone when the
// queue can no longer be asked (pulled out), GaveUp as soon as `giveUp` holds. The sensor is
// opened when closed (its description reads close it).
LIVEQUIET LetSensorFallQuiet(NADRLIVESHARED& shared, CBQ1Device& device, const std::function<bool()>& giveUp,
                             bool bounded) {
  if (!device.IsOpen() && !device.Open(device.FindDevice())) return LIVEQUIET::Gone;
  const SI_HANDLE handle = device.Handle();
  const std::int64_t since = CClock::Get().TickMs();
  for (;;) {
    if (giveUp()) return LIVEQUIET::GaveUp;
    std::optional<std::uint32_t> queued = LiveQueued(handle);
    if (queued && *queued == 0 && !device.StreamStopped()) {
      CClock::Get().SleepMs(kLiveQuietMs);
      queued = LiveQueued(handle);
    }
    if (!queued) return LIVEQUIET::Gone;
    if (*queued == 0) return LIVEQUIET::Quiet;
    if (CClock::Get().TickMs() - since > kLiveTailMs) {
      if (bounded) return LIVEQUIET::KeepsSending;
      if (shared.deviceState != NADRLIVE_SENDING) PostDeviceState(shared, NADRLIVE_SENDING);
    }
    device.StopMeasurement();
    SI_FlushBuffers(handle, true, true);
    CClock::Get().SleepMs(kLiveEmptySearchPauseMs);
  }
}

enum class LIVESTART { Started, Stopped, Refused, Gone, KeepsSending };

// Starts the stream of a recording once the sensor is quiet. A start the quiet sensor did not
// answer is tried again, for kLiveStartMs in all: a backlog that went on after a pause hides
// the answer.
LIVESTART StartRecordingStream(NADRLIVESHARED& shared, CBQ1Device& device) {
  const auto stopped = [&shared] { return !shared.RecordingGoesOn() || !shared.run; };
  std::int64_t refusedMs = 0;
  for (;;) {
    switch (LetSensorFallQuiet(shared, device, stopped, true)) {
      case LIVEQUIET::GaveUp: return LIVESTART::Stopped;
      case LIVEQUIET::Gone: return LIVESTART::Gone;
      case LIVEQUIET::KeepsSending: return LIVESTART::KeepsSending;
      case LIVEQUIET::Quiet: break;
    }
    const std::int64_t before = CClock::Get().TickMs();
    if (device.StartMeasurement()) return LIVESTART::Started;
    if (stopped()) return LIVESTART::Stopped;
    if (!LiveQueued(device.Handle())) return LIVESTART::Gone;
    refusedMs += CClock::Get().TickMs() - before;
    if (refusedMs > kLiveStartMs) return LIVESTART::Refused;
  }
}

void RegisterPressureSensors(const QString& path) {
  CTMLFileBQ1 file;
  if (!file.Load(path, kTMLAllRecords)) return;
  for (const SENSORREPORTITEM& sensor : file.m_arrSensorItems.Snapshot())
    AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                        sensor.version, g_nDefaultCalibDays);
}

// Adds the optical words to the finished file when there is one for every sample.
void AddOpticalWords(const QString& path, const std::vector<std::uint32_t>& words, std::uint32_t bytes) {
  if (words.empty() || words.size() * kLiveFrameSize / kLiveSamplesPerFrame != bytes) return;
  CTMLFileBQ1 file;
  if (!file.Load(path, kTMLAllRecords)) return;
  if (!file.m_Ombr4.SetSize(static_cast<int>(words.size()))) return;
  for (std::size_t i = 0; i < words.size(); ++i) file.m_Ombr4.SetAt(static_cast<int>(i), words[i]);
  file.m_Ombr4.SetValid(true);
  file.Save(path);
}

// One recording on the open sensor, from the start command to the stored file. A recording
// that got no frame files nothing: its message says why.
void RecordPressure(NADRLIVESHARED& shared, CBQ1Device& device, CTMLFileBQ1& file) {
  const std::uint8_t kind = shared.testKind;
  // The recording is over when its message goes out; only then may the view ask for the next.
  const auto tell = [&shared, kind](LPARAM outcome, const QString& text) {
    shared.RecordingEnded();
    shared.Post(WM_PRESSURE_FILE, kind, outcome, MakeMessagePayload(text));
  };
  // Not ready until the next connection: the view offers a new recording only then.
  const auto nothingRecorded = [&](bool gone, int text) {
    file.Abort();
    if (gone)
      PostDeviceState(shared, NADRLIVE_NO_SENSOR);
    else
      shared.deviceState = NADRLIVE_STORING;
    tell(NADRLIVE_NOT_RECORDED, UiTextOfId(text));
  };
  const LIVESTART start = StartRecordingStream(shared, device);
  if (start == LIVESTART::Gone) {
    nothingRecorded(true, kLiveTextLostBeforeValue);
    return;
  }
  if (start != LIVESTART::Started) {
    device.StopMeasurement();
    nothingRecorded(false, start == LIVESTART::Stopped        ? kLiveTextStoppedBeforeStart
                           : start == LIVESTART::KeepsSending ? kLiveTextKeepsSending
                                                              : kLiveTextStartRefused);
    return;
  }
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  std::uint32_t bytes = 0;
  std::vector<std::uint32_t> words;
  bool writeFailed = false;
  bool lost = false;
  {
    const SI_HANDLE handle = device.Handle();
    // Once the stop is sent: when, and when the last byte came.
    std::optional<std::int64_t> stopSent;
    std::int64_t lastByte = 0;
    int answer = 0;
    for (;;) {
      const std::int64_t now = CClock::Get().TickMs();
      std::uint32_t most = kLiveDSearchBytes;
      if (!stopSent && (!shared.RecordingGoesOn() || !shared.run)) {
        // The stop goes out once and empties nothing: the frames still on their way (a lagging
        // sensor's backlog) are stored whole, up to the stop's answer that follows them. A
        // recording thus holds every frame the sensor sent until then, without a gap.
        device.SendStop();
        stopSent = lastByte = now;
      }
      if (stopSent) {
        // The tail: only what has come is read, so that a sensor falling quiet ends it; one
        // that keeps sending is cut off, the frames until then whole.
        const std::optional<std::uint32_t> queued = LiveQueued(handle);
        if (!queued || now - *stopSent > (shared.run ? kLiveTailMs : kLiveCloseTailMs)) break;
        if (*queued == 0) {
          if (now - lastByte >= kLiveTailQuietMs) break;
          CClock::Get().SleepMs(kLiveTailLookMs);
          continue;
        }
        lastByte = now;
        most = std::min<std::uint32_t>(most, *queued);
      }
      const LIVESTREAM next = NextInStream(handle, stopSent.has_value(), most, answer);
      if (next == LIVESTREAM::StopAnswered) break;
      if (next == LIVESTREAM::Nothing) {
        if (stopSent) continue;
        // A sensor whose queue can no longer be asked was pulled out: the recording ends with
        // what came until then.
        if (!LiveQueued(handle)) {
          lost = true;
          break;
        }
        SI_FlushBuffers(handle, true, true);
        CClock::Get().SleepMs(kLiveEmptySearchPauseMs);
        continue;
      }
      std::array<std::uint8_t, kLiveFrameSize> frame{};
      frame[0] = 'D';
      std::uint32_t got = 0;
      if (SI_Read(handle, frame.data() + 1, kLiveFrameTail, &got) != SI_SUCCESS || got != kLiveFrameTail ||
          frame[43] != 0x0D || frame[44] != 0x0A)
        continue;
      if (!file.Write(frame.data(), kLiveFrameSize)) {
        writeFailed = true;
        break;
      }
      const bool optical = shared.opticalPresent;
      const std::uint32_t word = shared.opticalWord;
      if (optical) words.insert(words.end(), kLiveSamplesPerFrame, word);
      bytes += kLiveFrameSize;
      if (LiveBigEndian(&frame[1]) % 10 == 0) {
        shared.Post(WM_PRESSURE_VALUE, static_cast<WPARAM>(NadrPressureWParam(NadrPressureOfRaw(LiveBigEndian(&frame[41])))),
                    static_cast<LPARAM>(bytes));
        if (optical) shared.Post(WM_PRESSURE_CHART, word, static_cast<LPARAM>(bytes));
      }
    }
  }
  device.StopMeasurement();
  if (bytes == 0 && !writeFailed) {
    nothingRecorded(lost, lost ? kLiveTextLostBeforeValue : kLiveTextStoppedBeforeValue);
    return;
  }
  // Not ready until the next connection: the view offers a new recording only then.
  if (lost)
    PostDeviceState(shared, NADRLIVE_LOST);
  else
    shared.deviceState = NADRLIVE_STORING;
  const QString path = shared.temporaryPath;
  if (writeFailed || !file.m_DateTime.Rewrite(file) || !file.EndStreamingSave(bytes)) {
    file.Abort();
    tell(NADRLIVE_STORE_FAILED, QStringLiteral("Failed to store BQ1 data file!"));
    return;
  }
  RegisterPressureSensors(path);
  if (shared.opticalPresent) AddOpticalWords(path, words, bytes);
  QString stored, error;
  if (StoreNadrPressureRecording(path, shared.measurementFolder, kind, stored, error))
    tell(NADRLIVE_STORED, stored);
  else
    tell(NADRLIVE_STORE_FAILED, error + QLatin1Char('\n') + QDir::toNativeSeparators(KeepUnstoredLiveRecording(path)));
}

// Steps of one connection: found, opened, described, file begun, idle, recording.
void PressureCycle(NADRLIVESHARED& shared) {
  CTMLFileBQ1 file;
  CBQ1Device device;
  const int index = device.FindDevice();
  if (index < 0) {
    PostDeviceState(shared, NADRLIVE_NO_SENSOR);
    return;
  }
  PostDeviceState(shared, NADRLIVE_FOUND);
  if (!device.Open(index)) return;
  // The tail of a stream the sensor still sends would garble the description read next.
  if (LetSensorFallQuiet(shared, device, [&shared] { return !shared.run; }, false) != LIVEQUIET::Quiet) return;
  const COleDateTime calibration = device.GetCalibrationDate();
  const COleDateTime production = device.GetProductionDate();
  const QString serial = device.GetSerialNumber();
  const float version = device.GetFirmwareVersion();
  PostDeviceState(shared, NADRLIVE_FOUND);

  QFile::remove(shared.temporaryPath);
  file.m_Version.SetVersion(version);
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  file.m_CalibDate.Set(calibration);
  file.m_ProdDate.Set(production);
  file.m_Serial.Set(serial);
  if (!file.BeginStreamingSave(shared.temporaryPath)) return;
  PostDeviceState(shared, NADRLIVE_READY);

  // A recording the view withdrew before it was taken leaves the thread idle.
  while (!shared.TakeRecording()) {
    if (!shared.run) {
      file.Abort();
      return;
    }
    float pressure = kLiveNoPressure;
    // A recording that is wanted meanwhile begins at once; the misses then count for nothing.
    // Each read waits for the tail of the one before (a read starts and stops the stream).
    const auto wanted = [&shared] { return !shared.run || shared.RecordingWanted(); };
    for (int attempt = 0; attempt < kLiveReadAttempts && pressure == kLiveNoPressure && !wanted(); ++attempt) {
      if (LetSensorFallQuiet(shared, device, wanted, false) != LIVEQUIET::Quiet) continue;
      if (shared.deviceState == NADRLIVE_SENDING) PostDeviceState(shared, NADRLIVE_READY);
      pressure = device.ReadPressure();
    }
    if (!shared.run || (shared.RecordingWanted() && pressure == kLiveNoPressure)) continue;
    if (pressure == kLiveNoPressure) {
      PostDeviceState(shared, NADRLIVE_NO_SENSOR);
      file.Abort();
      return;
    }
    shared.Post(WM_PRESSURE_VALUE, static_cast<WPARAM>(NadrPressureWParam(pressure)), 0);
    CClock::Get().SleepMs(kLiveIdlePauseMs);
  }
  RecordPressure(shared, device, file);
}
}  // namespace

bool NADRLIVESHARED::RequestRecording(std::uint8_t kind) {
  if (recording != NADRLIVEREC::Idle) return false;
  // The kind first: the thread reads it once it has taken the recording.
  testKind = kind;
  NADRLIVEREC idle = NADRLIVEREC::Idle;
  return recording.compare_exchange_strong(idle, NADRLIVEREC::Wanted);
}

bool NADRLIVESHARED::StopRecording() {
  NADRLIVEREC state = NADRLIVEREC::Wanted;
  if (recording.compare_exchange_strong(state, NADRLIVEREC::Idle)) return false;
  // Taken: the thread stops. Anything else: the thread has already ended it on its own.
  state = NADRLIVEREC::Taken;
  recording.compare_exchange_strong(state, NADRLIVEREC::Stopping);
  return true;
}

bool NADRLIVESHARED::TakeRecording() {
  NADRLIVEREC wanted = NADRLIVEREC::Wanted;
  return recording.compare_exchange_strong(wanted, NADRLIVEREC::Taken);
}

void NADRLIVESHARED::Post(unsigned message, WPARAM wParam, LPARAM lParam, MessagePayloadPtr payload) {
  std::lock_guard lock(m_lock);
  if (m_pReceiver != nullptr) PostMessage(m_pReceiver, message, wParam, lParam, std::move(payload));
}

void NADRLIVESHARED::SetReceiver(QObject* receiver) {
  std::lock_guard lock(m_lock);
  m_pReceiver = receiver;
}

void NADRLIVESHARED::Finished() {
  {
    std::lock_guard lock(m_lock);
    ++m_nFinished;
  }
  m_finishedChanged.notify_all();
}

bool NADRLIVESHARED::WaitFinished(int threads, int realMs) {
  std::unique_lock lock(m_lock);
  return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_nFinished >= threads; });
}

int NadrPressureWParam(float bar) {
  const float scaled = bar * 100.0f * 1000.0f;
  return static_cast<int>(scaled);
}

float NadrPressureOfRaw(std::uint16_t raw) { return static_cast<float>(CBQ1Device::PressureFromCounts(raw)); }

void RunNadrPressureThread(std::shared_ptr<NADRLIVESHARED> shared) {
  while (shared->run) {
    PressureCycle(*shared);
    if (shared->run) CClock::Get().SleepMs(kLiveCyclePauseMs);
  }
  shared->Finished();
}

void RunNadrOpticalInputThread(std::shared_ptr<NADRLIVESHARED> shared) {
  NADRLIVESHARED& s = *shared;
  std::unique_ptr<COmbr4> box = s.makeOpticalBox ? s.makeOpticalBox() : std::make_unique<COmbr4>();
  s.opticalPresent = false;
  s.opticalWord = 0;
  while (s.run) {
    if (!box->Open(s.opticalPort)) {
      s.opticalPresent = false;
      CClock::Get().SleepMs(kLiveOpticalOpenPauseMs);
      continue;
    }
    box->Wake();
    bool reopen = false;
    while (s.run && !reopen) {
      if (!s.RecordingActive()) {
        const int inputs = box->ReadInputs();
        s.opticalPresent = inputs != COmbr4::kNoPort;
        if (inputs == COmbr4::kNoPort) {
          reopen = true;
        } else {
          // Kept idle too, so that a recording's first records carry the inputs' real state.
          s.opticalWord = static_cast<std::uint32_t>(inputs);
          CClock::Get().SleepMs(kLiveOpticalIdlePauseMs);
        }
        continue;
      }
      // Back to back while recording, so that the stored word is as fresh as it can be.
      while (s.run && s.RecordingActive()) {
        const int inputs = box->ReadInputs();
        s.opticalPresent = inputs != COmbr4::kNoPort;
        if (inputs == COmbr4::kNoPort) break;
        s.opticalWord = static_cast<std::uint32_t>(inputs);
      }
      reopen = true;
    }
    box->Close();
    if (s.run) CClock::Get().SleepMs(kLiveOpticalOpenPauseMs);
  }
  box->Close();
  s.Finished();
}

bool StoreNadrPressureRecording(const QString& temporary, const QString& measurementFolder, std::uint8_t kind,
                                QString& stored, QString& error) {
  stored.clear();
  error.clear();
  const QFileInfo measurement(measurementFolder);
  const QString folder = NadrTestFolderPath(measurementFolder, kind);
  const QFileInfo test(folder);
  const bool inside = !folder.isEmpty() && measurement.isDir() && !measurement.isSymLink() &&
                      QDir::cleanPath(test.absolutePath()) == QDir::cleanPath(measurement.absoluteFilePath());
  if (!inside || test.isSymLink() || (!test.isDir() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir())) {
    error = UiTextOfId(1210);
    return false;
  }
  if (!MoveToFirstFreeTMLNumber(temporary, folder, stored).ok()) {
    error = UiTextOfId(1211);
    return false;
  }
  return true;
}
