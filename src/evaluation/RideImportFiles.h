#pragma once
// What the imports of older ride recordings (hand-terminal downloads, vibration-analyser
// files) share: the bounded read of the source, the device id from a text of hexadecimal
// digits, raw words held to 16 bits, and the files they write: the acceleration-device
// recording at the target and, beside it, the sound level file (target + ".SND") with the
// two sync files (target + ".SNC" of the acceleration recorder, target + ".SND.SNC" of
// the sound level meter) that map the two onto one time base.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/RideImportFailure.h"
#include "platform/COleDateTime.h"
#include "tml/VR3ConfigBlock.h"

using RIDEIMPORTDEVICEID = std::array<std::uint8_t, 6>;

// The sound level meter that the converted recordings name as the second device.
inline constexpr RIDEIMPORTDEVICEID kImportSoundMeterID = {'A', 'Z', '8', '9', '2', '2'};

// The outcome of one import: `ok` when the recording was written; `error` says why not.
// `clippedSamples` counts the raw words that lay beyond the 16-bit range and were held at
// its end.
struct RIDEIMPORTRESULT {
  bool ok = false;
  RIDEIMPORTFAILURE failure = RIDEIMPORTFAILURE::None;  // what failed when not ok
  QString error;
  std::uint32_t samples = 0;
  bool hasSound = false;
  std::uint64_t clippedSamples = 0;
};

// Largest source file an import reads (hours of recording at the instruments' rates).
// Standard gravity, and the raw word of zero acceleration, of the imported recordings.
inline constexpr double kImportGravity = 9.80665;
inline constexpr std::uint16_t kImportZeroPoint = 0x7FFF;

inline constexpr qint64 kMaxRideImportSourceBytes = qint64{128} * 1024 * 1024;

// The low 32 bits of the file's size and its date (creation time where the file system
// keeps one, else the last modification), read without opening the file for writing and
// without changing its attributes. 0 when the file cannot be read.
std::uint32_t ReadFileInfo(const QString& path, COleDateTime& date);

// A source file read whole, with its date (ReadFileInfo).
struct RIDEIMPORTSOURCE {
  QByteArray content;
  COleDateTime date;
  std::span<const std::uint8_t> Bytes() const noexcept {
    return {reinterpret_cast<const std::uint8_t*>(content.constData()), static_cast<std::size_t>(content.size())};
  }
};

// Reads the source file read-only; false with `error` set when it cannot be read, is empty
// or is larger than kMaxRideImportSourceBytes.
bool ReadRideImportSource(const QString& path, RIDEIMPORTSOURCE& source, QString& error);

// Six bytes from twelve hexadecimal digits, read two at a time; from the first pair that
// is not two hexadecimal digits on (or past the end of `text`) the bytes stay 0.
RIDEIMPORTDEVICEID DeviceIdFromHex(std::string_view text) noexcept;

// trunc(value x gain x 0.5 / 9.80665 + zero), the raw word of an acceleration in m/s^2 for
// a channel of that gain and zero point. Beyond 0..65535 (or not a number) the word is
// held at the nearer end of the range (0 for NaN) and `clipped` counts it.
std::uint16_t RawWordOf(double value, double gain, double zero, std::uint64_t& clipped) noexcept;

// A date the recording's date record can hold (valid, years 2000 to 2099).
bool IsStorableRecordingDate(const COleDateTime& date) noexcept;

// The 15 bytes of one sound level record: 'N', the time in ms (uint32 little-endian), ':',
// the level as hundreds, tens and units digit, '.', tenths digit, "dB", LF, CR. The level
// is held to 0.0..999.9 dB for the text.
void EncodeSoundLevelRecord(std::uint32_t timeMs, double level, std::uint8_t (&out)[15]) noexcept;

// The header records of a converted acceleration-device recording.
struct RIDEIMPORTHEADER {
  float version = 0.0f;
  VR3CONFIGBLOCK parameters{};
  COleDateTime date;
  QString id;
};

struct RIDEIMPORTSOUNDLEVEL {
  std::uint32_t timeMs = 0;
  float level = 0.0f;  // dB
};

// A recording converted in memory: the acceleration device's header records and channel
// words (six fast words per sample) and, when it has one, its sound level per sample.
struct CONVERTEDRIDE {
  RIDEIMPORTHEADER header;
  RIDEIMPORTDEVICEID device{};
  std::uint16_t recorderRate = 1000;  // the recorder's counter ticks per second
  std::vector<std::uint16_t> x, y, z, fast;
  bool hasSound = false;
  std::vector<RIDEIMPORTSOUNDLEVEL> sound;
  std::uint64_t clippedSamples = 0;
  bool bTooShort = false;  // set with a refusal: the file ends before the data it needs

  // Makes room for `count` samples (fast words set to `fastWord`); false, with `error`
  // set, when memory runs out.
  bool Allocate(std::uint32_t count, bool withSound, std::uint16_t fastWord, QString& error);
  std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(x.size()); }
};

// Writes the recording to `target` and, with a sound level, target + ".SND" with the sync
// files target + ".SNC" (the recorder's, counter rate `recorderRate`) and target +
// ".SND.SNC" (the meter's, 1000 per second). Each sync table gets six events: for its own
// counter unit u (its rate) {0, device, 0, u}, {1, meter, 0, 2u}, {2, device, 1, 3u}, and
// for its end value v (the recorder: the sample count; the meter: the last sound time in
// ms) {3, device, 2, v}, {4, meter, 1, 2v}, {5, device, 3, 3v}. Every file is written
// through a temporary file; when one fails, none of them is left.
RIDEIMPORTRESULT WriteConvertedRide(const QString& target, const CONVERTEDRIDE& ride);

// Reads `source`, converts its bytes with `convert` (the bytes and the file's date in; the
// recording and the reason of a refusal out) and writes the recording to `target`. The
// result names what failed: the file could not be read, was empty or too short for the
// conversion, was refused as laid out wrongly, or the recording could not be written.
using RideBytesConverter =
    std::function<bool(std::span<const std::uint8_t> bytes, const COleDateTime& fileDate, CONVERTEDRIDE& ride,
                       QString& error)>;
RIDEIMPORTRESULT ConvertRideImportFile(const QString& source, const QString& target,
                                       const RideBytesConverter& convert);
