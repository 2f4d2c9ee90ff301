/*
 * Turns a download file held in memory into the ride structure in two walks with CDldReader. The
 * first walk, in Survey, checks every record up to the end and gathers the record count, the mean
 * of the first records, whether the sound level is usable, and the trailer. ConvertDldBytes then
 * fills in the parameters and date, allocates for that count and starts a fresh reader to
 * re-encode the samples. Gains and zero points in the result are fixed, so the source's own
 * offsets and gains serve only to decode its words. A reader must have ReadHeader called before
 * Next, since that sets the position and clears the expected counter.
 */
#include "evaluation/DldImport.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/LanguageStrings.h"
#include "platform/Endian.h"
#include "tml/TMLText.h"

namespace {

constexpr std::uint8_t kCR = 0x0D;
constexpr int kLastCounter = 249;
// Bytes a resynchronisation skips at most before the CR that ends a broken record.
constexpr int kMaxSkipped = 33;
// Records whose mean gives the rest position.
constexpr int kMeanRecords = 500;
// A level word of 4095 reads as 132.
constexpr double kLevelPerCount = 132.0 / 4095.0;
// The first count above this is 931, which reads as about 30.01.
constexpr double kLoudLevel = 30.0;
// The smallest and largest level must lie at least 63 counts apart to exceed this (63 counts are
// about 2.03).
constexpr double kVaryingLevel = 2.0;
// Converted Z and fast Z values this close to 0 had gravity removed; it is put back.
constexpr double kHalfGravity = 4.903325;
constexpr float kDefaultVersion = 1.15f;

// The converted recording's channels: zero points, gains (0xFFFF / range in g), ranges, rates.
constexpr std::array<std::uint16_t, 4> kGains = {32767, 32767, 32767, 13107};
constexpr std::array<std::uint8_t, 4> kRanges = {2, 2, 2, 5};
// The fast channel holds six words per 1000 Hz record, hence 6000.
constexpr std::array<std::uint16_t, 4> kRates = {1000, 1000, 1000, 6000};
constexpr std::uint16_t kDldChannelFlags = 0x0207;
constexpr std::uint16_t kCounterRate = 1000;

// (w - offset) x 2 in single precision, then x 9.80665 / gain in double.
double Acceleration(std::uint16_t word, float offset, float gain) noexcept {
  const float doubled = (static_cast<float>(word) - offset) * 2.0f;
  return static_cast<double>(doubled) * kImportGravity / static_cast<double>(gain);
}

// A value that had gravity removed gets it back.
double WithGravity(double value) noexcept { return std::fabs(value) < kHalfGravity ? value + kImportGravity : value; }

void ParseHeaderBlock(const std::uint8_t* p, DLDHEADER& header) {
  header.dwSerial = endian::LoadU32LE(p);
  header.dCalibDate = endian::LoadF64LE(p + 8);
  // The four pairs lie 8 bytes apart and end at byte 47 of the block; bytes 48 to 55 are not read.
  for (std::size_t c = 0; c < 4; ++c) {
    header.fOffset[c] = endian::LoadF32LE(p + 16 + 8 * c);
    header.fGain[c] = endian::LoadF32LE(p + 20 + 8 * c);
  }
  for (std::size_t i = 0; i < 9; ++i) header.fAxis[i] = endian::LoadF32LE(p + 56 + 4 * i);
}

// Offsets and gains that turn words into numbers: finite, gains not 0.
bool HasUsableChannels(const DLDHEADER& header) noexcept {
  // Acceleration divides by the gain, so a 0 or a non-finite value here would spoil every sample
  // and the means.
  for (std::size_t c = 0; c < 4; ++c) {
    if (!std::isfinite(header.fOffset[c]) || !std::isfinite(header.fGain[c]) || header.fGain[c] == 0.0f) return false;
  }
  for (const float a : header.fAxis) {
    if (!std::isfinite(a)) return false;
  }
  return true;
}

// The version named by the header text ("V <number>"); 1.15 when it names none the
// version record can hold.
float HeaderVersion(const DLDHEADER& header) {
  const std::string_view text = tmltext::AsText(reinterpret_cast<const std::uint8_t*>(header.text.data()), header.text.size());
  const std::optional<float> version = tmltext::ScanFloat(text, "V ");
  // A NaN fails the comparisons and so falls back to the default as well.
  return version && *version >= 0.0f && *version < 9.995f ? *version : kDefaultVersion;
}

// Describes the re-encoded samples, not the source's words: zero point and gains must be the ones
// ConvertDldBytes hands to RawWordOf, or the recording would read back wrongly scaled.
VR3CONFIGBLOCK ConvertedParameters(const DLDHEADER& header, const RIDEIMPORTDEVICEID& device) {
  VR3CONFIGBLOCK block{};
  block.wOffset.fill(kImportZeroPoint);
  block.wGain = kGains;
  // The first element alone decides: when it is 0, the identity matrix is written in place of the
  // header's.
  if (header.fAxis[0] == 0.0f) {
    block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  } else {
    block.fAxis = header.fAxis;
  }
  block.wReserved64 = static_cast<std::int16_t>(kDldChannelFlags);
  block.bySerial = device;
  // A calibration date the three bytes cannot hold (none, or before 2000) stays 0.
  const COleDateTime calib(header.dCalibDate);
  // The year is kept as an offset from 2000 in one byte, so 2255 (stored as 255) is the last that
  // fits.
  if (std::isfinite(header.dCalibDate) && calib.IsValid() && calib.GetYear() >= 2000 && calib.GetYear() <= 2255) {
    block.byCalibDate = {static_cast<std::uint8_t>(calib.GetDay()), static_cast<std::uint8_t>(calib.GetMonth()),
                         static_cast<std::uint8_t>(calib.GetYear() - 2000)};
  }
  block.byProdDate = {1, 1, 1};
  block.byReserved79 = kRanges;
  block.wRate = kRates;
  block.byDeviceType = device[0] == 0x00 && device[1] == 0x36 && device[2] == 0x01 ? 0 : 1;
  return block;
}

// What the first walk over the records finds.
struct DLDSTATISTICS {
  std::uint32_t counted = 0;
  std::array<double, 3> mean{};
  bool hasSound = false;
  std::span<const std::uint8_t> trailer;
};

// Runs the reader to its end, so a broken file is refused before anything is allocated. The
// trailer it hands on is a view into `bytes`, not into the local reader, and stays usable as long
// as those bytes do.
bool Survey(std::span<const std::uint8_t> bytes, DLDHEADER& header, DLDSTATISTICS& stats, QString& error) {
  CDldReader reader(bytes);
  if (!reader.ReadHeader(header)) {
    error = reader.Error();
    return false;
  }
  if (!HasUsableChannels(header)) {
    error = UiTextOfId(1095);
    return false;
  }
  std::array<double, 3> sum{};
  int summed = 0;
  // Above any 16-bit level, so the first record replaces it.
  std::uint32_t smallest = 1000000;
  std::uint32_t largest = 0;
  bool loud = false;
  DLDRECORD record;
  bool counted = false;
  for (;;) {
    const CDldReader::STEP step = reader.Next(record, counted);
    if (step == CDldReader::STEP::Failed) {
      error = reader.Error();
      return false;
    }
    if (step == CDldReader::STEP::End) break;
    // A record picked up behind a skip still enters the mean and the level range below, but does
    // not lengthen the recording.
    if (counted) ++stats.counted;
    if (summed < kMeanRecords) {
      sum[0] += Acceleration(record.wX, header.fOffset[0], header.fGain[0]);
      sum[1] += Acceleration(record.wY, header.fOffset[1], header.fGain[1]);
      sum[2] += Acceleration(record.wZ, header.fOffset[2], header.fGain[2]);
      ++summed;
    }
    smallest = std::min<std::uint32_t>(smallest, record.wLevel);
    largest = std::max<std::uint32_t>(largest, record.wLevel);
    if (record.wLevel * kLevelPerCount > kLoudLevel) loud = true;
  }
  if (summed > 0) {
    for (std::size_t a = 0; a < 3; ++a) stats.mean[a] = sum[a] / summed;
  }
  // Without records `smallest` stays above `largest`; comparing them first keeps the unsigned
  // subtraction from wrapping round.
  stats.hasSound = loud && largest > smallest && (largest - smallest) * kLevelPerCount > kVaryingLevel;
  stats.trailer = reader.Trailer();
  return true;
}

}  // namespace

