#pragma once
// Parts of the simulated inspection files that the test sets (CSimNadrTestSet) and the
// three-unit scenario (CSimNadrScenario) share: the sensor unit's calibration (zero at
// 32768, 8192 counts for 2 g) and the load device's header records.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "tml/DOVParameters.h"
#include "tml/DOVProjectData.h"
#include "tml/SyncItemDef.h"
#include "tml/VR3ConfigBlock.h"

class CTMLFileTAV;

// The 16-bit value of a load (or any quantity) rounded and clamped.
std::int16_t SimClamp16(double v);
// The raw count of an acceleration (m/s²) in the simulated calibration.
std::int16_t SimAccelRawCount(double a);
// The sensor unit's parameter block: the simulated calibration, serial 0037 0000 1122,
// calibrated 1 June 2026, and `rangeG` as the measuring range of every axis.
VR3CONFIGBLOCK SimAccelParameters(std::uint8_t rangeG);
// Version, parameter block, `ropes` active rope channels, date 3 November 2026 09:15,
// suspension 1 and the id "SIM LIFT". `withSensors`: the device (0002 0000 0099) and each
// rope channel (0007 0000 30nn) carry a serial and calibration dates, so that a file lists
// them as sensors.
bool SimSetLoadHeader(CTMLFileTAV& file, float version, int ropes, bool correctionFlag, bool withSensors);
// The test-control unit's parameter block: `standard`, serial 0031 0000 0007, calibrated
// 1 March 2026, made 1 January 2022.
DOVPARAMETERS SimControlParameters(std::uint8_t standard);
// The test-control unit's project record: number 7, blank names, 630 kg at 1.00 m/s, 2:1
// suspension, `ropes` ropes, car 800 kg, counterweight 1115 kg.
DOVPROJECTDATA SimControlProject(int ropes);
// A sync file of the unit `itself` counting `rate` ticks per second with `entries`.
bool SimWriteSyncFile(const QString& path, const std::array<std::uint8_t, 6>& itself, std::uint16_t rate,
                      const std::vector<SYNCITEMDEF>& entries);
