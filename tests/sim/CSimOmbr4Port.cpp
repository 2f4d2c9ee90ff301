#include "sim/CSimOmbr4Port.h"

void CSimOmbr4Port::SetInputs(int inputs) {
  std::lock_guard lock(m_simLock);
  m_inputs = inputs & 0xF;
}

void CSimOmbr4Port::SetOpenFails(bool fails) {
  std::lock_guard lock(m_simLock);
  m_bOpenFails = fails;
}

std::string CSimOmbr4Port::LineLog() const {
  std::lock_guard lock(m_simLock);
  return m_log;
}

void CSimOmbr4Port::ClearLog() {
  std::lock_guard lock(m_simLock);
  m_log.clear();
  m_written.clear();
}

std::vector<uint8_t> CSimOmbr4Port::Written() const {
  std::lock_guard lock(m_simLock);
  return m_written;
}

std::vector<int> CSimOmbr4Port::Opened() const {
  std::lock_guard lock(m_simLock);
  return m_opened;
}

int CSimOmbr4Port::ConfiguredBaud() const {
  std::lock_guard lock(m_simLock);
  return m_nBaud;
}

bool CSimOmbr4Port::ConfiguredKeepState() const {
  std::lock_guard lock(m_simLock);
  return m_bKeepState;
}

bool CSimOmbr4Port::Open(int port) {
  std::lock_guard lock(m_simLock);
  if (m_bOpen) return true;
  if (m_bOpenFails) return false;
  m_opened.push_back(port);
  m_bOpen = 1;
  return true;
}

bool CSimOmbr4Port::Configure(int baud, int, int, int, int, bool keepState) {
  std::lock_guard lock(m_simLock);
  m_nBaud = baud;
  m_bKeepState = keepState;
  return m_bOpen != 0;
}

int CSimOmbr4Port::Write(const uint8_t* data, int length, bool skipNul) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen || data == nullptr || length <= 0) return 0;
  for (int i = 0; i < length; ++i) {
    if (skipNul && data[i] == 0) continue;
    m_written.push_back(data[i]);
    if (data[i] == 'x') ++m_position;
  }
  return length;
}

int CSimOmbr4Port::Read(uint8_t*, int) { return 0; }

bool CSimOmbr4Port::PurgeInput() { return true; }

int CSimOmbr4Port::QueuedInput() const { return m_bOpen ? 0 : -1; }

bool CSimOmbr4Port::SetDtr(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_log += on ? "D+" : "D-";
  if (m_bDtr && !on) {
    m_latched = m_inputs;
    m_position = 0;
  }
  m_bDtr = on;
  return true;
}

bool CSimOmbr4Port::SetRts(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_log += on ? "R+" : "R-";
  return true;
}

bool CSimOmbr4Port::SetBreak(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_log += on ? "B+" : "B-";
  return true;
}

std::optional<bool> CSimOmbr4Port::Cts() {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return std::nullopt;
  m_log += "C";
  return m_position < 4 && ((m_latched >> m_position) & 1) != 0;
}