bool CDldReader::ReadHeader(DLDHEADER& header) {
  m_pos = 0;
  m_nExpected = -1;
  m_trailer = {};
  // Must come before the checks below, which read up to byte 135.
  if (m_bytes.size() < DLDHEADER::kSize) {
    Fail(UiTextOfId(1096).arg(m_bytes.size()).arg(DLDHEADER::kSize));
    return false;
  }
  const std::uint8_t* p = m_bytes.data();
  if (p[6] != 'D' || p[DLDHEADER::kSize - 1] != kCR) {
    Fail(UiTextOfId(1097).arg(p[6] != 'D' ? 6 : DLDHEADER::kSize - 1));
    return false;
  }
  std::copy(p, p + 6, header.text.begin());
  ParseHeaderBlock(p + 7, header);
  m_pos = DLDHEADER::kSize;
  return true;
}

// Returns Failed so that Next can store the message and leave in one statement.
CDldReader::STEP CDldReader::Fail(const QString& text) {
  m_strError = text;
  return STEP::Failed;
}

bool CDldReader::IsWellFormed(const std::uint8_t* p) noexcept { return p[0] == 'N' && p[16] == kCR; }

DLDRECORD CDldReader::Decode(const std::uint8_t* p) noexcept {
  DLDRECORD record;
  record.byCounter = p[1];
  record.wX = endian::LoadU16LE(p + 2);
  record.wY = endian::LoadU16LE(p + 4);
  record.wZ = endian::LoadU16LE(p + 6);
  record.wFast = {endian::LoadU16LE(p + 8), endian::LoadU16LE(p + 10)};
  record.wLevel = endian::LoadU16LE(p + 14);
  return record;
}

