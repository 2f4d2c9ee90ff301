/*
 * Cleans up, builds and samples a payload of fixed-size measurement records. Decode compacts a
 * payload in place, SetData builds a new one, and GetSampleCount and GetValues work directly on
 * those bytes without a decoded copy. SetSampleRates derives m_nFastPerRecord, which fixes the
 * record size, so it has to run before SetData; a later change alters how the existing payload is
 * read.
 */
#include "tml/CTMLVR3ItemContinousData.h"

#include <algorithm>
#include <cstring>

#include "platform/Endian.h"

namespace {
constexpr std::uint8_t kRecordStart = 'S';
constexpr std::uint8_t kRecordEnd = 0x0A;
constexpr std::uint32_t kIndexOffset = 1;
constexpr std::uint32_t kChannelOffset = 5;
constexpr std::uint32_t kFastOffset = 11;
}  // namespace

bool CTMLVR3ItemContinousData::Decode() {
  m_bValid = true;
  if (!m_pData) return true;
  std::uint8_t* data = m_pData.get();
  const std::uint32_t slots = m_nLength / kFileRecordSize;
  std::uint32_t dropped = 0;
  bool first = true;
  std::uint32_t previous = 0;
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    std::uint8_t* record = data + std::size_t{slot} * kFileRecordSize;
    if (record[0] != kRecordStart) continue;
    const std::uint32_t index = endian::LoadU32LE(record + kIndexOffset);
    // Indices 5, 6, 6, 7 show the effect: the second 6 raises dropped to 1 and lands in slot 1,
    // the 7 moves to slot 2, and the payload ends 24 bytes shorter. The first record is never
    // counted, so slot - dropped cannot go below 0.
    if (!first && index < previous + 1) ++dropped;
    first = false;
    previous = index;
    if (dropped > 0) std::memmove(data + std::size_t{slot - dropped} * kFileRecordSize, record, kFileRecordSize);
  }
  m_nLength -= dropped * kFileRecordSize;
  return true;
}

bool CTMLVR3ItemContinousData::SetData(const std::int16_t* c0, const std::int16_t* c1, const std::int16_t* c2,
                                       const std::int16_t* fast, std::uint32_t count) {
  const int n = std::max(m_nFastPerRecord, 0);
  // Computed in 64 bits so that a total above 4 GiB is seen and refused; with n = 6 at most
  // 178956970 records fit.
  const std::uint64_t recordSize = 2ull * static_cast<std::uint64_t>(n) + 12u;
  const std::uint64_t total = recordSize * count;
  if (total > 0xFFFFFFFFull || !SetLength(static_cast<std::uint32_t>(total))) return false;
  std::uint8_t* out = m_pData.get();
  for (std::uint32_t i = 0; i < count; ++i, out += recordSize) {
    out[0] = kRecordStart;
    endian::StoreI32LE(out + kIndexOffset, static_cast<std::int32_t>(i));
    endian::StoreI16LE(out + kChannelOffset, c0 ? c0[i] : std::int16_t{0});
    endian::StoreI16LE(out + kChannelOffset + 2, c1 ? c1[i] : std::int16_t{0});
    endian::StoreI16LE(out + kChannelOffset + 4, c2 ? c2[i] : std::int16_t{0});
    for (int k = 0; k < n; ++k) {
      // The fast samples lie record after record: with n = 6, sample 3 of record 2 is fast[15].
      const std::int16_t v = fast ? fast[std::size_t{i} * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] : std::int16_t{0};
      endian::StoreI16LE(out + kFastOffset + 2 * k, v);
    }
    out[kFastOffset + 2 * n] = kRecordEnd;
  }
  m_bValid = true;
  return true;
}

