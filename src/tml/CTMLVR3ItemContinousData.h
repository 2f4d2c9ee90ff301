#pragma once
// The record "Measurement" of the acceleration-device file: one sample record per
// millisecond, each 2n + 12 bytes, little-endian:
//   0       'S'
//   1..4    int32 record index, counting from 0
//   5..10   raw samples (uint16) of channels 0, 1, 2
//   11..    n raw samples of channel 3, the fast channel
//   11+2n   end byte (LF when written here; the recorder's own records carry 0x13)
// Files hold n = 6 (channels 0..2 at 1000 Hz, channel 3 at 6000 Hz): 24-byte records.
// The effective channel rates say how many stored samples one sample of a slower
// channel spans; GetValue averages them.
#include <array>
#include <cstdint>
#include <span>

#include "tml/CTMLItem.h"

class CTMLVR3ItemContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kFileRecordSize = 24;
  static constexpr int kFileFastPerRecord = 6;

  CTMLVR3ItemContinousData() : CTMLItem("Measurement") {}

  // Drops repeated and older records: walking the payload in 24-byte slots, a record whose
  // index is not above the previous record's index takes the place of the record before
  // it, so the later copy is kept. Slots without 'S' stay where they are. Always valid.
  bool Decode() override;
  // Encodes `count` records from the channel arrays (a null array gives zeros; `fast`
  // holds n samples per record). False when the payload would not fit in 4 GiB.
  bool SetData(const std::int16_t* c0, const std::int16_t* c1, const std::int16_t* c2, const std::int16_t* fast,
               std::uint32_t count);
  // Effective rates of channels 0..3 (0 takes 1000, or 6000 for channel 3);
  // n := rate 3 / the highest of rates 0..2.
  void SetSampleRates(std::uint16_t r0, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3);

  // Samples of `channel` at its effective rate; 0 when not valid or channel > 3.
  int GetSampleCount(int channel) const noexcept;
  // Mean of the stored samples that sample `index` of `channel` spans (1000 / rate, for
  // channel 3 6000 / rate of them), rounded half up. 0 when not valid, channel > 3,
  // index >= GetSampleCount or the rate is above the stored rate (a span of 0 samples).
  int GetValue(std::uint32_t index, int channel) const noexcept;
  // GetValue of the samples first, first + 1, ... of `channel` into `out`, in one pass.
  void GetValues(int channel, std::uint32_t first, std::span<int> out) const noexcept;

  // Bytes of one record: 2n + 12.
  std::uint32_t GetRecordSize() const noexcept { return 2u * static_cast<std::uint32_t>(m_nFastPerRecord) + 12u; }

  int m_nFastPerRecord = kFileFastPerRecord;
  std::array<std::uint16_t, 4> m_wRate{1000, 1000, 1000, 6000};
};
