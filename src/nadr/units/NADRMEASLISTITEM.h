#pragma once
// One project of the test-control unit as the inspection-system page keeps it: a row of the
// page's project list (the row's item data is the record's index in the page's array) with
// what the later steps learn and do for it. Records stay in the array when their row goes.
#include <QString>

#include <array>
#include <cstdint>

#include "nadr/eval/NadrTestList.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"

struct NADRMEASLISTITEM {
  QString strFolder;                       // d: the project's folder on the units and on the PC
  bool bNeedsLoadDevice = false;           // the project has tests with load data
  bool bNeedsSensorUnit = false;           // the project has tests with acceleration data
  std::uint32_t dwWeighingBytesTotal = 0;  // weighing files to read from the load device
  std::uint64_t qwLoadBytesExpected = 0;   // load data to cut from the load device's recording
  std::uint64_t qwSensorBytesExpected = 0; // acceleration data to cut from the sensor unit's
  std::uint32_t dwWeighingBytesRead = 0;
  bool bWeighingsCopied = false;           // every weighing file came from the load device
  std::uint64_t qwLoadBytesDone = 0;       // bytes of the test files written, per unit
  std::uint64_t qwSensorBytesDone = 0;
  std::int32_t nSyncPercent = 0;           // column 4: 33 per sync table read or not needed
  bool bUnneededShareCounted = false;      // the 33 of each unit it does not need are in nSyncPercent
  bool bHasWeighings = false;              // the car and counterweight weighings were made
  bool bHasThirdWeighing = false;          // the tie-down weighing was made
  bool bMatched = false;                   // the matching step read the project file
  std::int32_t nTestCount = 0;             // tests filled into aTests
  std::array<SINGLENADRTESTITEM, kNadrMaxTests> aTests{};
};
