#include "rideanalyser/FenwynCalibFrames.h"

namespace {
constexpr uint8_t kCalibFrameStart = 0x02;
constexpr uint8_t kCalibFrameEnd = 0x03;

int16_t CalibI16LE(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
}  // namespace

void CFenwynCalibFrames::Append(const uint8_t* bytes, size_t count) {
  if (!bytes || count == 0) return;
  // Used bytes are let go before the buffer grows, so it never holds more than a frame
  // and the last read.
  if (m_nStart > 0) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nStart));
    m_nStart = 0;
  }
  m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

bool CFenwynCalibFrames::Next(CALIBFRAME& frame) {
  while (m_bytes.size() - m_nStart >= kFrameSize) {
    const uint8_t* p = m_bytes.data() + m_nStart;
    if (p[0] != kCalibFrameStart || p[kFrameSize - 1] != kCalibFrameEnd) {
      ++m_nStart;  // out of step: look for the next start byte
      continue;
    }
    frame.x = CalibI16LE(p + 1);
    frame.y = CalibI16LE(p + 3);
    frame.z = CalibI16LE(p + 5);
    frame.temperature = CalibI16LE(p + 7);
    m_nStart += kFrameSize;
    return true;
  }
  return false;
}

void CFenwynCalibFrames::Clear() {
  m_bytes.clear();
  m_nStart = 0;
}
