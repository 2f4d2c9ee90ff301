/*
 * Turns a source file into an acceleration recording with optional sound files.
 * ConvertRideImportFile reads the source whole, lets the caller's converter fill a CONVERTEDRIDE
 * in memory and hands that to WriteConvertedRide. With sound, the companion object has to run
 * Begin, AddSoundLevel for the levels and then Finish before the recording is saved; the recording
 * comes last, and its failure removes the finished companions. Error texts pass upwards in a
 * QString, while the kind of failure is set in ConvertRideImportFile.
 */
#include "evaluation/RideImportFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/LanguageStrings.h"
#include "platform/ReadableFile.h"
#include "platform/Endian.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLFileVR3.h"
#include "tml/CTMLSyncItemTable.h"

namespace {

constexpr double kGravity = 9.80665;
constexpr std::uint32_t kSyncEvents = 6;
constexpr std::uint16_t kMeterRate = 1000;

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::uint32_t ReadFileInfo(const QString& path, COleDateTime& date) {
  const QFileInfo info(path);
  QFile file(path);
  if (!OpenFileForReading(file)) return 0;
  const QDateTime born = info.birthTime();
  date = COleDateTime::FromQDateTime(born.isValid() ? born : info.lastModified());
  // A file of 4 GiB plus 10 bytes yields 10, so the result cannot serve as a size limit. An empty
  // file yields 0 as an unreadable one does, but only the unreadable one leaves `date` untouched.
  return static_cast<std::uint32_t>(static_cast<quint64>(info.size()) & 0xFFFFFFFFu);
}

bool ReadRideImportSource(const QString& path, RIDEIMPORTSOURCE& source, QString& error) {
  // Its size is checked below in full, not only its low 32 bits.
  ReadFileInfo(path, source.date);
  QFile file(path);
  QString reason;
  if (!OpenFileForReading(file, &reason)) {
    error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, reason);
    return false;
  }
  const qint64 size = file.size();
  if (size <= 0) {
    error = QStringLiteral("\"%1\" is empty.").arg(path);
    return false;
  }
  if (size > kMaxRideImportSourceBytes) {
    error = QStringLiteral("\"%1\" is larger than %2 MiB.").arg(path).arg(kMaxRideImportSourceBytes / (1024 * 1024));
    return false;
  }
  source.content = file.read(size);
  // A short read counts as a failure, so the converter gets either the whole file or nothing.
  if (source.content.size() != size) {
    error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

RIDEIMPORTDEVICEID DeviceIdFromHex(std::string_view text) noexcept {
  RIDEIMPORTDEVICEID id{};
  // A pair needs both digits, so an odd last digit is dropped: "A1B2C" gives A1 B2 00 00 00 00.
  for (std::size_t i = 0; i < id.size() && 2 * i + 1 < text.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) break;
    id[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return id;
}

std::uint16_t RawWordOf(double value, double gain, double zero, std::uint64_t& clipped) noexcept {
  // With gain 1000 and zero point 32767, 9.80665 m/s² gives 500 + 32767 = 33267. Truncation comes
  // before the range test, so -0.4 becomes 0 and 65535.9 becomes 65535, neither counted as
  // clipped.
  const double word = std::trunc(value * gain * 0.5 / kGravity + zero);
  // The test must precede the cast, because converting a double outside the target's range is
  // undefined. NaN fails both comparisons here and the one below, so it is counted and returned as
  // 0.
  if (word >= 0.0 && word <= 65535.0) return static_cast<std::uint16_t>(word);
  ++clipped;
  return word > 65535.0 ? 65535 : 0;
}

bool IsStorableRecordingDate(const COleDateTime& date) noexcept {
  return date.IsValid() && date.GetYear() >= 2000 && date.GetYear() <= 2099;
}

void EncodeSoundLevelRecord(std::uint32_t timeMs, double level, std::uint8_t (&out)[15]) noexcept {
  // std::clamp would pass NaN through, and its conversion to int below would be undefined.
  const double held = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 999.9);
  // Further decimals are cut off, not rounded: 72.48 dB becomes 724 and is written as "072.4". The
  // upper limit of 999.9 keeps the number at four digits, so the leading one needs no modulo.
  const auto tenths = static_cast<int>(held * 10.0);
  out[0] = 'N';
  endian::StoreU32LE(out + 1, timeMs);
  out[5] = ':';
  out[6] = static_cast<std::uint8_t>('0' + tenths / 1000);
  out[7] = static_cast<std::uint8_t>('0' + tenths / 100 % 10);
  out[8] = static_cast<std::uint8_t>('0' + tenths / 10 % 10);
  out[9] = '.';
  out[10] = static_cast<std::uint8_t>('0' + tenths % 10);
  out[11] = 'd';
  out[12] = 'B';
  out[13] = 0x0A;
  out[14] = 0x0D;
}

bool CONVERTEDRIDE::Allocate(std::uint32_t count, bool withSound, std::uint16_t fastWord, QString& error) {
  try {
    x.assign(count, 0);
    y.assign(count, 0);
    z.assign(count, 0);
    fast.assign(std::size_t{count} * CTMLVR3ItemContinousData::kFileFastPerRecord, fastWord);
    sound.assign(withSound ? count : 0, RIDEIMPORTSOUNDLEVEL{});
  } catch (const std::bad_alloc&) {
    // Empties the channels that were already filled, so that Count() is 0 after a failure and not
    // the size of a partial recording.
    x = y = z = fast = {};
    sound = {};
    error = UiTextOfId(1196).arg(count);
    return false;
  }
  hasSound = withSound;
  return true;
}

namespace {

// The sound level file and the two sync files of one import, written as streams through
// temporary files: nothing reaches the target paths before Finish, and an object destroyed
// before then leaves no file.
class CRideImportCompanions {
public:
  bool Begin(const QString& target, const CONVERTEDRIDE& ride, QString& error);
  bool AddSoundLevel(std::uint32_t timeMs, double level);
  // Writes the events with `samples` and the last sound time, and ends the three files.
  bool Finish(std::uint32_t samples, std::uint32_t lastSoundMs, QString& error);
  // Removes the three files that Finish wrote (the recording they belong to failed).
  void RemoveFinished();

private:
  bool EndSync(CTMLFileSync& sync, std::uint16_t unit, std::uint32_t end, QString& error);

  QString m_strTarget;
  RIDEIMPORTDEVICEID m_Device{};
  std::uint16_t m_nRecorderRate = 1000;
  CTMLFileSound m_Sound;
  CTMLFileSync m_Recorder;
  CTMLFileSync m_Meter;
  std::uint32_t m_nSoundRecords = 0;
  bool m_bWriteFailed = false;
  bool m_bFinished = false;
};

// Both sync files carry the date and id of the recording; they differ in the device named as their
// own and in the counter rate. The chain stops at the first value refused.
bool PrepareSync(CTMLFileSync& sync, const RIDEIMPORTHEADER& header, const RIDEIMPORTDEVICEID& own,
                 std::uint16_t rate) {
  return sync.m_Version.SetVersion(1.0f) && sync.m_DateTime.SetDateTime(header.date) && sync.m_ID.SetID(header.id) &&
         sync.m_Itself.SetID(own) && sync.m_CounterRate.SetRate(rate);
}

bool CRideImportCompanions::Begin(const QString& target, const CONVERTEDRIDE& ride, QString& error) {
  m_strTarget = target;
  m_Device = ride.device;
  m_nRecorderRate = ride.recorderRate;
  m_nSoundRecords = 0;
  const QString sound = target + QStringLiteral(".SND");
  const RIDEIMPORTHEADER& header = ride.header;
  // The header values of all three files are set before the first stream is opened, so a refused
  // value ends the import before any output is begun.
  const bool prepared = m_Sound.m_Version.SetVersion(1.0f) && m_Sound.m_DateTime.SetDateTime(header.date) &&
                        m_Sound.m_ID.SetID(header.id) && PrepareSync(m_Recorder, header, m_Device, m_nRecorderRate) &&
                        PrepareSync(m_Meter, header, kImportSoundMeterID, kMeterRate);
  if (!prepared) {
    error = UiTextOfId(1197);
    return false;
  }
  if (!m_Sound.BeginStreamingSave(sound)) {
    error = m_Sound.LastError();
    return false;
  }
  if (!m_Recorder.BeginStreamingSave(target + QStringLiteral(".SNC"))) {
    error = m_Recorder.LastError();
    return false;
  }
  if (!m_Meter.BeginStreamingSave(sound + QStringLiteral(".SNC"))) {
    error = m_Meter.LastError();
    return false;
  }
  return true;
}

bool CRideImportCompanions::AddSoundLevel(std::uint32_t timeMs, double level) {
  std::uint8_t record[15];
  EncodeSoundLevelRecord(timeMs, level, record);
  // The error text is not fetched here: the caller leaves its loop on false and still calls
  // Finish, which reports it.
  if (!m_Sound.Write(record, sizeof(record))) m_bWriteFailed = true;
  ++m_nSoundRecords;
  return !m_bWriteFailed;
}

// Both files get the same six events, each in its own counter, and this pairing relates the two
// time bases. For a recorder with rate 1000 and 60000 samples the counters are 1000, 2000, 3000,
// 60000, 120000 and 180000. `end` must not exceed UINT32_MAX / 3, which Finish checks, or 3u * end
// wraps.
bool CRideImportCompanions::EndSync(CTMLFileSync& sync, std::uint16_t unit, std::uint32_t end, QString& error) {
  const SYNCITEMDEF events[kSyncEvents] = {
      {0, m_Device, 0, 0, unit},
      {1, kImportSoundMeterID, 0, 0, 2u * unit},
      {2, m_Device, 1, 0, 3u * unit},
      {3, m_Device, 2, 0, end},
      {4, kImportSoundMeterID, 1, 0, 2u * end},
      {5, m_Device, 3, 0, 3u * end},
  };
  std::uint8_t table[kSyncEvents * CTMLSyncItemTable::kEntrySize];
  for (std::uint32_t i = 0; i < kSyncEvents; ++i) CTMLSyncItemTable::EncodeEntry(events[i], table + i * CTMLSyncItemTable::kEntrySize);
  if (!sync.Write(table, sizeof(table)) || !sync.EndStreamingSave(sizeof(table))) {
    error = sync.LastError().isEmpty() ? sync.ErrorString() : sync.LastError();
    return false;
  }
  return true;
}

bool CRideImportCompanions::Finish(std::uint32_t samples, std::uint32_t lastSoundMs, QString& error) {
  if (m_bWriteFailed) {
    error = m_Sound.ErrorString();
    return false;
  }
  // The last event counts three times the end value.
  if (samples > UINT32_MAX / 3 || lastSoundMs > UINT32_MAX / 3) {
    error = UiTextOfId(1195);
    return false;
  }
  if (!m_Sound.EndStreamingSave(m_nSoundRecords * CTMLSoundItemContinousData::kRecordSize)) {
    error = m_Sound.LastError();
    return false;
  }
  // Set once the sound file is complete but before the sync files are, so that a failure in either
  // EndSync makes RemoveFinished act.
  m_bFinished = true;
  if (!EndSync(m_Recorder, m_nRecorderRate, samples, error) || !EndSync(m_Meter, kMeterRate, lastSoundMs, error)) {
    RemoveFinished();
    return false;
  }
  return true;
}

void CRideImportCompanions::RemoveFinished() {
  // Without a completed sound file there is nothing to remove, so WriteConvertedRide can call this
  // for a ride without sound too. Clearing the flag makes a second call do nothing.
  if (!m_bFinished) return;
  m_bFinished = false;
  const QString sound = m_strTarget + QStringLiteral(".SND");
  for (const QString& path : {sound, m_strTarget + QStringLiteral(".SNC"), sound + QStringLiteral(".SNC")}) QFile::remove(path);
}

// Writes the recording itself to `target`.
bool SaveRecording(const QString& target, const CONVERTEDRIDE& ride, QString& error) {
  CTMLFileVR3 file;
  const RIDEIMPORTHEADER& header = ride.header;
  const std::array<std::uint16_t, 4>& rate = header.parameters.wRate;
  file.m_Measurement.SetSampleRates(rate[0], rate[1], rate[2], rate[3]);
  file.m_Measurement.m_nFastPerRecord = CTMLVR3ItemContinousData::kFileFastPerRecord;
  // The channel words are unsigned; the record takes them as the same 16 bits.
  const auto words = [](const std::vector<std::uint16_t>& v) { return reinterpret_cast<const std::int16_t*>(v.data()); };
  if (!file.m_Version.SetVersion(header.version) || !file.m_Parameters.SetParameters(header.parameters) ||
      !file.m_DateTime.SetDateTime(header.date) || !file.m_ID.SetID(header.id)) {
    error = UiTextOfId(1198);
    return false;
  }
  // Only the length of x goes along with the four pointers, so y, z and fast must be sized to
  // match it, as Allocate does; a converter that resizes one channel alone breaks this.
  if (!file.m_Measurement.SetData(words(ride.x), words(ride.y), words(ride.z), words(ride.fast), ride.Count())) {
    error = UiTextOfId(1199);
    return false;
  }
  if (!file.Save(target)) {
    error = file.LastError();
    return false;
  }
  return true;
}

}  // namespace

RIDEIMPORTRESULT WriteConvertedRide(const QString& target, const CONVERTEDRIDE& ride) {
  RIDEIMPORTRESULT result;
  CRideImportCompanions companions;
  if (ride.hasSound) {
    if (!companions.Begin(target, ride, result.error)) return result;
    for (const RIDEIMPORTSOUNDLEVEL& level : ride.sound) {
      if (!companions.AddSoundLevel(level.timeMs, level.level)) break;
    }
    // The end time is that of the last entry, so the converter must store the levels in rising
    // time order; with no entries it is 0.
    const std::uint32_t lastMs = ride.sound.empty() ? 0 : ride.sound.back().timeMs;
    if (!companions.Finish(ride.Count(), lastMs, result.error)) return result;
  }
  if (!SaveRecording(target, ride, result.error)) {
    companions.RemoveFinished();
    return result;
  }
  result.ok = true;
  result.samples = ride.Count();
  result.hasSound = ride.hasSound;
  result.clippedSamples = ride.clippedSamples;
  return result;
}

RIDEIMPORTRESULT ConvertRideImportFile(const QString& source, const QString& target,
                                       const RideBytesConverter& convert) {
  RIDEIMPORTRESULT result;
  RIDEIMPORTSOURCE file;
  if (!ReadRideImportSource(source, file, result.error)) {
    const QFileInfo info(source);
    // isFile() is needed because QFileInfo also reports size 0 for a path that does not exist;
    // that case is Unreadable, an existing empty file TooShort.
    result.failure = info.isFile() && info.size() == 0 ? RIDEIMPORTFAILURE::TooShort : RIDEIMPORTFAILURE::Unreadable;
    return result;
  }
  CONVERTEDRIDE ride;
  if (!convert(file.Bytes(), file.date, ride, result.error)) {
    result.failure = ride.bTooShort ? RIDEIMPORTFAILURE::TooShort : RIDEIMPORTFAILURE::WrongLayout;
    return result;
  }
  result = WriteConvertedRide(target, ride);
  // WriteConvertedRide leaves the kind of failure at None, and the assignment above replaced the
  // whole result, so the kind is set last.
  if (!result.ok) result.failure = RIDEIMPORTFAILURE::NotWritten;
  return result;
}
