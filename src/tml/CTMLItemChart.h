#pragma once
// Base of the int16 sample channels of the lift-ride file. The payload is n x int16,
// used as stored; a sample's value is -1 x the stored number x the channel's factor,
// which another item of the same file owns (the recorder's parameter block).
#include <QString>

#include <cstdint>

#include "platform/ColorRef.h"
#include "tml/CTMLItem.h"

class CTMLItemChart : public CTMLItem {
public:
  explicit CTMLItemChart(std::string_view tag) : CTMLItem(tag) {}

  // The samples are used as stored: marks the item valid.
  bool Decode() override;
  // The record is written as it was read; nothing to prepare.
  bool Encode() override { return true; }
  // Sample `index` scaled: -1.0 x stored value x factor. 0 when the item is not valid, the
  // index is past the samples or no factor has been given.
  virtual double GetValue(unsigned index) const;

  std::uint32_t GetSampleCount() const noexcept { return m_nLength / 2; }

  const double* m_pFactor = nullptr;
  QString m_strLabel;
  COLORREF m_crColour = 0;
  double m_dScale = 1.0;
  QString m_strUnit;
};
