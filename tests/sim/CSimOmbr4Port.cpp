/*
 * Stands in for a serial port by passing line changes and written bytes straight to an in-process
 * box, while recording what the host opened, configured and wrote. Open has to succeed first:
 * until then writes return 0, line changes return false and a CTS read gives no value. Where both
 * locks are needed, m_simLock is taken before the box's own.
 */
#include "sim/CSimOmbr4Port.h"

void CSimOmbr4Port::SetInputs(int inputs) { m_box.SetInputs(inputs); }

void CSimOmbr4Port::SetOpenFails(bool fails) {
  std::lock_guard lock(m_simLock);
  m_bOpenFails = fails;
}

std::string CSimOmbr4Port::LineLog() const { return m_box.LineLog(); }

void CSimOmbr4Port::ClearLog() {
  std::lock_guard lock(m_simLock);
  m_box.ClearLog();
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
  // Tested before the failure flag, so SetOpenFails does not disturb a port already open, and
  // reopening adds no second entry to m_opened.
  if (m_bOpen) return true;
  if (m_bOpenFails) return false;
  m_opened.push_back(port);
  m_bOpen = 1;
  return true;
}

bool CSimOmbr4Port::Configure(int baud, int, int, int, int, bool keepState) {
  std::lock_guard lock(m_simLock);
  // Recorded even while the port is closed; only the result tells the caller.
  m_nBaud = baud;
  m_bKeepState = keepState;
  return m_bOpen != 0;
}

int CSimOmbr4Port::Write(const uint8_t* data, int length, bool skipNul) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen || data == nullptr || length <= 0) return 0;
  for (int i = 0; i < length; ++i) {
    // Skipped zeros still count in the result: 'x', 0, 'x' returns 3 but moves the box on by two.
    if (skipNul && data[i] == 0) continue;
    m_written.push_back(data[i]);
    m_box.Receive(data[i]);
  }
  return length;
}

// The box answers through CTS alone, so there is never data to read.
int CSimOmbr4Port::Read(uint8_t*, int) { return 0; }

bool CSimOmbr4Port::PurgeInput() { return true; }

int CSimOmbr4Port::QueuedInput() const { return m_bOpen ? 0 : -1; }

bool CSimOmbr4Port::SetDtr(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_box.SetDtr(on);
  return true;
}

bool CSimOmbr4Port::SetRts(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_box.SetRts(on);
  return true;
}

bool CSimOmbr4Port::SetBreak(bool on) {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return false;
  m_box.SetBreak(on);
  return true;
}

std::optional<bool> CSimOmbr4Port::Cts() {
  std::lock_guard lock(m_simLock);
  if (!m_bOpen) return std::nullopt;
  return m_box.Cts();
}
