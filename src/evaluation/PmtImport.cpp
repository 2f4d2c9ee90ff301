/*
 * Decodes a vibration-analyser file held in memory and rescales its samples into a ride recording.
 * The header supplies rate, sensitivities, date and name; the first half second of samples then
 * gives a resting mean per axis, and every sample is stored as its deviation from that mean. The
 * steps depend on their order: the header's size check covers the fixed offsets read, and a
 * successful mean proves that the rate is at least 2 and that a sample exists. File handling is
 * left to ConvertRideImportFile, which gets the conversion as a callback.
 */
#include "evaluation/PmtImport.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LanguageStrings.h"
#include "platform/Endian.h"
#include "platform/Windows1252.h"
#include "tml/TMLText.h"

namespace {

// m/s^2 per milli-g.
constexpr double kPerMilliG = 0.00980665;
constexpr double kLowestLevel = 35.0;
constexpr std::size_t kNameEntry = 430 + 5 * 64;
constexpr std::size_t kTextSize = 20;

// Goes both into the parameter block and into RawWordOf; the two must agree, or the stored words
// no longer match the gain recorded with them.
constexpr std::uint16_t kGain = 32767;
constexpr std::uint16_t kPmtChannelFlags = 7;
constexpr std::uint8_t kAnalyserFile = 2;
// The fast channel runs at six times the rate; its rate must fit in 16 bits.
constexpr std::uint16_t kMaxRate = 65535 / 6;

// Does not check the range itself; ReadPmtHeader calls it only after its size check.
std::string_view TextAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return tmltext::AsText(bytes.data() + offset, size);
}

QString Text8(std::string_view text) { return DecodeWindows1252(text.data(), static_cast<qsizetype>(text.size())); }

// A decimal number read as the C library's atoi reads it; 0 when there is none.
int NumberAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  std::size_t pos = 0;
  // The view ends with the field because neighbours can touch: second 45 and month 07 lie side by
  // side as "4507" and must not be read as one number.
  return tmltext::ScanInt(std::string_view(reinterpret_cast<const char*>(bytes.data() + offset), size), pos).value_or(0);
}

// 77 gives 2077, 78 gives 1978 and 2015 stays; a year that cannot be read arrives as 0 and becomes
// 2000.
int WithCentury(int year) noexcept {
  if (year < 78) return 2000 + year;
  if (year <= 99) return 1900 + year;
  return year;
}

// Index 0 to 2 is an axis, 3 the sound value; the caller makes sure that the two bytes are there.
std::int16_t SampleValue(const std::uint8_t* sample, int index) noexcept { return endian::LoadI16LE(sample + 2 * index); }

VR3CONFIGBLOCK ConvertedParameters(const RIDEIMPORTDEVICEID& device, std::uint16_t rate) {
  VR3CONFIGBLOCK block{};
  block.wOffset = {kImportZeroPoint, kImportZeroPoint, kImportZeroPoint, 0};
  block.wGain = {kGain, kGain, kGain, 1};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = kPmtChannelFlags;
  block.bySerial = device;
  block.byReserved79 = {2, 2, 2, 0};
  // The rate must not exceed kMaxRate: 6 × 10922 = 65532 still fits, while 6 × 10923 would wrap to
  // 2.
  block.wRate = {rate, rate, rate, static_cast<std::uint16_t>(6 * rate)};
  block.byDeviceType = kAnalyserFile;
  return block;
}

}  // namespace

bool ReadPmtHeader(std::span<const std::uint8_t> bytes, PMTHEADER& header, QString& error) {
  // The samples start later than the tables end, so a file of 3000 bytes passes here and is
  // refused by PmtRestMeans.
  if (bytes.size() < PMTHEADER::kTablesEnd) {
    error = UiTextOfId(1096).arg(bytes.size()).arg(PMTHEADER::kTablesEnd);
    return false;
  }
  header.strSerial = Text8(TextAt(bytes, 17, 9));
  header.nHour = NumberAt(bytes, 46, 2);
  header.nMinute = NumberAt(bytes, 49, 2);
  header.nSecond = NumberAt(bytes, 52, 2);
  header.nMonth = NumberAt(bytes, 54, 2);
  header.nDay = NumberAt(bytes, 57, 2);
  header.nYear = WithCentury(NumberAt(bytes, 60, 4));
  header.wRate = endian::LoadU16LE(bytes.data() + 70);
  for (std::size_t a = 0; a < 3; ++a) header.fSensitivity[a] = endian::LoadF32LE(bytes.data() + 76 + 4 * a);
  header.fSoundFactor = endian::LoadF32LE(bytes.data() + 88);
  header.strName = Text8(TextAt(bytes, kNameEntry, kTextSize));
  return true;
}

bool PmtRestMeans(std::span<const std::uint8_t> bytes, std::uint16_t rate, std::array<int, 3>& means, QString& error) {
  std::array<std::int64_t, 3> sum{};
  std::int64_t count = 0;
  // The window is rounded down: a rate of 251 takes 125 samples, a rate of 0 or 1 none, which ends
  // in the error for an empty window.
  for (std::size_t pos = PMTHEADER::kDataOffset; count < rate / 2; pos += PMTHEADER::kSampleSize) {
    // The data ending before a sample's X value ends the window early.
    if (pos > bytes.size() || bytes.size() - pos < 2) break;
    // Six bytes are enough, since the sound value is not needed for the means.
    if (bytes.size() - pos < 6) {
      error = UiTextOfId(1102).arg(pos);
      return false;
    }
    for (int a = 0; a < 3; ++a) sum[static_cast<std::size_t>(a)] += SampleValue(bytes.data() + pos, a);
    ++count;
  }
  if (count == 0) {
    error = UiTextOfId(1103).arg(rate);
    return false;
  }
  for (std::size_t a = 0; a < 3; ++a) means[a] = static_cast<int>(sum[a] / count);
  return true;
}

