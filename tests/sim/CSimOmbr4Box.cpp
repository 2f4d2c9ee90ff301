/*
 * Models the box as a small state machine: a falling DTR freezes the inputs, each 'x' moves the
 * position on, and a CTS read returns the frozen bit there.
 */
#include "sim/CSimOmbr4Box.h"

namespace {
constexpr int kSimOmbr4Inputs = 4;
}

void CSimOmbr4Box::SetInputs(int inputs) {
  std::lock_guard lock(m_lock);
  m_inputs = inputs & 0xF;
}

int CSimOmbr4Box::Inputs() const {
  std::lock_guard lock(m_lock);
  return m_inputs;
}

void CSimOmbr4Box::SetDtr(bool on) {
  std::lock_guard lock(m_lock);
  m_log += on ? "D+" : "D-";
  // Lowering a DTR that is already low keeps the frozen inputs and the position.
  if (m_bDtr && !on) {
    m_latched = m_inputs;
    m_position = 0;
  }
  m_bDtr = on;
}

void CSimOmbr4Box::SetRts(bool on) {
  std::lock_guard lock(m_lock);
  m_log += on ? "R+" : "R-";
}

void CSimOmbr4Box::SetBreak(bool on) {
  std::lock_guard lock(m_lock);
  m_log += on ? "B+" : "B-";
}

void CSimOmbr4Box::Receive(uint8_t byte) {
  std::lock_guard lock(m_lock);
  if (byte == 'x') ++m_position;
}

bool CSimOmbr4Box::Cts() {
  std::lock_guard lock(m_lock);
  m_log += "C";
  // With 0b0101 latched, positions 0 to 3 read on, off, on, off; past them CTS stays off until the
  // next latch.
  return m_position < kSimOmbr4Inputs && ((m_latched >> m_position) & 1) != 0;
}

std::string CSimOmbr4Box::LineLog() const {
  std::lock_guard lock(m_lock);
  return m_log;
}

void CSimOmbr4Box::ClearLog() {
  std::lock_guard lock(m_lock);
  m_log.clear();
}
