// Fuzz target for the acceleration-device, sound level and sync files: any bytes parsed as
// each of them with several record-selection words, then every value read as a view
// would read it. The sync file also goes through a sync-file set in two slots, so that
// the time mapping walks fuzzed tables. The first bytes of the input double as channel
// rates, so that sample sweeps run with layouts other than the file's own.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileVR3.h"

namespace {
std::uint16_t Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
  return at + 1 < size ? static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
}

void SweepSamples(const CTMLVR3ItemContinousData& data) {
  for (int ch = -1; ch <= 4; ++ch) {
    const int count = std::min(data.GetSampleCount(ch), 20000);
    for (int i = 0; i <= count; ++i) (void)data.GetValue(static_cast<std::uint32_t>(i), ch);
  }
}

void TouchVR3(CTMLFileVR3& file, const std::uint8_t* data, std::size_t size) {
  (void)file.m_Parameters.GetSerialText();
  (void)file.m_Parameters.GetCalibDate().ToQDateTime();
  (void)file.m_Parameters.GetDeviceType();
  for (std::uint8_t axis = 0; axis < 5; ++axis) {
    (void)file.m_Parameters.RawToAcceleration(axis, 0, 65535, 32768, 1, axis % 2 == 0);
  }
  (void)file.m_ID.GetID();
  (void)file.m_Comment.Get();
  (void)file.m_arrSensorItems.Snapshot();
  SweepSamples(file.m_Measurement);
  file.m_Measurement.SetSampleRates(Word(data, size, 0), Word(data, size, 2), Word(data, size, 4), Word(data, size, 6));
  SweepSamples(file.m_Measurement);
}

void TouchSound(const CTMLFileSound& file) {
  double time = 0;
  double level = 0;
  for (std::uint32_t i = 0; i <= file.m_Measurement.GetSampleCount(); ++i) (void)file.m_Measurement.GetSample(i, time, level);
  (void)file.m_ID.GetID();
}

void TouchSync(const CTMLFileSync& file) {
  SYNCITEMDEF entry;
  std::uint16_t running = 0;
  for (std::uint32_t i = 0; i <= file.m_SyncTable.GetCount(); ++i) {
    if (file.m_SyncTable.GetEntry(i, entry, running)) (void)file.m_SyncTable.FindEntry(entry.nSenderIndex, entry);
  }
  std::uint16_t rate = 0;
  (void)file.m_CounterRate.GetRate(rate);
  CSyncFileSet::DeviceID id{};
  (void)file.m_Itself.GetID(id);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  bool syncLoads = false;
  for (const std::uint32_t flags : {0xFFFFu, 0x1u, 0xFFFEu}) {
    CTMLFileVR3 vr3;
    (void)vr3.ParseBytes(bytes, flags);
    TouchVR3(vr3, data, size);
    CTMLFileSound sound;
    (void)sound.ParseBytes(bytes, flags);
    TouchSound(sound);
    CTMLFileSync sync;
    syncLoads = sync.ParseBytes(bytes, flags) || syncLoads;
    TouchSync(sync);
  }

  // The set reads files: only inputs that load as a sync file go through it.
  if (!syncLoads) return 0;
  static QTemporaryDir dir;
  const QString path = dir.filePath("fuzz.SNC");
  QFile out(path);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size()) {
    out.close();
    CSyncFileSet set(QString{});
    (void)set.AddSyncFile(CSyncFileSet::Acceleration, path);
    (void)set.AddSyncFile(CSyncFileSet::Sound, path);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) (void)set.CalcTimeMapping(i, j);
    }
    (void)set.GetTMLPath(CSyncFileSet::Sound);
  }
  return 0;
}
