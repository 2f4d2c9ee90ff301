/*
 * Logs the sync points of a recording into one file per device, on a thread of its own.
 * RunSyncFiles waits for the recording flag and hands each recording to RecordSyncFiles, which
 * begins a fresh COnlineSyncSet, makes a pass about every 5 seconds, ends the files and then
 * stores, keeps or removes each one. It learns of the devices through the shared atomics the
 * device threads write (streaming, lastCounter, nominalRate) and publishes the number of sync
 * points back to them.
 */
#include "pages/OnlineSyncFiles.h"

#include <QFile>

#include <algorithm>

#include "pages/OnlineDeviceLoop.h"
#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineStreams.h"
#include "platform/CClock.h"

void COnlineSyncSet::Begin(const std::array<QString, kSyncDevices>& temporaries,
                           const std::array<SYNCDEVICE, kSyncDevices>& devices, const COleDateTime& start,
                           const QString& id) {
  m_devices = devices;
  m_marked = {};
  m_writeFailed = {};
  m_nextIndex = {};
  m_syncNumber = {};
  m_bytes = {};
  for (const int d : kSyncOrder) {
    const auto i = static_cast<size_t>(d);
    CTMLFileSync& file = m_files[i];
    QFile::remove(temporaries[i]);
    // The chain stops at the first failure, and an empty path fails at once. The header fields are
    // set before the streaming save begins; a device whose chain fails stays closed for the whole
    // recording.
    m_open[i] = !temporaries[i].isEmpty() && file.m_Version.SetVersion(1.0f) && file.m_DateTime.SetDateTime(start) &&
                file.m_ID.SetID(id) && file.m_Itself.SetID(devices[i].identification) &&
                file.m_CounterRate.SetRate(devices[i].counterRate) && file.BeginStreamingSave(temporaries[i]);
  }
}

// With devices 0 and 2 streaming, the first pass writes two entries to each of their files: index
// 0 for device 0's point and index 1 for device 2's, both with sync number 0. The second pass
// writes indexes 2 and 3 with sync number 1. A device that is not streaming neither defines a
// point nor logs one.
void COnlineSyncSet::Pass(const std::array<bool, kSyncDevices>& streaming,
                          const std::array<uint32_t, kSyncDevices>& counters) {
  for (const int source : kSyncOrder) {
    const auto s = static_cast<size_t>(source);
    if (!streaming[s]) continue;
    // Set even when the device's own file is not open, so that the missing file is later reported
    // as a failure instead of being removed silently.
    m_marked[s] = true;
    for (const int target : kSyncOrder) {
      const auto f = static_cast<size_t>(target);
      if (!streaming[f] || !m_open[f] || m_writeFailed[f]) continue;
      SYNCITEMDEF entry;
      entry.wIndex = m_nextIndex[f]++;
      entry.bySenderID = m_devices[s].identification;
      entry.nSenderIndex = static_cast<int16_t>(m_syncNumber[s]);
      entry.dwCounter = counters[f];
      std::array<uint8_t, CTMLSyncItemTable::kEntrySize> bytes{};
      CTMLSyncItemTable::EncodeEntry(entry, bytes.data());
      if (!m_files[f].Write(bytes.data(), static_cast<int64_t>(bytes.size()))) {
        // One failed write ends the file's logging for good; End then reports it as incomplete.
        m_writeFailed[f] = true;
        continue;
      }
      m_bytes[f] += CTMLSyncItemTable::kEntrySize;
    }
    // Raised only after every file has logged the point, so that the same sender and number mean
    // the same moment in all files.
    ++m_syncNumber[s];
  }
}

std::array<bool, kSyncDevices> COnlineSyncSet::End() {
  std::array<bool, kSyncDevices> complete{};
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (!m_open[i]) continue;
    complete[i] = !m_writeFailed[i] && m_files[i].EndStreamingSave(m_bytes[i]);
    // A second End finds nothing open and cannot finish a file twice.
    m_open[i] = false;
  }
  return complete;
}

