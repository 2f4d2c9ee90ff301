/*
 * Reads and writes load samples in one of three record layouts. The layout is not stored but
 * worked out from the version and flags on each call, so these must be set before samples are
 * counted, read or written. Changing them later makes the same payload read differently. Writing
 * goes through SetData, which sizes the buffer and hands each record to WriteSample.
 */
#include "tml/CTMLTAVItemContinousData.h"

#include <limits>

#include "platform/Endian.h"

CTMLTAVItemContinousData::Layout CTMLTAVItemContinousData::LayoutFor(float version, bool pv12,
                                                                     bool singleChannel) noexcept {
  if (version >= 3.34f || pv12) return singleChannel ? Layout::C : Layout::A;
  // The lower bound is compared in double precision, the upper one in single precision.
  if (static_cast<double>(version) > 0.41 && version < 3.139f) return Layout::B;
  return Layout::A;
}

std::uint32_t CTMLTAVItemContinousData::RecordSize(Layout layout) noexcept {
  switch (layout) {
    case Layout::A:
      return 29;
    case Layout::B:
      return 24;
    case Layout::C:
      return 7;
  }
  return 29;
}

void CTMLTAVItemContinousData::WriteSample(Layout layout, std::uint32_t index, const std::int16_t* values,
                                           std::uint8_t* out) noexcept {
  if (layout != Layout::B) {
    endian::StoreU32LE(out, index);
    // From here `out` points at the first value, so the offsets below are the same for all
    // layouts.
    out += 4;
  }
  const int channels = layout == Layout::C ? 1 : kChannels;
  for (int c = 0; c < channels; ++c) endian::StoreI16LE(out + 2 * c, values[c]);
  // Behind the counter, the end byte lands at record offset 4 + 24 = 28 in layout A and 4 + 2 = 6
  // in layout C.
  if (layout != Layout::B) out[2 * channels] = kEndByte;
}

bool CTMLTAVItemContinousData::Decode() {
  m_bValid = m_pData != nullptr;
  return m_bValid;
}

unsigned CTMLTAVItemContinousData::GetSampleCount() const noexcept {
  if (!m_bValid || !m_pData) return 0;
  return m_nLength / RecordSize(GetLayout());
}

double CTMLTAVItemContinousData::GetValue(unsigned s, unsigned c) const noexcept {
  if (!m_bValid || !m_pData || s >= GetSampleCount() || c >= kChannels) return 0.0;
  const Layout layout = GetLayout();
  std::size_t offset = 0;
  switch (layout) {
    case Layout::A:
      // Sample 2, channel 3 lies at 58 + 4 + 6 = 68.
      offset = 29 * std::size_t{s} + 4 + 2 * std::size_t{c};
      break;
    case Layout::B:
      // Without counter and end byte the payload is a plain int16 array: sample 2, channel 3 lies
      // at 2 * (24 + 3) = 54.
      offset = 2 * (12 * std::size_t{s} + c);
      break;
    case Layout::C:
      if (c > 0) return 0.0;
      offset = 7 * std::size_t{s} + 4;
      break;
  }
  return endian::LoadI16LE(m_pData.get() + offset);
}

bool CTMLTAVItemContinousData::SetData(const std::array<const std::int16_t*, kChannels>& channels, unsigned count) {
  const Layout layout = GetLayout();
  const std::uint32_t size = RecordSize(layout);
  const int used = layout == Layout::C ? 1 : kChannels;
  for (int c = 0; c < used; ++c) {
    // Null channels are accepted for zero samples, as nothing is read from them then.
    if (count > 0 && channels[c] == nullptr) return false;
  }
  // The product is formed in 64 bits because 150,000,000 samples of 29 bytes make 4,350,000,000,
  // which would wrap in 32 bits and pass the limit test.
  const std::uint64_t bytes = std::uint64_t{count} * size;
  if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
  if (!SetLength(static_cast<std::uint32_t>(bytes))) return false;
  std::int16_t values[kChannels] = {};
  for (unsigned j = 0; j < count; ++j) {
    for (int c = 0; c < used; ++c) values[c] = channels[c][j];
    WriteSample(layout, j, values, m_pData.get() + std::size_t{j} * size);
  }
  m_bValid = true;
  return true;
}
