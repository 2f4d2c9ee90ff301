#pragma once
// The wear monitor's input/output port states: one byte per sample ("QV_StatusIO") or four
// ("QV_StatusExtendedIO", always delta coded, and its packed form "QV_StatusExtendedIOSQ").
// m_dwMask[i] = 1 << i picks input i out of a sample.
#include <array>
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLQVItemIOPorts : public CTMLItem {
public:
  static constexpr int kBasicSampleSize = 1;
  static constexpr int kExtendedSampleSize = 4;

  CTMLQVItemIOPorts();

  // Valid with at least one sample of the current size. Running XOR over samples of that
  // size, or a 32-bit delta-group stream, whose samples are 4 bytes whatever the record.
  bool Decode() override;
  bool ReadAndDecode(CFile& file, std::uint32_t length) override;

  // Samples of m_nSampleSize bytes held; 0 when not valid.
  int GetSampleCount() const noexcept;
  // The sample as a little-endian number of m_nSampleSize bytes; 0 outside the samples.
  std::uint32_t GetSample(std::uint32_t index) const noexcept;

  std::array<std::uint32_t, 32> m_dwMask{};
  std::int32_t m_nSampleSize = kBasicSampleSize;

protected:
  std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const override;
};
