#pragma once
// The record "Suspension": one byte, the lift's suspension code 0..5.
//   code   0     1     2     3      4     5
//   text   1:1   2:1   4:1   10:1   4:2   3:1
//   ratio  1     2     4     10     2     3
#include <QString>

#include "tml/CTMLItem.h"

class CTMLTAVItemSuspension : public CTMLItem {
public:
  static constexpr int kCodeCount = 6;

  CTMLTAVItemSuspension() : CTMLItem("Suspension") {}

  // Valid when the payload has a byte and it is a known code.
  bool Decode() override;
  // Sets the one-byte payload; a code outside 0..5 leaves the item invalid and answers false.
  bool SetSuspension(int code);
  // The code's text; empty when invalid.
  QString GetSuspensionText() const;
  // The code's ratio; 1.0 when invalid.
  double GetRatio() const noexcept;

  int m_nCode = 0;
};
