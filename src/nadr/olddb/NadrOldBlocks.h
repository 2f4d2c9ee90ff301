#pragma once
// The device blocks that files converted from the older inspection program carry in place
// of the blocks a real device would have written: fixed settings, with the calibration
// dates and serials the older database knew.
#include <array>
#include <cstdint>
#include <vector>

#include "projects/ProjectRecord.h"
#include "tml/CTMLTAVItemSensorData.h"
#include "tml/DOVParameters.h"
#include "tml/DOVProjectData.h"
#include "tml/TAVParameters.h"
#include "tml/TAVSensorEntry.h"
#include "tml/VR3ConfigBlock.h"

// Day, month, year (two digits).
using OldDate = std::array<std::uint8_t, 3>;

// The load-measuring device's block of a converted load file, calibrated on `calibration`.
TAVPARAMETERS OldLoadDeviceBlock(const OldDate& calibration);

// The sensor table of a converted load file: channels 1..10 the rope sensors of the older
// project's rope sensor type, channels 11 and 12 empty.
std::array<TAVSENSORENTRY, CTMLTAVItemSensorData::kChannels> OldRopeSensors(int ropeSensorType);

// The load factor of a rope sensor type (byte 9 of its entries): 2, 1 or 4.
int OldRopeSensorFactor(int ropeSensorType);

// The acceleration sensor's block of a converted acceleration file.
VR3CONFIGBLOCK OldAccelSensorBlock(const std::array<std::uint8_t, 6>& serial, const OldDate& calibration);

// The test-control unit's block of an imported measurement's project file.
DOVPARAMETERS OldTestControlBlock();

// The project block of an imported measurement: the project's lift data with the test mask
// in the option byte and blank names.
DOVPROJECTDATA OldProjectData(const PROJECTRECORD& record, std::uint8_t testMask);

// The 9-byte test records of an imported measurement: `count` records, filled in the order
// of the mask bits 2, 4, 8, 16, 32 while records are left; the rest stay zero.
std::vector<std::uint8_t> OldTestRecords(std::uint8_t testMask, int count);
