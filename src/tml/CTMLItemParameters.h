#pragma once
// The record "Parameters" of the lift-ride file: the ride recorder's parameter block with
// the scaling of every channel. All numbers in the block are big-endian.
//
//   offset        width                   content
//   0             uint16                  distance divisor (0 counts as 1)
//   2             uint16                  header word 1
//   4             uint32                  header value 2
//   8             5 x uint16              header words 3
//   18            uint16                  header word 4
//   20            uint32                  header value 5
//   24            2 x 5                   scaling groups 0, 1
//   34            5 x 5                   scaling groups 2..6
//   59            2 x 5                   scaling groups 17, 18
//   69            16 x 45 (old: 32 x 25)  channel records
//   789 (old 869) byte                    value after the channel records
//   790 (old 870) 44 x 4 (old: 6 x 16)    entries
//   966           byte                    value after the entries
//   967           32                      identification: 0..5 serial, 6..9 calibration date
//                                         as BCD day, month, century, year
//   999           uint32                  tail value 0
//   1003          byte                    active channel
//   1004          byte                    velocity and distance unit flag (1: feet)
//   1005          byte                    acceleration unit code (1..4)
//   1006          byte                    jerk unit flag
//   1007          byte                    tail byte
//   1008          byte                    keyboard layout of the id's device codes
//   1009          3 x uint16              tail words
//   1015          6 x uint32              tail values
//   1039          uint16                  checksum: byte sum of 0..1038 + this word = 0 (mod 2^16)
// Files of version 1.27 and later carry an extension (1102 bytes in all):
//   1041 byte, 1042 4 x uint16, 1050 10 x 5 scaling groups 7..16,
//   1100 uint16 checksum: byte sum of 1041..1099 + this word = 0 (mod 2^16)
//
// Files below version 1.06 have the old layout: 25-byte channel records whose ten numbers
// are 16 bits wide, 16-byte entries of which the first three bytes count, and scaling
// groups that store the divisor before the dividend.
//
// A scaling group is dividend (uint16), divisor (uint16), resolution code (byte); its
// factor is dividend / divisor / resolution with code 1 = 1000, 2 = 100, 3 = 10, other = 1.
#include <QString>

#include <array>
#include <cstdint>

#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"

class CTMLItemParameters : public CTMLItem {
public:
  static constexpr std::uint32_t kBlockSize = 1041;
  static constexpr std::uint32_t kExtendedSize = 1102;
  static constexpr int kChannelCount = 16;
  static constexpr int kGroupCount = 19;
  static constexpr int kEntryCount = 44;
  static constexpr int kNameCount = 14;    // one name per keyboard layout
  static constexpr int kNameLength = 99;   // characters of a channel name
  static constexpr float kOldLayoutBelow = 1.06f;
  static constexpr float kExtensionFrom = 1.27f;
  static constexpr double kGravity = 9.8065;

  struct SCALINGGROUP {
    std::uint16_t wDividend = 1;
    std::uint16_t wDivisor = 1;
    std::uint8_t byResolution = 0;
    // dividend / divisor / resolution; a divisor of 0 counts as 1.
    double GetFactor() const noexcept;
  };
  struct CHANNEL {
    std::uint8_t byKind = 0;
    std::uint16_t wWord1 = 0;
    std::array<std::uint32_t, 6> dwValues1{};
    std::array<std::uint32_t, 4> dwValues2{};
    std::uint16_t wWord2 = 0;
    std::array<QString, kNameCount> strNames;
    double dValue = 0.0;
    float fValue = 0.0f;
    std::int16_t sValue = 0;
  };

  CTMLItemParameters();

  // Invalid when the block is shorter than 1041 bytes or its checksum fails. Reads the
  // block in the layout the old-layout flag selects; from version 1.27 on the extension
  // must be there with a good checksum, else the item stays invalid (the fixed part has
  // been read all the same).
  bool Decode() override;
  // Writes the members into the block in the current layout with fresh checksums (the
  // extension too when the version has one) and appends the "ActGWSName" sub-record with
  // the active channel's name of the block's layout, when there is one.
  bool Encode() override;
  // Empties the active name and every channel name, clears the old-layout flag, length 0.
  void Clear() override;

  // The six serial bytes as twelve lower-case hexadecimal digits.
  QString GetSerialText() const;
  // The BCD calibration date (day, month, century, year); invalid when it is no date.
  COleDateTime GetCalibDate() const;
  // The text of an "ActGWSName" record: the active name, and the name of the active channel
  // for the block's keyboard layout (cut to 99 characters; nothing is copied when the
  // channel or layout number is outside the tables).
  void SetActiveName(const QString& name);
  // The factors of the six channels from the scaling groups, the distance multipliers, the
  // sample rate and the distance divisor.
  void ComputeFactors();

  // The fixed part.
  std::uint16_t m_wDistanceDivisor = 0;
  std::uint16_t m_wHeaderWord1 = 0;
  std::uint32_t m_dwHeaderValue2 = 0;
  std::array<std::uint16_t, 5> m_wHeaderWords3{};
  std::uint16_t m_wHeaderWord4 = 0;
  std::uint32_t m_dwHeaderValue5 = 0;
  std::array<SCALINGGROUP, kGroupCount> m_Groups{};
  std::array<CHANNEL, kChannelCount> m_Channels;
  std::uint8_t m_byAfterChannels = 0;
  std::array<std::array<std::uint8_t, 4>, kEntryCount> m_Entries{};
  std::uint8_t m_byAfterEntries = 0;
  std::array<std::uint8_t, 32> m_byIdentification{};
  std::uint32_t m_dwTailValue0 = 0;
  std::uint8_t m_byActiveChannel = 0;
  std::uint8_t m_byVelocityUnit = 0;
  std::uint8_t m_byAccelerationUnit = 0;
  std::uint8_t m_byJerkUnit = 0;
  std::uint8_t m_byTailByte = 0;
  std::uint8_t m_byKeyboardLayout = 0;
  std::array<std::uint16_t, 3> m_wTailWords{};
  std::array<std::uint32_t, 6> m_dwTailValues{};
  std::uint16_t m_wChecksum = 0;
  // The extension.
  std::uint8_t m_byExtension = 0;
  std::array<std::uint16_t, 4> m_wExtensionWords{};
  std::uint16_t m_wExtensionChecksum = 0;

  // Derived and file-level values.
  std::uint8_t m_byDistanceUnit = 0;  // copy of the velocity and distance unit flag
  double m_dFactorX = 1.0;
  double m_dFactorY = 1.0;
  double m_dFactorZ = 1.0;
  double m_dFactorVelocity = 0.0;
  double m_dFactorJerk = 0.0;
  double m_dFactorDistance = 0.0;
  double m_dFactorDistanceFeet = 0.0;
  std::uint16_t m_wDistanceMultiplier1 = 1;
  std::uint16_t m_wDistanceMultiplier2 = 1;
  std::uint8_t m_bySampleRate = 50;  // Hz; the block does not carry it
  bool m_bOldLayout = false;
  QString m_strActiveName;
  float m_fVersion = 0.0f;  // set by the file before Decode
};
