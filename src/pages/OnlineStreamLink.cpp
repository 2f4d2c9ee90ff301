/*
 * Serves small record reads from one receive buffer and finds record marks and the stop echo in
 * the byte stream. Read hands out what lies beyond m_nRead and calls Fill when too few bytes
 * remain. AwaitStreamMark and FinishStream take single bytes through the same reader, so whatever
 * was fetched ahead of a mark stays available for the next read.
 */
#include "pages/OnlineStreamLink.h"

#include <algorithm>

#include "devices/USB/CHIDDevice.h"
#include "platform/CClock.h"

namespace {
constexpr int kStreamByteTimeoutMs = 40;
constexpr uint8_t kStreamStop = 'X';
constexpr int kStreamChunk = 16384;
}  // namespace

bool CStreamReader::Fill(int needed, int timeoutMs) {
  if (m_nRead > 0) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nRead));
    m_nRead = 0;
  }
  const int missing = needed - static_cast<int>(m_buffer.size());
  if (missing <= 0) return true;
  // Everything queued, when that is enough; else wait for what is missing.
  const int queued = m_link.GetRxQueueCount();
  // With 24 bytes needed, 4 held and 500 queued, all 500 are taken; with only 10 queued, just the
  // missing 20 are requested, so the wait ends as soon as the record is complete.
  const int want = queued >= missing ? std::min(queued, kStreamChunk) : missing;
  const size_t had = m_buffer.size();
  m_buffer.resize(had + static_cast<size_t>(want));
  const int got = m_link.ReadWithTimeout(m_buffer.data() + had, want, queued >= missing ? 1 + timeoutMs : timeoutMs);
  // A negative result counts as nothing read, which shrinks the buffer back to its former content.
  m_buffer.resize(had + static_cast<size_t>(std::max(got, 0)));
  return static_cast<int>(m_buffer.size()) >= needed;
}

int CStreamReader::Read(uint8_t* buffer, int count, int timeoutMs) {
  // After a time-out the bytes that did arrive are still handed out and consumed, so a short
  // result means a partial record.
  if (static_cast<int>(m_buffer.size() - m_nRead) < count) Fill(count, timeoutMs);
  const int n = std::min(count, static_cast<int>(m_buffer.size() - m_nRead));
  std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nRead), n, buffer);
  m_nRead += static_cast<size_t>(n);
  return n;
}

bool CStreamReader::Purge() {
  m_buffer.clear();
  m_nRead = 0;
  return m_link.Purge();
}

bool CStreamReader::LinkLost() { return m_link.GetRxQueueCount() < 0; }

STREAMMARK AwaitStreamMark(CStreamReader& reader, uint8_t mark, int maxBytes, bool echoEnds) {
  for (int i = 0; i < maxBytes; ++i) {
    uint8_t byte = 0;
    if (reader.Read(&byte, 1, kStreamByteTimeoutMs) != 1) return STREAMMARK::Silence;
    if (byte == mark) return STREAMMARK::Record;
    if (echoEnds && byte == kStreamStop) return STREAMMARK::Echo;
  }
  return STREAMMARK::None;
}

bool SendStreamStop(CHIDDevice& link) { return link.Write(&kStreamStop, 1) == 1; }

void FinishStream(CHIDDevice& link, CStreamReader& reader, bool echoed, int maxBytes, int settleMs) {
  if (!echoed && SendStreamStop(link)) {
    for (int i = 0; i < maxBytes; ++i) {
      uint8_t byte = 0;
      if (reader.Read(&byte, 1, kStreamByteTimeoutMs) != 1 || byte == kStreamStop) break;
    }
  }
  if (settleMs > 0) CClock::Get().SleepMs(settleMs);
  // The purge also drops bytes buffered behind the echo, which would otherwise be read as the
  // start of the next stream.
  reader.Purge();
}
