#pragma once
// The tests of a hydraulic inspection measurement: the pressure recordings that the
// hydraulic test view stored in the ten hydraulic test folders ('A' REVO .. 'J' THGIEW), one
// test each, and the test item of one recording.
#include <QString>

#include <cstdint>
#include <vector>

#include "nadr/eval/SINGLENADRTESTITEM.h"

// The test item of the pressure recording `path` of kind `code` at list index `index`: the
// recording read whole (dataValid), its start as date, the kind's list text and the chart
// picture "tmpBMP%02d.bmp"; not loaded, not evaluated. An unreadable file gives an item
// with dataValid false and an empty date.
SINGLENADRTESTITEM NadrHydraulicTestItem(std::uint8_t code, const QString& path, int index);

struct NADRHYDSCAN {
  bool projectFileRead = false;  // false: DOV/PROJDATA.TML unreadable, no tests
  std::vector<SINGLENADRTESTITEM> tests;
  int leftOut = 0;  // recordings beyond the view's test slots, not taken
};

// Every "*.TML" (any case) of the ten folders, in the order 'A' to 'J' and by name within a
// folder, as test items; at most `maxTests`, the rest counted in leftOut.
NADRHYDSCAN ScanNadrHydraulicTests(const QString& measurementFolder, int maxTests);
