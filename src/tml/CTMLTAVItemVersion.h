#pragma once
// The load device's version record "Version": 11 bytes of ASCII text, "TAV V" + the
// version with two decimals + CR LF ("TAV V3.67\r\n"). The 12-channel unit writes
// "PV12V1.05\r\n" into the same record; that form sets the PV12 flag. Writers of the
// 12-channel form set the payload and the valid flag themselves.
#include "tml/CTMLItem.h"

class CTMLTAVItemVersion : public CTMLItem {
public:
  static constexpr std::uint32_t kLength = 11;

  CTMLTAVItemVersion() : CTMLItem("Version") {}

  // The text is the payload without its last two bytes (the CR LF); valid when it reads as
  // "TAV V%f" or "PV12V%f". The PV12 flag says which form was read, so that a file object
  // read again does not keep the flag of the previous file.
  bool Decode() override;
  // The record is written as it was set; nothing to prepare.
  bool Encode() override { return true; }
  // The payload becomes "TAV V%.2f\r\n" of `version` and the item valid. A text that is not
  // exactly 11 bytes long (a version of 10 or more, or below 0) leaves the item invalid,
  // with a length of 11 and the old bytes. The number is not stored: it is read back only
  // by Decode.
  bool SetVersion(float version);

  float GetVersion() const noexcept { return m_fVersion; }
  bool IsPV12() const noexcept { return m_bPV12; }

  float m_fVersion = 0.0f;
  bool m_bPV12 = false;
};
