// The force page's worker: it finds the converter, posts live values and records.
#include <QFile>

#include <array>

#include "core/LanguageStrings.h"
#include "devices/BRK/CBRKDevice.h"
#include "pages/BRKForceStore.h"
#include "pages/CBRKForceDlg.h"
#include "platform/CClock.h"
#include "platform/COleDateTime.h"
#include "platform/Endian.h"
#include "platform/Messaging.h"
#include "tml/CTMLFileBRKForce.h"

namespace {
constexpr int kForceSearchPauseMs = 20;
constexpr int kForceLivePeriodMs = 500;
constexpr int kForcePauseStepMs = 20;
constexpr float kForceFileVersion = 1.0f;

WPARAM ForceWParam(int newtons) { return static_cast<WPARAM>(static_cast<intptr_t>(newtons)); }
}  // namespace

void CBRKForceDlg::ForceThread() {
  CBRKDevice device;
  while (m_bAlive) {
    PostMessage(this, WM_DEVICE_STATE, 0, 0);
    const int index = device.FindDevice();
    if (index >= 0) {
      PostMessage(this, WM_DEVICE_STATE, 0, 1);
      if (device.Open(index) && device.ReadConstants()) RunConverter(device);
    }
    device.Close();
    if (m_bAlive) CClock::Get().SleepMs(kForceSearchPauseMs);
  }
  device.Close();
  m_bFinished = 1;
}

void CBRKForceDlg::PauseLive(int ms) const {
  for (int slept = 0; slept < ms && m_bAlive && !m_bRecord; slept += kForcePauseStepMs)
    CClock::Get().SleepMs(std::min(kForcePauseStepMs, ms - slept));
}

void CBRKForceDlg::RunConverter(CBRKDevice& device) {
  while (m_bAlive) {
    if (m_bRecord) {
      RecordForce(device);
      return;  // the converter is searched and opened again after every recording
    }
    const double signal = device.ReadSample();
    if (signal == CBRKDevice::kNoSample) return;  // unplugged or out of step: search again
    PostMessage(this, WM_FORCE_VALUE, ForceWParam(WholeNewtons(signal * m_fRange / m_fSensitivity)), 0);
    PauseLive(kForceLivePeriodMs);
  }
}

bool CBRKForceDlg::FinishForceFile(CTMLFileBRKForce& file, uint32_t bytes, bool writeFailed) {
  if (!writeFailed && file.m_Measurement.PatchLength(file, bytes) && file.WriteEndOfFile() && file.Close()) return true;
  file.Abort();
  return false;
}

void CBRKForceDlg::RecordForce(CBRKDevice& device) {
  const QString path = RecordingPath(++m_nRecordings);
  if (!path.isEmpty()) QFile::remove(path);
  // The values of the whole recording are those at its start; the header records are written
  // with them once and never grow or shrink afterwards.
  const float range = m_fRange;
  const float sensitivity = m_fSensitivity;
  const double tare = m_dTare;
  QString serial, id;
  {
    std::lock_guard lock(m_textLock);
    serial = m_strSerial;
    id = m_strId;
  }
  CTMLFileBRKForce file;
  bool begun = !path.isEmpty() && file.m_Version.SetVersion(kForceFileVersion) &&
               file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime()) && file.m_Serial.Set(serial) &&
               file.m_Factor.Set(sensitivity) && file.m_Tare.Set(tare) && file.m_Range.Set(range) && file.m_ID.SetID(id);
  for (int k = 0; begun && k < CTMLFileBRKForce::kConverterConstants; ++k)
    begun = file.m_ConverterConstants.SetAt(k, double(device.m_nConstants[size_t(k)]));
  file.m_ConverterConstants.SetValid(begun);
  begun = begun && file.BeginStreamingSave(path);
  if (!begun) {
    ReportStoreFailure(ForceStoreFailureText(FORCESTORE::MoveFailed));
    // Nothing can be recorded: wait for the user to stop.
    while (m_bAlive && m_bRecord) CClock::Get().SleepMs(kForcePauseStepMs);
    return;
  }
  if (!device.StartStream()) {
    file.Abort();
    return;
  }
  uint32_t bytes = 0;
  bool writeFailed = false;
  // A page that closes meanwhile ends the recording, which is stored as a stop stores it.
  while (m_bRecord && m_bAlive) {
    double signal = 0;
    const BRKSTREAM got = device.ReadStreamSample(signal);
    if (got == BRKSTREAM::Lost) break;  // what was recorded so far is kept
    if (got != BRKSTREAM::Sample) continue;
    const double force = signal * range / sensitivity - tare;
    std::array<uint8_t, 8> sample{};
    endian::StoreF64LE(sample.data(), force);
    if (!file.Write(sample.data(), int64_t(sample.size()))) {
      writeFailed = true;
      break;
    }
    bytes += uint32_t(sample.size());
    if (m_bShowSamples) PostMessage(this, WM_FORCE_RECORDED, ForceWParam(WholeNewtons(force)), LPARAM(bytes));
  }
  device.StopStream();
  if (bytes == 0 && !writeFailed) {
    // Not one usable sample came in (all broken, or none at all): there is nothing to file.
    file.Abort();
    ReportStoreFailure(UiTextOfId(842));
    return;
  }
  if (!FinishForceFile(file, bytes, writeFailed)) {
    ReportStoreFailure(ForceStoreFailureText(FORCESTORE::MoveFailed));
    return;
  }
  StoreRecording(path);
}

void CBRKForceDlg::StoreRecording(const QString& recording) {
  const FORCESTORERESULT stored = StoreForceRecording(recording, m_nDataID);
  if (stored.status != FORCESTORE::Stored) {
    ReportStoreFailure(ForceStoreFailureText(stored.status), recording);
    return;
  }
  PostMessage(this, WM_ADD_FORCE_FILE, static_cast<WPARAM>(m_nDataID), 0, MakeMessagePayload(stored.path));
}