namespace {
struct SYNCPLACE {
  const char* kind;
  const char* sub;
  const char* failText;
};
// Where each device's sync file goes beside its recording, and the text of a failed store.
constexpr std::array<SYNCPLACE, kSyncDevices> kSyncPlaces = {{
    {"ACC", "VR3", "Failed to store VR3 sync file!"},
    {"Sound", "", "Failed to store sound sync file!"},
    {"Load", "MEAS", "Failed to store TAV snyc file!"},
}};

// Waits until 5 seconds have passed since `passStart`, or the recording ends or the page
// closes. The time is taken from the clock, so that pauses that sleep longer than asked do
// not stretch the interval.
void AwaitNextSyncPass(const MEASSHARED& page, int64_t passStart) {
  const CClock& clock = CClock::Get();
  // Counted from the start of the pass, so the time spent writing is part of the 250 × 20 = 5000
  // ms.
  const int64_t next = passStart + int64_t(kSyncPassPauses) * kOnlineDevicePauseMs;
  while (page.recording && page.run && clock.TickMs() < next)
    clock.SleepMs(std::min<int64_t>(kOnlineDevicePauseMs, next - clock.TickMs()));
}

void RecordSyncFiles(MEASSHARED& page, const std::array<QString, kSyncDevices>& temporaries) {
  COnlineSyncSet set;
  std::array<SYNCDEVICE, kSyncDevices> devices{};
  for (int d = 0; d < kSyncDevices; ++d) devices[static_cast<size_t>(d)].identification = page.Identification(d);
  devices[0].counterRate = static_cast<uint16_t>(page.devices[0].nominalRate.load());
  devices[1].counterRate = 1000;  // milliseconds
  devices[2].counterRate = static_cast<uint16_t>(page.devices[2].nominalRate.load());
  set.Begin(temporaries, devices, COleDateTime::GetCurrentTime(), page.MeasurementId());
  const auto publishSyncPoints = [&] {
    for (size_t d = 0; d < kSyncDevices; ++d) page.devices[d].syncPoints = set.SyncPoints(static_cast<int>(d));
  };
  // Publishes the zeros of the new set, so that the counts of the previous recording do not linger
  // until the first pass.
  publishSyncPoints();
  while (page.recording && page.run) {
    const int64_t passStart = CClock::Get().TickMs();
    // One snapshot serves the whole pass: each file gets the same counter for every point defined
    // in it, whatever the device threads do meanwhile.
    std::array<bool, kSyncDevices> streaming{};
    std::array<uint32_t, kSyncDevices> counters{};
    for (size_t d = 0; d < kSyncDevices; ++d) {
      streaming[d] = page.devices[d].streaming != 0;
      counters[d] = static_cast<uint32_t>(page.devices[d].lastCounter.load());
    }
    set.Pass(streaming, counters);
    publishSyncPoints();
    AwaitNextSyncPass(page, passStart);
  }
  // The files are ended before they are moved, since ending needs the final byte count and
  // completes them at their temporary paths.
  const std::array<bool, kSyncDevices> complete = set.End();
  for (size_t d = 0; d < kSyncDevices; ++d) {
    if (!set.IsMarked(static_cast<int>(d))) {
      QFile::remove(temporaries[d]);  // the device never streamed: nothing to keep
      continue;
    }
    const SYNCPLACE& place = kSyncPlaces[d];
    const QString kind = QString::fromLatin1(place.kind), sub = QString::fromLatin1(place.sub);
    // An incomplete file skips the store and goes straight to KeepUnstored; a complete one gets
    // there only when the store returns no path.
    if (!complete[d] || page.StoreRecording(temporaries[d], kind, sub, QStringLiteral("SNC")).isEmpty())
      page.KeepUnstored(temporaries[d], kind, sub, QStringLiteral("SNC"), QString::fromLatin1(place.failText));
  }
}
}  // namespace

void RunSyncFiles(MEASSHARED& page) {
  // The same three paths serve every recording of the page, which is why a file that could not be
  // stored has to be moved away before the next one begins.
  const std::array<QString, kSyncDevices> temporaries = {page.TemporaryFile(QStringLiteral("accel.snc")),
                                                         page.TemporaryFile(QStringLiteral("sound.snc")),
                                                         page.TemporaryFile(QStringLiteral("load.snc"))};
  while (page.run) {
    if (page.recording)
      RecordSyncFiles(page, temporaries);
    else
      CClock::Get().SleepMs(kOnlineDevicePauseMs);
  }
}
