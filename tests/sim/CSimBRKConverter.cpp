/*
 * Plays the device side of a force converter: OnReceive answers or obeys each command letter, and
 * a thread owned by the object sends samples while m_bStreaming is set. Both run under m_simLock,
 * so a constants reply and a sample never interleave. 'M' and 'X' only flip the flag and wake the
 * thread; they get no reply.
 */
#include "sim/CSimBRKConverter.h"

#include <algorithm>
#include <vector>

#include "platform/CClock.h"

namespace {
void SimBRKPutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Low byte first: 1000 (0x3E8) goes out as E8 03 00 00, and -1 as four FF bytes.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
}  // namespace

// m_stream is declared last, so everything StreamLoop touches is already initialised when the
// thread starts.
CSimBRKConverter::CSimBRKConverter() : m_stream([this] { StreamLoop(); }) {}

CSimBRKConverter::~CSimBRKConverter() {
  {
    // The lock is released before the join, as the thread must take it again to see m_bStop.
    std::lock_guard lock(m_simLock);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_stream.join();
}

void CSimBRKConverter::SetConstants(int32_t c1, int32_t c2, int32_t c3) {
  std::lock_guard lock(m_simLock);
  m_constants = {c1, c2, c3};
}

void CSimBRKConverter::SetRaw(int32_t raw) {
  std::lock_guard lock(m_simLock);
  m_raw = raw;
}

void CSimBRKConverter::SetSamplePeriod(int64_t ms) {
  std::lock_guard lock(m_simLock);
  m_periodMs = std::max<int64_t>(ms, 1);
}

void CSimBRKConverter::SetBadSampleEnd(bool bad) {
  std::lock_guard lock(m_simLock);
  m_bBadEnd = bad;
}

void CSimBRKConverter::SetIgnoreConstants(bool ignore) {
  std::lock_guard lock(m_simLock);
  m_bIgnoreConstants = ignore;
}

bool CSimBRKConverter::Streaming() const {
  std::lock_guard lock(m_simLock);
  return m_bStreaming;
}

int CSimBRKConverter::SamplesSent() const {
  std::lock_guard lock(m_simLock);
  return m_nSamples;
}

std::string CSimBRKConverter::Commands() const {
  std::lock_guard lock(m_simLock);
  return m_commands;
}

void CSimBRKConverter::SendSampleLocked() {
  // The counter wraps from 65535 to 0 and runs on across stops; a new 'M' does not reset it.
  std::vector<uint8_t> sample{'D', static_cast<uint8_t>(m_counter), static_cast<uint8_t>(m_counter >> 8)};
  ++m_counter;
  SimBRKPutInt32(sample, m_raw);
  sample.push_back(m_bBadEnd ? uint8_t(' ') : uint8_t(0x0D));
  sample.push_back(0x0A);
  Send(sample);
  ++m_nSamples;
}

void CSimBRKConverter::StreamLoop() {
  std::unique_lock lock(m_simLock);
  while (!m_bStop) {
    if (!m_bStreaming) {
      m_wake.wait(lock, [this] { return m_bStop || m_bStreaming; });
      continue;
    }
    // The first sample goes out as the stream starts; a sample goes out under the lock, so a
    // stop is never overtaken by a sample sent after it.
    SendSampleLocked();
    // The wait releases the lock, which lets commands and setters in. A changed period applies
    // from the next wait.
    m_wake.wait_for(lock, CClock::Get().RealDuration(m_periodMs), [this] { return m_bStop || !m_bStreaming; });
  }
}

void CSimBRKConverter::OnReceive(std::span<const uint8_t> bytes) {
  std::lock_guard lock(m_simLock);
  for (const uint8_t letter : bytes) {
    switch (letter) {
      case 'C':
        // Logged even when the reply is suppressed, so a test can still see the request.
        m_commands.push_back('C');
        if (!m_bIgnoreConstants) {
          std::vector<uint8_t> reply{'C'};
          for (const int32_t c : m_constants) SimBRKPutInt32(reply, c);
          reply.push_back(0x0D);
          reply.push_back(0x0A);
          Send(reply);
        }
        break;
      case 'M':
        m_commands.push_back('M');
        // While already streaming this changes nothing: the wait's condition stays false, so no
        // extra sample goes out.
        m_bStreaming = true;
        m_wake.notify_all();
        break;
      case 'X':
        m_commands.push_back('X');
        m_bStreaming = false;
        m_wake.notify_all();
        break;
      default: break;  // not a command: dropped
    }
  }
}
