#pragma once
// The ride analyser's acceleration samples ("GK_RawData", "GK_ACCRaw"): 3 x int16 (X, Y, Z)
// per sample, 6 bytes, never coded. Values are (raw - offset) x 19.6133 / factor m/s^2
// with the offsets and factors of "GK_OFFSET" and "GK_FACTOR". When the file also holds
// the instrument's own values in m/s^2 ("GK_AccDoubles", X, Y, Z per sample), these are
// answered instead.
#include <array>
#include <cstdint>

#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLQVItemContinousData.h"

class CTMLGKItemContinousData : public CTMLQVItemContinousData {
public:
  explicit CTMLGKItemContinousData(std::string_view tag) : CTMLQVItemContinousData(tag) {}

  // Triples of the stored doubles when they were read, else whole raw samples; 0 when
  // neither is valid.
  int GetSampleCount() const override;
  // Axis 0..2 of sample `index` in m/s^2: the stored double when there is one, else the
  // scaled raw value; 0.0 outside the data, for another axis or with a factor of 0.
  double GetValue(std::uint32_t index, int axis) const override;

  std::array<std::int16_t, 3> m_nOffset{};
  std::array<std::int32_t, 3> m_nFactor{};
  const CTMLItemDoubleArrayEx* m_pAccDoubles = nullptr;

private:
  bool HasDoubles() const noexcept { return m_pAccDoubles != nullptr && m_pAccDoubles->IsValid(); }
};
