#pragma once
// Import of another firm's PMT vibration-analyser files (".ve2" .. ".ve6", all read alike)
// into the acceleration device's recording with a sound level file and two sync files
// (RideImportFiles.h).
//
// The file, little-endian, texts 8-bit:
//   17    9 characters  serial number
//   46    2 characters  hour          49  2 characters minute    52  2 characters second
//   54    2 characters  month         57  2 characters day       60  4 characters year
//   70    uint16        sample rate in Hz
//   76    3 x float32   sensitivities of X, Y, Z in counts per milli-g
//   88    float32       sound factor k
//   230   10 x 20 bytes table A1
//   430   10 x 64 bytes table B1; the first 20 bytes of entry 5 (at 750) name the recording
//   1070  10 x 36 bytes table A2
//   1466  10 x 90 bytes table B2
//   3666  8-byte samples to the end of the file: int16 X, Y, Z and the sound value
#include <QString>

#include <array>
#include <cstdint>
#include <span>

#include "evaluation/RideImportFiles.h"

struct PMTHEADER {
  static constexpr std::size_t kTablesEnd = 1466 + 10 * 90;
  static constexpr std::size_t kDataOffset = 3666;
  static constexpr std::size_t kSampleSize = 8;

  QString strSerial;       // up to its first NUL
  int nYear = 0;           // with the century: below 78 → 20xx, 78..99 → 19xx
  int nMonth = 0;
  int nDay = 0;
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
  QString strName;         // entry 5 of table B1, up to its first NUL
  std::uint16_t wRate = 0;
  std::array<float, 3> fSensitivity{};
  float fSoundFactor = 0.0f;
};

// Reads the header and the tables; false, with `error` set, when the file ends before them.
bool ReadPmtHeader(std::span<const std::uint8_t> bytes, PMTHEADER& header, QString& error);

// The means of X, Y and Z over the first rate / 2 samples (sums divided by the count,
// truncated toward 0). False, with `error` set, when no sample is there for them, or a
// sample within them is cut short after its X value.
bool PmtRestMeans(std::span<const std::uint8_t> bytes, std::uint16_t rate, std::array<int, 3>& means, QString& error);

// The sound level in dB of a sound value S with the sound factor k:
// 20 (log10(0.5 k) + 5) + 20 log10(S) for S >= 1; never below 35.0 dB.
double PmtSoundLevel(std::int16_t value, float soundFactor) noexcept;

// The device id: the serial text padded on the left with '0' to 12 characters, read as six
// hexadecimal byte pairs.
RIDEIMPORTDEVICEID PmtDeviceId(const QString& serial);

// Converts the bytes of an analyser file in memory; `fileName` names the recording when
// the file does not. False, with `error` set, when the file is refused.
bool ConvertPmtBytes(std::span<const std::uint8_t> bytes, const QString& fileName, CONVERTEDRIDE& ride,
                     QString& error);

// Converts the analyser file `source` into the recording `target` with target + ".SND",
// target + ".SNC" and target + ".SND.SNC". On failure none of them is left behind.
RIDEIMPORTRESULT ConvertPmtFile(const QString& source, const QString& target);
// The same, answering only whether the recording was written.
bool ImportPmtFile(const QString& source, const QString& target);
