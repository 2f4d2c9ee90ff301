/*
 * Turns raw device bytes into chart records and keeps the counters of both streams usable for the
 * files. Multi-byte values are little-endian. The gap filler and the counter unwrapping each
 * remember the last counter, so frames must reach them in the order received.
 */
#include "pages/OnlineStreamRecords.h"

namespace {
uint16_t OnlineU16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

ACCSTREAMREC DecodeAccelRecord(const uint8_t* record) {
  ACCSTREAMREC rec;
  rec.counter = VR3RecordCounter(record);
  rec.x = OnlineU16At(record + 5);
  rec.y = OnlineU16At(record + 7);
  rec.z = OnlineU16At(record + 9);
  for (size_t i = 0; i < rec.secondZ.size(); ++i) rec.secondZ[i] = OnlineU16At(record + 11 + 2 * i);
  return rec;
}

uint32_t CAccelGapFiller::Append(const uint8_t* record, std::vector<uint8_t>& out) {
  const uint32_t counter = VR3RecordCounter(record);
  // Counter values missing between the last record and this one (in 64 bits: the last may be
  // the top value).
  const uint64_t missing = m_last && counter > *m_last ? uint64_t{counter} - *m_last - 1 : 0;
  // After counter 100, a record with 104 gives three copies stamped 101 to 103, then the record
  // itself, and 4 is returned. A gap above the limit gives no copies.
  const uint64_t copies = missing <= kAccelMaxGapFill ? missing : 0;
  const uint64_t bytes = (copies + 1) * kVR3SampleRecordSize;
  // Tested before anything changes, so a refused record leaves `out` and the count untouched; the
  // subtraction cannot wrap because m_bytes never exceeds m_maxBytes.
  if (bytes > m_maxBytes - m_bytes) return 0;
  if (copies > 0) {
    std::array<uint8_t, kVR3SampleRecordSize> filler{};
    std::copy(record, record + kVR3SampleRecordSize, filler.begin());
    for (uint32_t value = *m_last + 1; value < counter; ++value) {
      SetVR3RecordCounter(filler.data(), value);
      out.insert(out.end(), filler.begin(), filler.end());
    }
  }
  out.insert(out.end(), record, record + kVR3SampleRecordSize);
  m_last = counter;
  m_bytes += bytes;
  return static_cast<uint32_t>(copies + 1);
}

std::optional<LOADSTREAMREC> DecodeLoadFrame(std::span<const uint8_t, kLoadFrameSize> frame) {
  if (frame[kLoadFrameSize - 1] != kLoadFrameEnd) return std::nullopt;
  LOADSTREAMREC rec;
  rec.counter = OnlineU16At(frame.data());
  for (size_t k = 0; k < rec.values.size(); ++k) rec.values[k] = static_cast<int16_t>(OnlineU16At(frame.data() + 2 + 2 * k));
  return rec;
}

uint16_t LoadSuspensionFactor(int code) {
  static constexpr uint16_t kFactors[] = {1, 2, 4, 10, 2, 3};
  return code >= 0 && code < 6 ? kFactors[code] : 1;
}

// After 65535, a counter of 2 is a step of 3 and yields 65538. A repeated counter is a step of 0.
uint32_t CFrameCounterUnwrap::Next(uint16_t counter) {
  // The step from the last frame, taken modulo 2^16: always forward.
  m_value = m_value ? *m_value + static_cast<uint16_t>(counter - static_cast<uint16_t>(*m_value)) : counter;
  return *m_value;
}

// Integer division: a rate of 30 gives 33 ms, and a rate above 1000 gives 0.
int RefreshIntervalMs(int rate) { return rate <= 0 ? 500 : 1000 / rate; }