// With k = 0.002, S = 10 gives 20 · (−3 + 5) + 20 = 60 dB. Values below 1 skip the logarithm and
// end at the floor. NaN is tested separately because std::max would return it as its first
// argument.
double PmtSoundLevel(std::int16_t value, float soundFactor) noexcept {
  double level = 0.0;
  if (value >= 1) level = 20.0 * (std::log10(0.5 * soundFactor) + 5.0) + 20.0 * std::log10(static_cast<double>(value));
  // A factor that gives no number (0 or negative) leaves the lowest level.
  return std::isnan(level) ? kLowestLevel : std::max(level, kLowestLevel);
}

RIDEIMPORTDEVICEID PmtDeviceId(const QString& serial) {
  // "123456789" becomes "000123456789", hence the bytes 00 01 23 45 67 89.
  const QByteArray text = serial.toLatin1().rightJustified(12, '0');
  return DeviceIdFromHex(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// Fills `ride` step by step, so after a false return it may be partly filled.
bool ConvertPmtBytes(std::span<const std::uint8_t> bytes, const QString& fileName, CONVERTEDRIDE& ride,
                     QString& error) {
  PMTHEADER header;
  // A file that ends inside its header or before the samples of its rest position is too short.
  if (!ReadPmtHeader(bytes, header, error)) {
    ride.bTooShort = true;
    return false;
  }
  const std::uint16_t rate = header.wRate;
  if (rate > kMaxRate) {
    error = UiTextOfId(1104).arg(rate);
    return false;
  }
  std::array<int, 3> mean{};
  if (!PmtRestMeans(bytes, rate, mean, error)) {
    // With a rest window the data ended inside it; a rate of 0 or 1 has no window at all.
    ride.bTooShort = rate / 2 > 0;
    return false;
  }
  // The sensitivities are divisors below; a negative one is accepted and reverses its axis.
  for (const float s : header.fSensitivity) {
    if (!std::isfinite(s) || s == 0.0f) {
      error = UiTextOfId(1105);
      return false;
    }
  }

  ride.device = PmtDeviceId(header.strSerial);
  ride.recorderRate = rate;
  ride.header.version = 0.0f;
  ride.header.parameters = ConvertedParameters(ride.device, rate);
  ride.header.date = COleDateTime(header.nYear, header.nMonth, header.nDay, header.nHour, header.nMinute, header.nSecond);
  // A date that is none, or that the date record cannot hold, is the moment of the import.
  if (!IsStorableRecordingDate(ride.header.date)) ride.header.date = COleDateTime::GetCurrentTime();
  // Inner spaces go too, so "Lift 3" becomes "Lift3", and a name of blanks alone falls back to the
  // file name.
  QString name = header.strName;
  name.remove(QLatin1Char(' '));
  ride.header.id = name.isEmpty() ? fileName : name;

  // The means found a sample, so the data start lies within the file.
  const auto n = static_cast<std::uint32_t>((bytes.size() - PMTHEADER::kDataOffset) / PMTHEADER::kSampleSize);
  // Milliseconds from the start, widened to 64 bits because i · 1000 overflows 32 bits after about
  // 4.29 million samples.
  const auto timeOf = [rate](std::uint32_t i) { return static_cast<std::uint64_t>(i) * 1000u / rate; };
  // Times grow with the index, so checking the last one is enough for the 32-bit cast in the loop.
  if (n > 0 && timeOf(n - 1) > UINT32_MAX / 3) {
    error = UiTextOfId(1195);
    return false;
  }
  if (!ride.Allocate(n, true, kImportZeroPoint, error)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* sample = bytes.data() + PMTHEADER::kDataOffset + std::size_t{i} * PMTHEADER::kSampleSize;
    std::array<double, 3> value{};
    for (std::size_t a = 0; a < 3; ++a) {
      const auto deviation = static_cast<float>(SampleValue(sample, static_cast<int>(a)) - mean[a]);
      // With a mean of 100 and 2 counts per milli-g, a count of 300 is 100 milli-g, or 0.980665
      // m/s².
      value[a] = static_cast<double>(deviation / header.fSensitivity[a]) * kPerMilliG;
    }
    // Subtracting the mean also removed gravity from Z; adding it back makes a resting sample read
    // kImportGravity there and 0 on X and Y.
    value[2] += kImportGravity;
    ride.x[i] = RawWordOf(value[0], kGain, kImportZeroPoint, ride.clippedSamples);
    ride.y[i] = RawWordOf(value[1], kGain, kImportZeroPoint, ride.clippedSamples);
    ride.z[i] = RawWordOf(value[2], kGain, kImportZeroPoint, ride.clippedSamples);
    ride.sound[i] = {static_cast<std::uint32_t>(timeOf(i)), static_cast<float>(PmtSoundLevel(SampleValue(sample, 3), header.fSoundFactor))};
  }
  return true;
}

RIDEIMPORTRESULT ConvertPmtFile(const QString& source, const QString& target) {
  const QString name = QFileInfo(source).completeBaseName();
  // The callback ignores the date it is offered, as the recording date comes from the header or
  // the clock.
  return ConvertRideImportFile(source, target,
                               [&name](std::span<const std::uint8_t> bytes, const COleDateTime&, CONVERTEDRIDE& ride,
                                       QString& error) { return ConvertPmtBytes(bytes, name, ride, error); });
}

bool ImportPmtFile(const QString& source, const QString& target) { return ConvertPmtFile(source, target).ok; }
