#pragma once
// Import of the older hand-held terminal's download files (".dld") into the acceleration
// device's recording, with a sound level file and two sync files when the recording
// carries a usable sound level (RideImportFiles.h).
//
// The download file, little-endian:
//   0        6 characters of header text ("V <version>" when it names the version)
//   6        'D'
//   7        128-byte parameter block:
//              0   uint32 serial number
//              8   float64 calibration date (OLE date)
//              16  (float32 offset, float32 gain) of X, Y, Z and the fast Z channel
//              56  9 x float32 axis matrix, row by row
//   135      CR
//   136      17-byte sample records: 'N', counter 0..249 (then 0 again), uint16 X, Y, Z,
//            two fast Z words, one unused word, the raw sound level, CR
//   behind   the trailer, fewer than 17 bytes: of 4 or 5 bytes its first four are a
//            uint32 that must be 0; of 9 or 10 bytes, bytes 4..8 are hour, minute, day,
//            month and year - 2000 of the recording
// A channel word w reads as (w - offset) x 2 x 9.80665 / gain m/s^2.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "evaluation/RideImportFiles.h"

struct DLDHEADER {
  static constexpr std::size_t kBlockSize = 128;
  static constexpr std::size_t kSize = 6 + 1 + kBlockSize + 1;

  std::array<char, 6> text{};
  std::uint32_t dwSerial = 0;
  double dCalibDate = 0.0;
  std::array<float, 4> fOffset{};  // X, Y, Z, fast Z
  std::array<float, 4> fGain{};
  std::array<float, 9> fAxis{};
};

struct DLDRECORD {
  static constexpr std::size_t kSize = 17;

  std::uint8_t byCounter = 0;
  std::uint16_t wX = 0;
  std::uint16_t wY = 0;
  std::uint16_t wZ = 0;
  std::array<std::uint16_t, 2> wFast{};
  std::uint16_t wLevel = 0;
};

// Walks the sample records of a download file held in memory. A well-formed record ('N'
// first, CR last) is counted, and its counter must follow the one before (0 after 249).
// A malformed record is skipped up to the next CR (at most 33 bytes before it); the record
// behind that CR must be well-formed, is used but not counted, and its counter becomes the
// reference for the next one.
class CDldReader {
public:
  enum class STEP { Record, End, Failed };

  explicit CDldReader(std::span<const std::uint8_t> bytes) noexcept : m_bytes(bytes) {}

  // Reads the header; false, with Error() set, on a short file or a wrong byte.
  bool ReadHeader(DLDHEADER& header);
  // The next record to use; `counted` tells whether it counts. End: no record is left
  // (Trailer() then holds the bytes behind the last record). Failed: Error() says why.
  STEP Next(DLDRECORD& record, bool& counted);
  // The bytes of the last short read that ended the records (empty when a skip reached
  // the end of the file).
  std::span<const std::uint8_t> Trailer() const noexcept { return m_trailer; }
  const QString& Error() const noexcept { return m_strError; }

private:
  STEP Fail(const QString& text);
  static bool IsWellFormed(const std::uint8_t* p) noexcept;
  static DLDRECORD Decode(const std::uint8_t* p) noexcept;
  void Follow(std::uint8_t counter) noexcept;

  std::span<const std::uint8_t> m_bytes;
  std::size_t m_pos = 0;
  std::span<const std::uint8_t> m_trailer;
  int m_nExpected = -1;  // the next counter; -1 before the first record
  QString m_strError;
};

// The recording's date from a trailer of 9 or 10 bytes; nothing for other trailers or
// fields that form no valid date and time.
std::optional<COleDateTime> DldTrailerDate(std::span<const std::uint8_t> trailer);

// The device id of a serial number: twelve decimal digits, the number itself for serials
// 3,600,000,001..3,699,999,999, otherwise "0036" and eight digits, read as six
// hexadecimal byte pairs.
RIDEIMPORTDEVICEID DldDeviceId(std::uint32_t serial);

// The recording's id: the file name upper-cased, without ".DLD".
QString DldRecordingId(const QString& sourcePath);

// Converts the bytes of a download file in memory; `fileDate` dates the recording when its
// trailer does not, `id` names it. False, with `error` set, when the file is refused.
bool ConvertDldBytes(std::span<const std::uint8_t> bytes, const COleDateTime& fileDate, const QString& id,
                     CONVERTEDRIDE& ride, QString& error);

// Converts the download file `source` into the recording `target`, with target + ".SND",
// target + ".SNC" and target + ".SND.SNC" when it has a sound level. On failure none of
// them is left behind and the source stays as it was.
RIDEIMPORTRESULT ConvertDldFile(const QString& source, const QString& target);
// The same, answering only whether the recording was written.
bool ImportDldFile(const QString& source, const QString& target);
