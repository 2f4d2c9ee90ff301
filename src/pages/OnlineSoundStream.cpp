#include <QFile>

#include <array>
#include <optional>
#include <string>

#include "core/LanguageStrings.h"
#include "devices/SoundMeter/CSoundMeterDevice.h"
#include "pages/OnlineDeviceLoop.h"
#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineStreams.h"
#include "platform/CClock.h"
#include "platform/COleDateTime.h"
#include "platform/Messaging.h"
#include "platform/SiUSBXp.h"
#include "platform/WindowMessages.h"
#include "tml/CTMLFileSound.h"
#include "devices/SiDeviceSearch.h"

namespace {
constexpr char kSoundRecordMark = 'N';
constexpr int kSoundRecordSize = 15;
// The sound level meter stands in the sync files under an identity of its own.
constexpr std::array<uint8_t, 6> kSoundMeterIdentity = {'A', 'Z', '8', '9', '2', '2'};

struct SOUNDMETERFOUND {
  uint32_t index = 0;
  CSoundMeterDevice::MODEL model = CSoundMeterDevice::MODEL_TEXT;
};

// The first USBXpress device, by index, whose serial-number string names a supported meter.
std::optional<SOUNDMETERFOUND> FindSoundMeter() {
  std::string serial;
  const int index = FindSiDeviceBySerial(
      [](const std::string& text) { return CSoundMeterDevice::ModelOfSerial(text).has_value(); }, &serial);
  if (index < 0) return std::nullopt;
  return SOUNDMETERFOUND{static_cast<uint32_t>(index), *CSoundMeterDevice::ModelOfSerial(serial)};
}

bool BeginSoundFile(CTMLFileSound& file, const MEASSHARED& page, const QString& path) {
  QFile::remove(path);
  return file.m_Version.SetVersion(1.0f) && file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime()) &&
         file.m_ID.SetID(page.MeasurementId()) && file.BeginStreamingSave(path);
}

// One level record: 'N', milliseconds since the start (u32 LE), the meter's level text.
std::array<uint8_t, kSoundRecordSize> SoundRecord(uint32_t ms, const SOUNDLEVELTEXT& text) {
  std::array<uint8_t, kSoundRecordSize> record{static_cast<uint8_t>(kSoundRecordMark), static_cast<uint8_t>(ms),
                                               static_cast<uint8_t>(ms >> 8), static_cast<uint8_t>(ms >> 16),
                                               static_cast<uint8_t>(ms >> 24)};
  std::copy(text.begin(), text.end(), record.begin() + 5);
  return record;
}

// One recording, from the start to the stored file; the time base is the program's tick
// count, taken when each level was read. A page that closes meanwhile ends the recording
// at once, and it is stored as a stop stores it.
void RecordSound(MEASSHARED& page, CSoundMeterDevice& meter, CTMLFileSound& file, const QString& temporary) {
  MEASDEVICE& dev = page.devices[MEAS_DEV_SOUND];
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  file.m_ID.SetID(page.MeasurementId());
  uint32_t bytes = 0;
  bool writeFailed = false;
  const int64_t start = CClock::Get().TickMs();
  dev.streaming = 1;
  while (page.recording && page.run) {
    if (!meter.WaitForFrame()) {
      meter.Flush();
      continue;
    }
    float level = 0;
    SOUNDLEVELTEXT text{};
    if (!meter.ReadLevel(level, text)) continue;
    const auto ms = static_cast<uint32_t>(CClock::Get().TickMs() - start);
    const std::array<uint8_t, kSoundRecordSize> record = SoundRecord(ms, text);
    if (!file.Write(record.data(), kSoundRecordSize)) {
      writeFailed = true;
      break;
    }
    bytes += kSoundRecordSize;
    dev.lastCounter = static_cast<int>(ms);
    if (bytes % (kSoundRecordSize * kSoundLiveEvery) == 0 && dev.displayReady)
      PostMessage(page.receiver, WM_MEAS_SOUND_DATA, ms, static_cast<LPARAM>(level));
  }
  dev.streaming = 0;
  file.m_DateTime.Rewrite(file);
  file.m_ID.Rewrite(file);
  const bool saved = !writeFailed && file.EndStreamingSave(bytes);
  page.FileRecording(saved, temporary, nullptr, QStringLiteral("Sound"), QString(), WM_ADD_SOUND_FILE,
                     QStringLiteral("Failed to store sound data file!"));
}

// Sets the meter's state, posting only a change.
void SetSoundState(MEASSHARED& page, int state) {
  if (page.devices[MEAS_DEV_SOUND].state != state) page.SetState(MEAS_DEV_SOUND, state);
}

// One pass: find a meter, open it, open the streaming file, then watch for frames: the
// meter is ready while frames come, and records once the page's recording flag is set. A
// meter that misses a frame while idle is closed and searched again.
void SoundDevicePass(MEASSHARED& page, CSoundMeterDevice& meter, const QString& temporary) {
  const std::optional<SOUNDMETERFOUND> found = FindSoundMeter();
  if (!found) {
    page.SetState(MEAS_DEV_SOUND, MEAS_STATE_ABSENT);
    return;
  }
  page.SetState(MEAS_DEV_SOUND, MEAS_STATE_FOUND);
  meter.SetModel(found->model);
  if (!meter.Open(found->index)) return;
  PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM1, MEAS_DEV_SOUND, 1);
  PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM2, MEAS_DEV_SOUND, 0);
  CTMLFileSound file;
  if (temporary.isEmpty() || !BeginSoundFile(file, page, temporary)) return;
  page.SetTexts(MEAS_DEV_SOUND, QDateTime(), UiTextOfId(156).leftJustified(12, QLatin1Char(' '), true), kSoundMeterIdentity);
  page.SetState(MEAS_DEV_SOUND, MEAS_STATE_FOUND);
  page.devices[MEAS_DEV_SOUND].streaming = 0;
  while (page.run) {
    const bool answering = meter.WaitForFrame();
    SetSoundState(page, answering ? MEAS_STATE_READY : MEAS_STATE_FOUND);
    meter.Flush();
    CClock::Get().SleepMs(kOnlineDevicePauseMs);
    if (!answering) return;  // the streaming file is dropped with the pass
    if (page.recording) {
      RecordSound(page, meter, file, temporary);
      return;
    }
  }
}
}  // namespace

void RunSoundStream(MEASSHARED& page) {
  RunOnlineDeviceLoop<CSoundMeterDevice>(page, MEAS_DEV_SOUND, QStringLiteral("sound.tml"),
                                         [&page](CSoundMeterDevice& meter, const QString& temporary) {
                                           SoundDevicePass(page, meter, temporary);
                                           meter.CloseIfOpen();
                                         });
}
