/*
 * Turns the modem lines of a serial port into a four-bit input word: DTR and RTS drive the box,
 * CTS carries one input at a time, and a byte on the data line advances it. Open must succeed
 * before Wake and ReadInputs do anything, since both test the port first. The port object lives as
 * long as its COmbr4, so the port can be closed and opened again through the same object.
 */
#include "devices/Ombr4/COmbr4.h"


#include <cstdint>

#include "core/SettingDefaults.h"
#include "platform/CClock.h"

namespace {
constexpr int kOmbr4Inputs = 4;
constexpr int kOmbr4LatchPulseMs = 1;
constexpr int kOmbr4BeforeSampleMs = 3;
constexpr int kOmbr4AfterClockMs = 7;
constexpr int kOmbr4WakePulses = 7;
constexpr int kOmbr4WakeSettleMs = 5;
constexpr int kOmbr4WakePulseMs = 3;
constexpr int kOmbr4WakeRestMs = 200;
constexpr uint8_t kOmbr4Clock = 'x';
}  // namespace

// A null `port` is replaced by a fresh CSerialPort, so m_pPort is never null and the other methods
// use it unchecked.
COmbr4::COmbr4(std::unique_ptr<CSerialPort> port)
    : m_pPort(port ? std::move(port) : std::make_unique<CSerialPort>()) {}

COmbr4::~COmbr4() { Close(); }

int COmbr4::ProfilePort() { return ReadSettingInt("Ombr4", "Port"); }

bool COmbr4::Open(int number) {
  if (m_pPort->Open(number) && m_pPort->Configure(kBaudRate, 0, 0, 0, 0, true)) return true;
  m_pPort->Close();
  return false;
}

void COmbr4::Wake() {
  if (!m_pPort->IsOpen()) return;
  CSerialPort& port = *m_pPort;
  port.SetBreak(false);
  port.SetDtr(false);
  port.SetRts(false);
  CClock::Get().SleepMs(kOmbr4WakeSettleMs);
  for (int pulse = 0; pulse < kOmbr4WakePulses; ++pulse) {
    port.SetDtr(false);
    port.SetRts(true);
    CClock::Get().SleepMs(kOmbr4WakePulseMs);
    port.SetDtr(false);
    port.SetRts(false);
  }
  CClock::Get().SleepMs(kOmbr4WakeRestMs);
}

int COmbr4::ReadInputs() {
  if (!m_pPort->IsOpen()) return kNoPort;
  CSerialPort& port = *m_pPort;
  // Latch the four inputs.
  port.SetRts(false);
  port.SetDtr(true);
  CClock::Get().SleepMs(kOmbr4LatchPulseMs);
  port.SetDtr(false);
  port.SetRts(false);
  port.SetDtr(true);
  port.SetDtr(false);
  int word = 0;
  // Input k sets bit k, so the first and third inputs on give 0b0101 = 5. With the 1 ms latch,
  // four rounds of 3 + 7 ms make 41 ms.
  for (int k = 0; k < kOmbr4Inputs; ++k) {
    CClock::Get().SleepMs(kOmbr4BeforeSampleMs);
    // An unreadable line counts as off, like a box that is not there.
    if (port.Cts().value_or(false)) word |= 1 << k;
    port.Write(&kOmbr4Clock, 1, false);
    CClock::Get().SleepMs(kOmbr4AfterClockMs);
  }
  return word;
}

void COmbr4::Close() {
  if (!m_pPort->IsOpen()) return;
  m_pPort->SetDtr(false);
  m_pPort->SetRts(false);
  m_pPort->Close();
}
