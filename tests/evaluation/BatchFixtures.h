#pragma once
// Recordings for the batch evaluation tests: acceleration-device files of a recorder lying
// still (with a sound level file and its sync files when asked for), ride-analysis files,
// and sync files with chosen counters.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "evaluation/RideImportFiles.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLSyncItemTable.h"

namespace batchtest {

inline constexpr double kG = 9.80665;
// Counts for 2 g: one count is 2 x 9.80665 / 2000 m/s^2.
inline constexpr std::uint16_t kGain = 2000;
inline constexpr RIDEIMPORTDEVICEID kRecorderId = {0x00, 0x36, 0x01, 0x02, 0x03, 0x04};

// The raw accelerations of channels 0..2 at sample i (gravity included).
using RAWACCELERATION = std::function<std::array<double, 3>(int i)>;

struct RIDEFILE {
  int samples = 3000;
  std::uint16_t rate = 1000;          // of channels 0..2 (stored rate; records stay 1 ms)
  std::array<float, 9> axis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::uint8_t channels = 0x07;       // byte 64: bit 0 X, 1 Y, 2 Z
  RAWACCELERATION acceleration = [](int) { return std::array<double, 3>{0.0, 0.0, kG}; };
  QString id = QStringLiteral("RIDE 7");
  COleDateTime date = COleDateTime(2024, 5, 6, 7, 8, 9);
  // Sound levels (time in ms, level in dB); none: no sound file.
  std::vector<RIDEIMPORTSOUNDLEVEL> sound;
};

// Writes the recording (records of 1 ms; a channel rate below 1000 Hz spans several records)
// and, with sound levels, target.SND, target.SNC and target.SND.SNC.
inline bool WriteRide(const QString& target, const RIDEFILE& f) {
  CONVERTEDRIDE ride;
  RIDEIMPORTHEADER& h = ride.header;
  h.version = 1.0f;
  h.date = f.date;
  h.id = f.id;
  h.parameters.wOffset = {kImportZeroPoint, kImportZeroPoint, kImportZeroPoint, kImportZeroPoint};
  h.parameters.wGain = {kGain, kGain, kGain, kGain};
  h.parameters.fAxis = f.axis;
  h.parameters.wReserved64 = f.channels;
  h.parameters.wRate = {f.rate, f.rate, f.rate, static_cast<std::uint16_t>(6 * f.rate)};
  h.parameters.bySerial = kRecorderId;
  ride.device = kRecorderId;
  const int perSample = 1000 / f.rate;
  const int records = f.samples * perSample;
  QString error;
  if (!ride.Allocate(static_cast<std::uint32_t>(records), !f.sound.empty(), kImportZeroPoint, error)) return false;
  for (int r = 0; r < records; ++r) {
    const std::array<double, 3> a = f.acceleration(r / perSample);
    ride.x[r] = RawWordOf(a[0], kGain, kImportZeroPoint, ride.clippedSamples);
    ride.y[r] = RawWordOf(a[1], kGain, kImportZeroPoint, ride.clippedSamples);
    ride.z[r] = RawWordOf(a[2], kGain, kImportZeroPoint, ride.clippedSamples);
  }
  ride.hasSound = !f.sound.empty();
  ride.sound = f.sound;
  return WriteConvertedRide(target, ride).ok;
}

// A sync file of one device: its id, counter rate and events (sender, event number, counter).
struct SYNCEVENT {
  RIDEIMPORTDEVICEID sender;
  std::int16_t number;
  std::uint32_t counter;
};
inline bool WriteSync(const QString& path, const RIDEIMPORTDEVICEID& own, std::uint16_t rate,
                      const std::vector<SYNCEVENT>& events) {
  CTMLFileSync sync;
  if (!sync.m_Version.SetVersion(1.0f) || !sync.m_DateTime.SetDateTime(COleDateTime(2024, 5, 6, 7, 8, 9)) ||
      !sync.m_ID.SetID(QStringLiteral("RIDE 7")) || !sync.m_Itself.SetID(own) || !sync.m_CounterRate.SetRate(rate))
    return false;
  QFile::remove(path);
  if (!sync.BeginStreamingSave(path)) return false;
  QByteArray table;
  for (std::size_t i = 0; i < events.size(); ++i) {
    SYNCITEMDEF entry;
    entry.wIndex = static_cast<std::uint16_t>(i);
    entry.bySenderID = events[i].sender;
    entry.nSenderIndex = events[i].number;
    entry.dwCounter = events[i].counter;
    std::uint8_t bytes[CTMLSyncItemTable::kEntrySize];
    CTMLSyncItemTable::EncodeEntry(entry, bytes);
    table.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  }
  return sync.Write(table.constData(), static_cast<std::uint32_t>(table.size())) &&
         sync.EndStreamingSave(static_cast<std::uint32_t>(table.size()));
}

// Sync files that put the sound level meter's start `delayMs` after the recorder's: the
// recorder logs the meter's events at 1000 + delay and 5000 + delay, the meter at 1000 and 5000.
inline bool WriteDelayedSoundSync(const QString& target, std::uint32_t delayMs) {
  const std::vector<SYNCEVENT> recorder = {{kImportSoundMeterID, 0, 1000 + delayMs}, {kImportSoundMeterID, 1, 5000 + delayMs}};
  const std::vector<SYNCEVENT> meter = {{kImportSoundMeterID, 0, 1000}, {kImportSoundMeterID, 1, 5000}};
  return WriteSync(target + QStringLiteral(".SNC"), kRecorderId, 1000, recorder) &&
         WriteSync(target + QStringLiteral(".SND.SNC"), kImportSoundMeterID, 1000, meter);
}

// A ride-analysis file: raw samples (X, Y, Z, Z without gravity) with offset 0 and factor
// 2000 (raw 1000 = 9.80665 m/s^2); a rate of 0 leaves the rate record out.
inline QByteArray RideAnalysisBytes(const std::vector<std::array<std::int16_t, 3>>& samples, int rate) {
  auto record = [](const char* tag, const QByteArray& payload) {
    QByteArray out = "<";
    const auto length = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
    return out + tag + ">" + payload;
  };
  auto le = [](std::int64_t v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  QByteArray raw;
  for (const auto& s : samples)
    for (std::int16_t v : s) raw += le(v, 2);
  QByteArray b = record("GK_Version", "GK V1.05\r\n") + record("GK_Serial", "GK-1") + record("GK_Date", le(0, 4));
  if (rate != 0) b += record("GK_SampleRate", le(rate, 4));
  b += record("GK_RawData", raw) + record("GK_OFFSET", le(0, 2) + le(0, 2) + le(0, 2)) +
       record("GK_FACTOR", le(2000, 4) + le(2000, 4) + le(2000, 4));
  return b + QByteArray("<\x00\x00\x00\x00" "EndOfFile>", 15);
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace batchtest