void CTMLVR3ItemContinousData::SetSampleRates(std::uint16_t r0, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3) {
  m_wRate = {r0 ? r0 : std::uint16_t{1000}, r1 ? r1 : std::uint16_t{1000}, r2 ? r2 : std::uint16_t{1000},
             r3 ? r3 : std::uint16_t{6000}};
  // Zero rates were replaced above, so the divisor is at least 1. Rates of 500, 500, 500 and 6000
  // give n = 12 and records of 36 bytes.
  m_nFastPerRecord = m_wRate[3] / std::max({m_wRate[0], m_wRate[1], m_wRate[2]});
}

int CTMLVR3ItemContinousData::GetSampleCount(int channel) const noexcept {
  // A negative n is refused before GetRecordSize is used as a divisor, since n = -6 would make the
  // record size 0.
  if (!m_bValid || channel < 0 || channel > 3 || !m_pData || m_nFastPerRecord < 0) return 0;
  const std::uint32_t records = m_nLength / GetRecordSize();
  const double rate = m_wRate[static_cast<std::size_t>(channel)];
  // Channel 3 counts the fast samples of whole records only.
  const double count = channel < 3 ? records * rate / 1000.0
                                   : double(records) * m_nFastPerRecord * rate / 6000.0;
  // Limited first, because converting a double that is too large for int is undefined.
  return count >= 2147483647.0 ? 2147483647 : static_cast<int>(count);
}

int CTMLVR3ItemContinousData::GetValue(std::uint32_t index, int channel) const noexcept {
  int value = 0;
  GetValues(channel, index, std::span<int>(&value, 1));
  return value;
}

void CTMLVR3ItemContinousData::GetValues(int channel, std::uint32_t first, std::span<int> out) const noexcept {
  // Zeros go in first, so each early return and each sample that cannot be read leaves 0 in its
  // place.
  std::fill(out.begin(), out.end(), 0);
  if (!m_bValid || channel < 0 || channel > 3) return;
  const int count = GetSampleCount(channel);
  // Also protects the division by n below: with n = 0 channel 3 has a count of 0 and ends here.
  if (count <= 0 || first >= static_cast<std::uint32_t>(count)) return;
  const std::uint16_t rate = m_wRate[static_cast<std::size_t>(channel)];
  if (rate == 0) return;
  // Stored samples per value: a rate of 500 on channel 0 gives 2, a rate of 2000 gives 0 and ends
  // the call with zeros.
  const std::uint32_t span = (channel < 3 ? 1000u : 6000u) / rate;
  if (span == 0) return;
  const std::uint64_t recordSize = GetRecordSize();
  const auto n = static_cast<std::uint64_t>(m_nFastPerRecord);
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{first} + out.size(), static_cast<std::uint64_t>(count));
  if (channel < 3 && span == 1) {
    // One stored sample per value, each in its own record.
    const std::uint64_t at = kChannelOffset + 2u * static_cast<std::uint64_t>(channel);
    for (std::uint64_t index = first; index < end && index * recordSize + at + 2 <= m_nLength; ++index) {
      out[index - first] = endian::LoadU16LE(m_pData.get() + index * recordSize + at);
    }
    return;
  }
  for (std::uint64_t index = first; index < end; ++index) {
    std::uint64_t sum = 0;
    bool inside = true;
    for (std::uint64_t j = index * span, last = j + span; j < last; ++j) {
      // A fast sample is found by record and place within it: j = 8 with n = 6 is sample 2 of
      // record 1, at offset 24 + 11 + 4 = 39.
      const std::uint64_t offset = channel < 3 ? j * recordSize + kChannelOffset + 2u * static_cast<std::uint64_t>(channel)
                                               : (j / n) * recordSize + kFastOffset + 2u * (j % n);
      // The count covers whole records only; the check keeps a changed layout from reading past the payload.
      if (offset + 2 > m_nLength) {
        inside = false;
        break;
      }
      sum += endian::LoadU16LE(m_pData.get() + offset);
    }
    // Integer rounding, half up: a sum of 7 over 2 samples gives (14 + 2) / 4 = 4. The samples are
    // loaded unsigned, so the sum is never negative.
    if (inside) out[index - first] = static_cast<int>((2 * sum + span) / (2 * std::uint64_t{span}));
  }
}