void CDldReader::Follow(std::uint8_t counter) noexcept { m_nExpected = counter == kLastCounter ? 0 : counter + 1; }

// Delivers one record per call and moves the position past it. An intact record must carry the
// expected counter; a broken one starts a search for the next CR, and the record behind it is
// delivered instead.
CDldReader::STEP CDldReader::Next(DLDRECORD& record, bool& counted) {
  const std::size_t left = m_bytes.size() - m_pos;
  // Moving to the end makes a further call return End again, but with an empty trailer, so the
  // trailer has to be fetched before Next is called once more.
  if (left < DLDRECORD::kSize) {
    m_trailer = m_bytes.subspan(m_pos);
    m_pos = m_bytes.size();
    return STEP::End;
  }
  const std::uint8_t* p = m_bytes.data() + m_pos;
  const std::size_t at = m_pos;
  // Advancing first means that the search after a broken record starts behind its 17 bytes, not
  // inside them.
  m_pos += DLDRECORD::kSize;
  if (IsWellFormed(p)) {
    // Before the first record the expected counter is -1, so a recording may begin at any counter.
    if (m_nExpected >= 0 && p[1] != m_nExpected) {
      return Fail(UiTextOfId(1098).arg(at).arg(p[1]).arg(m_nExpected));
    }
    Follow(p[1]);
    record = Decode(p);
    counted = true;
    return STEP::Record;
  }
  // A broken record: skip to the next CR.
  for (int skipped = 0; m_pos < m_bytes.size();) {
    if (m_bytes[m_pos++] == kCR) break;
    // 33 bytes other than CR are tolerated; the 34th fails, reported with the offset of the broken
    // record.
    if (++skipped > kMaxSkipped) {
      return Fail(UiTextOfId(1099).arg(at));
    }
  }
  if (m_pos == m_bytes.size()) {
    m_trailer = {};
    return STEP::End;
  }
  // Only one resynchronisation is tried: fewer than 17 bytes, or a second malformed record, behind
  // the CR refuses the file.
  if (m_bytes.size() - m_pos < DLDRECORD::kSize || !IsWellFormed(m_bytes.data() + m_pos)) {
    return Fail(UiTextOfId(1100).arg(m_pos));
  }
  p = m_bytes.data() + m_pos;
  m_pos += DLDRECORD::kSize;
  Follow(p[1]);
  record = Decode(p);
  counted = false;
  return STEP::Record;
}

std::optional<COleDateTime> DldTrailerDate(std::span<const std::uint8_t> trailer) {
  if (trailer.size() != 9 && trailer.size() != 10) return std::nullopt;
  COleDateTime date;
  // Bytes 4 to 8 of 14, 30, 5, 6, 21 give 5 June 2021, 14:30:00.
  if (date.SetDateTime(trailer[8] + 2000, trailer[7], trailer[6], trailer[4], trailer[5], 0) != 0) return std::nullopt;
  return date;
}

// Serial 1234567 gives "003601234567", read as the bytes 00 36 01 23 45 67; serial 3601234567
// already contains the 36 and gives the same id.
RIDEIMPORTDEVICEID DldDeviceId(std::uint32_t serial) {
  char digits[32];
  if (serial >= 3600000001u && serial <= 3699999999u) {
    std::snprintf(digits, sizeof(digits), "%012u", serial);
  } else {
    std::snprintf(digits, sizeof(digits), "0036%08d", static_cast<std::int32_t>(serial));
  }
  return DeviceIdFromHex(std::string_view(digits).substr(0, 12));
}

