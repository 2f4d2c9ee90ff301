#pragma once
// The link protocol of the test-control unit of the lift inspection system. The unit
// shares the load device's transports, framing and command set and differs in what this
// class overrides: no PC session ("<>" is never sent), a probe and version reply of its
// own ("DOV V", 9 bytes), and a parameter block of 1554 bytes whose checksum is the ones'
// complement of its 16-bit byte sum, sent low byte first in both directions.
//
// The load device's parameter area, block length and checksum are not used by this class.
#include <array>
#include <optional>

#include "devices/TAV/CTAVDevice.h"

class CDOVDevice : public CTAVDevice {
public:
  static constexpr int kUnitBlockSize = 1554;

  // Unit parameter block, byte 0 first; multi-byte values low byte first.
  //   0..1      two bytes                         228   battery code
  //   2..221    44 records of 5 bytes             229   memory code
  //   222..223  two bytes                         230   flag byte
  //   224..227  32-bit flag word                  231..236  device identity
  //   237..239  calibration day, month, year - 2000
  //   240..242  second date: day, month, year - 2000
  //   243..247  five bytes   248..527  35 pairs of 32-bit floats   528..529  two bytes
  //   530..1549 1020 bytes   1550..1551 16-bit value   1552, 1553  one byte each
  static constexpr int kUnitBatteryCodeOffset = 228;
  static constexpr int kUnitMemoryCodeOffset = 229;
  static constexpr int kUnitDeviceIdOffset = 231;
  static constexpr int kUnitCalibrationDayOffset = 237;
  static constexpr int kUnitSecondDateDayOffset = 240;
  static constexpr int kUnitLanguageRecordsOffset = 2;  // record n at 2 + 5 * n

  // The unit's ids and texts, and the block filled with the unit's defaults.
  CDOVDevice();
  // Closes an open link; there is no session to end.
  ~CDOVDevice() override;

  // Finds, opens and configures the link; unless `quick`, sets the unit's clock to the PC's
  // local time. Posts link state 1 at the end of a full connect and 0 on a failure.
  bool Connect(bool quick, int mode) override;
  // The nine bytes of the version reply as a text (ending early at a zero byte); empty on failure.
  QString GetVersionText() override;
  // The firmware version from the version reply, cached until the next Connect.
  float GetVersion() override;
  // Closes the link and posts link state 0; false (and nothing posted) when closing failed.
  bool Disconnect() override;
  // Reads the block once (no retry); false on a short or wrong reply or a checksum that
  // does not match, in which case the block holds the unverified data.
  bool ReadParameters() override;
  // Whether the ones' complement of the block's byte sum equals the received checksum.
  bool VerifyParameterChecksum() override;
  // Stores the ones' complement of the block's 16-bit byte sum in the checksum field.
  bool ComputeParameterChecksum() override;
  // Sends the block with a fresh checksum in three pieces of 500, 500 and 556 bytes.
  bool WriteParameters() override;
  bool GetDeviceId(uint8_t* id) override;
  QString GetDeviceIdText() override;
  QDateTime GetCalibrationDate() override;
  double GetMemorySize() override;
  double GetBatteryCapacity() override;
  // The block's second date at 00:00:00; invalid when its bytes form no date.
  QDateTime GetSecondDate();

  std::array<uint8_t, kUnitBlockSize> m_UnitParams{};  // the block as received, or its defaults
  uint16_t m_wUnitChecksum = 0;  // received with the block, or computed for a write

protected:
  // Sends 'V' and waits up to 700 ms for a version reply; keeps the version it carries.
  bool ProbeComPort(int port) override;
  // Writes the language records newer than image `version` into the unit's own table of
  // 44 records (bytes 2..221 of the block read last), later records over earlier ones; the
  // number written. The unit's language count is left as the unit keeps it.
  int ApplyLanguageRecords(int version) override;

private:
  // The ones' complement of the 16-bit byte sum of the block.
  uint16_t UnitChecksum() const;
  // The version in a 9-byte reply that begins "DOV V", or nothing.
  static std::optional<float> VersionOfReply(const uint8_t* reply, int count);
};
