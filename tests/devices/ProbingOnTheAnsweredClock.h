#pragma once
// A device whose every Bluetooth probe runs on the answered clock, switched by the search
// itself before the probe writes, so that no request and no reply is missed however late a
// loaded machine carries it, while the steps after the search keep the test's clock. A probe
// of the port of the silent instrument, where one is named, runs fast from the moment that
// instrument has heard the probe's request `probeLetter` (the probe looks at the port's queue
// every millisecond, so the faster clock takes effect at once), and its wait then passes in a
// fraction of a second.
#include <cstdint>

#include "sim/CSimTAVDevice.h"
#include "support/AnsweredClock.h"
#include "support/ClockFasterWhen.h"

namespace devtest {

template <class DEVICE, uint8_t probeLetter>
class CProbingOnTheAnsweredClock : public DEVICE {
public:
  CProbingOnTheAnsweredClock() = default;
  CProbingOnTheAnsweredClock(int silentPort, const CSimTAVDevice& silent)
      : m_nSilentPort(silentPort), m_pSilent(&silent) {}

protected:
  bool ProbeComPort(int port) override {
    const testsupport::CAnsweredClockScope answered;
    if (!m_pSilent || port != m_nSilentPort) return DEVICE::ProbeComPort(port);
    const int heard = m_pSilent->CommandCount(probeLetter);
    const testsupport::CClockFasterWhen waitedOut(
        50.0, [this, heard] { return m_pSilent->CommandCount(probeLetter) > heard; });
    return DEVICE::ProbeComPort(port);
  }

private:
  const int m_nSilentPort = -1;
  const CSimTAVDevice* const m_pSilent = nullptr;
};

}  // namespace devtest