QString DldRecordingId(const QString& sourcePath) {
  QString id = QFileInfo(sourcePath).fileName().toUpper();
  // Upper-casing first lets ".dld" match too. Every occurrence goes, not just the ending:
  // "ride7.dld" becomes "RIDE7".
  id.remove(QStringLiteral(".DLD"));
  return id;
}

bool ConvertDldBytes(std::span<const std::uint8_t> bytes, const COleDateTime& fileDate, const QString& id,
                     CONVERTEDRIDE& ride, QString& error) {
  DLDHEADER header;
  DLDSTATISTICS stats;
  if (!Survey(bytes, header, stats, error)) {
    ride.bTooShort = bytes.size() < DLDHEADER::kSize;
    return false;
  }
  const std::span<const std::uint8_t> trailer = stats.trailer;
  // The size is tested first because the load needs four bytes.
  if ((trailer.size() == 4 || trailer.size() == 5) && endian::LoadU32LE(trailer.data()) != 0) {
    error = UiTextOfId(1101);
    return false;
  }

  ride.device = DldDeviceId(header.dwSerial);
  ride.recorderRate = kCounterRate;
  ride.header.version = HeaderVersion(header);
  ride.header.parameters = ConvertedParameters(header, ride.device);
  // The trailer's date, else the file's; one the date record cannot hold is passed over.
  const std::optional<COleDateTime> trailerDate = DldTrailerDate(trailer);
  if (trailerDate && IsStorableRecordingDate(*trailerDate)) {
    ride.header.date = *trailerDate;
  } else {
    ride.header.date = IsStorableRecordingDate(fileDate) ? fileDate : COleDateTime::GetCurrentTime();
  }
  ride.header.id = id;

  const std::uint32_t n = stats.counted;
  if (!ride.Allocate(n, stats.hasSound, 0, error)) return false;
  CDldReader reader(bytes);
  DLDHEADER again;
  if (!reader.ReadHeader(again)) {
    error = reader.Error();
    return false;
  }
  DLDRECORD record;
  bool counted = false;
  // Takes the first n records that Next delivers, uncounted ones included: with 100 counted and 2
  // uncounted, the last two delivered are not converted. The first walk delivered at least n, so
  // the reader cannot run out here.
  for (std::uint32_t c = 0; c < n; ++c) {
    if (reader.Next(record, counted) != CDldReader::STEP::Record) {
      error = reader.Error();
      return false;
    }
    if (stats.hasSound) ride.sound[c] = {c, static_cast<float>(record.wLevel * kLevelPerCount)};
    const double ax = Acceleration(record.wX, header.fOffset[0], header.fGain[0]) - stats.mean[0];
    const double ay = Acceleration(record.wY, header.fOffset[1], header.fGain[1]) - stats.mean[1];
    // At rest the difference from the mean is about 0, so WithGravity lifts Z to one g; X and Y
    // stay around 0.
    const double az = WithGravity(-(Acceleration(record.wZ, header.fOffset[2], header.fGain[2]) - stats.mean[2]));
    ride.x[c] = RawWordOf(ax, kGains[0], kImportZeroPoint, ride.clippedSamples);
    ride.y[c] = RawWordOf(ay, kGains[1], kImportZeroPoint, ride.clippedSamples);
    ride.z[c] = RawWordOf(az, kGains[2], kImportZeroPoint, ride.clippedSamples);
    for (std::size_t k = 0; k < 2; ++k) {
      // No mean is taken off this channel. A resting reading near 0 gets gravity added, while one
      // near minus one g turns positive through the negation and is left alone.
      const double f = WithGravity(-Acceleration(record.wFast[k], header.fOffset[3], header.fGain[3]));
      const std::uint16_t word = RawWordOf(f, kGains[3], kImportZeroPoint, ride.clippedSamples);
      // Each of the two fast words is stored three times to fill the six slots of a record: for c
      // = 2 and k = 1 these are 15, 16 and 17.
      for (std::size_t j = 0; j < 3; ++j) ride.fast[std::size_t{c} * 6 + 3 * k + j] = word;
    }
  }
  return true;
}

RIDEIMPORTRESULT ConvertDldFile(const QString& source, const QString& target) {
  // The id comes from the source's name, whatever the target is called.
  const QString id = DldRecordingId(source);
  return ConvertRideImportFile(source, target,
                               [&id](std::span<const std::uint8_t> bytes, const COleDateTime& date,
                                     CONVERTEDRIDE& ride, QString& error) {
                                 return ConvertDldBytes(bytes, date, id, ride, error);
                               });
}

bool ImportDldFile(const QString& source, const QString& target) { return ConvertDldFile(source, target).ok; }
