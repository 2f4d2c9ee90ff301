#pragma once
// The record "Measurement" of a continuous load recording: sample records one behind the
// other, all of one layout.
//   A  29 bytes  uint32 sample counter, twelve int16 (channels 1..12), end byte 0x10
//   B  24 bytes  twelve int16 (channels 1..12)
//   C   7 bytes  uint32 sample counter, one int16 (channel 1), end byte 0x10
// The layout follows the device version v (float) and two flags of the file:
//   v >= 3.34 or a 12-channel unit's file: C for a single-channel recording, else A;
//   otherwise B when 0.41 < v < 3.139, else A (the single-channel flag does not matter).
// So 0.42..3.13 are B; 0.41 and less and 3.14..3.33 are A; 3.34 and more A, or C.
// Counters are written by the writer and not read; the end byte is not checked.
#include <array>

#include "tml/CTMLItem.h"

class CTMLTAVItemContinousData : public CTMLItem {
public:
  static constexpr int kChannels = 12;
  static constexpr std::uint8_t kEndByte = 0x10;

  enum class Layout { A, B, C };

  CTMLTAVItemContinousData() : CTMLItem("Measurement") {}

  // The layout and record size for a version and the two flags (see above). Recording
  // threads that append samples themselves use them as well.
  static Layout LayoutFor(float version, bool pv12, bool singleChannel) noexcept;
  static std::uint32_t RecordSize(Layout layout) noexcept;
  // Writes sample `index` in `layout` to `out` (RecordSize bytes): counter, values,
  // end byte as the layout asks; `values` holds channels 1..12 (only the first in C).
  static void WriteSample(Layout layout, std::uint32_t index, const std::int16_t* values, std::uint8_t* out) noexcept;

  // The payload is used in place: valid whenever there is one.
  bool Decode() override;

  Layout GetLayout() const noexcept { return LayoutFor(m_fVersion, m_bPV12, m_bSingleChannel); }
  // Whole sample records in the payload; 0 when invalid.
  unsigned GetSampleCount() const noexcept;
  // Channel c (0-based) of sample s; 0.0 when invalid, s is not a sample, c > 11, or c > 0
  // in layout C.
  double GetValue(unsigned s, unsigned c) const noexcept;
  // The payload becomes `count` samples in the layout of the current version and flags,
  // sample j holding channels[0][j] .. channels[11][j] (only channels[0] in layout C) and,
  // in layouts A and C, the counter j. Valid. False when a channel the layout reads is
  // missing, the payload would not fit a record, or no buffer can be had.
  bool SetData(const std::array<const std::int16_t*, kChannels>& channels, unsigned count);

  float m_fVersion = 0.0f;
  double m_dRate = 100.0;  // samples per second
  bool m_bSingleChannel = false;
  bool m_bPV12 = false;
};
