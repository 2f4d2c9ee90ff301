#include "sim/CSimRecordStream.h"

#include <algorithm>

#include "platform/CClock.h"
#include "sim/CSimDevice.h"

CSimRecordStream::CSimRecordStream(CSimDevice& device, double recordsPerSecond, FRAMER framer)
    : m_device(device), m_framer(std::move(framer)), m_dRate(std::max(recordsPerSecond, 1.0)),
      m_thread([this] { Loop(); }) {}

CSimRecordStream::~CSimRecordStream() {
  {
    std::lock_guard lock(m_lock);
    m_bQuit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CSimRecordStream::SetRate(double recordsPerSecond) {
  std::lock_guard lock(m_lock);
  m_dRate = std::max(recordsPerSecond, 1.0);
}

void CSimRecordStream::SetFirstCounter(uint32_t counter) {
  std::lock_guard lock(m_lock);
  m_nFirst = counter;
}

void CSimRecordStream::SetFaults(SIMSTREAMFAULTS faults) {
  std::lock_guard lock(m_lock);
  m_faults = std::move(faults);
}

void CSimRecordStream::Start() {
  {
    std::lock_guard lock(m_lock);
    if (m_bRunning) return;
    m_bRunning = true;
    m_nMade = 0;
    m_sent.clear();
    m_nStartMs = CClock::Get().TickMs();
  }
  m_wake.notify_all();
}

void CSimRecordStream::Stop() {
  std::lock_guard lock(m_lock);
  m_bRunning = false;
}

bool CSimRecordStream::Running() const {
  std::lock_guard lock(m_lock);
  return m_bRunning;
}

uint64_t CSimRecordStream::Made() const {
  std::lock_guard lock(m_lock);
  return m_nMade;
}

std::vector<uint32_t> CSimRecordStream::SentCounters() const {
  std::lock_guard lock(m_lock);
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
    for (; m_nMade < due; ++m_nMade) {
      const std::vector<uint8_t> record = RecordLocked(m_nMade);
      batch.insert(batch.end(), record.begin(), record.end());
    }
    if (!batch.empty()) m_device.Send(batch);
    if (m_faults.unplugAfter && m_nMade >= *m_faults.unplugAfter) {
      // The records sent before the plug is pulled reach the host first.
      for (int waited = 0; m_device.NextDue() && waited < 1000 && !m_bQuit; ++waited)
        m_wake.wait_for(lock, CClock::Get().RealDuration(1));
      m_bRunning = false;
      m_device.Disconnect();
      continue;
    }
    m_wake.wait_for(lock, CClock::Get().RealDuration(1), [this] { return m_bQuit || !m_bRunning; });
  }
}
