#pragma once
// The wear monitor's acceleration samples ("QV_RawData" and its packed and extended
// forms): 3 x uint16 (X, Y, Z) per sample, 6 bytes. The file sets the coding flags before
// Decode: running XOR per channel, or a delta-group stream (channel by channel for the
// extended form, interleaved otherwise), optionally packed. After Decode the payload holds
// plain samples.
//
// Value of axis a of sample i in m/s^2: (raw - 32767.5) x S / 65535, S = 39.2266 (a full
// scale of +-2 g) for firmware 3.11 and later, else 4.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLQVItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kSampleSize = 6;

  explicit CTMLQVItemContinousData(std::string_view tag = "QV_RawData") : CTMLItem(tag) {}

  // Valid with at least one sample; then decodes the coding (XOR before delta). A delta
  // stream its decoder refuses leaves the item valid with no samples.
  bool Decode() override;

  // Whole samples held; 0 when not valid.
  virtual int GetSampleCount() const;
  // Axis 0..2 of sample `index` in m/s^2; 0.0 outside the samples or for another axis.
  virtual double GetValue(std::uint32_t index, int axis) const;

  bool m_bExt = false;     // the channel-by-channel delta layout
  bool m_bScaled = false;  // firmware 3.11 or later

protected:
  // A packed channel-by-channel delta stream is decoded while it is read (ReadPackedXYZ).
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
