#include "sim/CSimRecordStream.h"

#include <algorithm>

#include "platform/CClock.h"
#include "sim/CSimDevice.h"

CSimRecordStream::CSimRecordStream(CSimDevice& device, double recordsPerSecond, FRAMER framer)
    : m_device(device), m_framer(std::move(framer)), m_dRate(std::max(recordsPerSecond, 1.0)),
      m_thread([this] { Loop(); }) {}

CSimRecordStream::~CSimRecordStream() {
  {
    CCallerLock lock(*this);
    m_bQuit = true;
  }
  m_thread.join();
}

CSimRecordStream::CCallerLock::CCallerLock(const CSimRecordStream& stream) : m_stream(stream) {
  ++m_stream.m_nCallers;
  m_lock = std::unique_lock(m_stream.m_lock);
  --m_stream.m_nCallers;
}

CSimRecordStream::CCallerLock::~CCallerLock() {
  m_lock.unlock();
  m_stream.m_wake.notify_all();
}

void CSimRecordStream::SetRate(double recordsPerSecond) {
  CCallerLock lock(*this);
  m_dRate = std::max(recordsPerSecond, 1.0);
}

void CSimRecordStream::SetFirstCounter(uint32_t counter) {
  CCallerLock lock(*this);
  m_nFirst = counter;
}

void CSimRecordStream::SetFaults(SIMSTREAMFAULTS faults) {
  CCallerLock lock(*this);
  m_faults = std::move(faults);
}

void CSimRecordStream::Start() {
  CCallerLock lock(*this);
  if (m_bRunning) return;
  m_bRunning = true;
  m_nMade = 0;
  m_sent.clear();
  m_nStartMs = CClock::Get().TickMs();
}

void CSimRecordStream::Stop() {
  CCallerLock lock(*this);
  m_bRunning = false;
}

bool CSimRecordStream::Running() const {
  CCallerLock lock(*this);
  return m_bRunning;
}

uint64_t CSimRecordStream::Made() const {
  CCallerLock lock(*this);
  return m_nMade;
}

std::vector<uint32_t> CSimRecordStream::SentCounters() const {
  CCallerLock lock(*this);
  return m_sent;
}

std::vector<uint8_t> CSimRecordStream::RecordLocked(uint64_t index) {
  if (m_faults.dropped.count(index) != 0) return {};
  const bool reset = m_faults.resetAt && index >= *m_faults.resetAt;
  const auto counter = static_cast<uint32_t>(reset ? index - *m_faults.resetAt : m_nFirst + index);
  const bool badEnd = m_faults.badEnd.count(index) != 0;
  if (!badEnd) m_sent.push_back(counter);
  return m_framer(counter, badEnd);
}

void CSimRecordStream::Loop() {
  std::unique_lock lock(m_lock);
  while (!m_bQuit) {
    if (m_nCallers > 0) {
      // A caller waits for the lock: it gets it before the next batch.
      m_wake.wait(lock, [this] { return m_bQuit || m_nCallers == 0; });
      continue;
    }
    if (!m_bRunning) {
      m_wake.wait(lock, [this] { return m_bQuit || m_bRunning; });
      continue;
    }
    // Every record whose time has come goes out now, in one reply. The lock is held while
    // it is sent, so that a Stop is never overtaken by a record made before it.
    const auto elapsedMs = static_cast<double>(CClock::Get().TickMs() - m_nStartMs);
    auto due = static_cast<uint64_t>(elapsedMs * m_dRate / 1000.0) + 1;
    if (m_faults.unplugAfter) due = std::min(due, *m_faults.unplugAfter);
    std::vector<uint8_t> batch;
    for (; m_nMade < due && m_nCallers == 0; ++m_nMade) {
      const std::vector<uint8_t> record = RecordLocked(m_nMade);
      batch.insert(batch.end(), record.begin(), record.end());
    }
    if (!batch.empty()) m_device.Send(batch);
    if (m_faults.unplugAfter && m_nMade >= *m_faults.unplugAfter) {
      // The records sent before the plug is pulled reach the host first, however long a host
      // on a loaded machine takes to read them (a bound in time would pull the plug on records
      // still on their way, and the recording would lose them).
      while (m_device.NextDue() && !m_bQuit) m_wake.wait_for(lock, CClock::Get().RealDuration(1));
      m_bRunning = false;
      m_device.Disconnect();
      continue;
    }
    m_wake.wait_for(lock, CClock::Get().RealDuration(1), [this] { return m_bQuit || !m_bRunning || m_nCallers > 0; });
  }
}
