#pragma once
// The test list of a traction-lift inspection measurement, built from the test records of
// its PROJDATA.TML.
#include <QString>

#include <vector>

#include "nadr/eval/SINGLENADRTESTITEM.h"

class CTMLFileDOV;

// A view holds at most this many tests; test records behind them are never read.
inline constexpr int kNadrMaxTests = 50;

// The safety-gear type whose tests get no A17 verdict.
inline constexpr int kNadrSafetyGearWithoutA17 = 3;

// One item per usable test record among the first 50 (a record of an unknown kind is
// skipped): type, start and end counts, record index, list text, and the full paths of its
// files below `measurementFolder`, numbered by CNadrFileNumbering in record order. The
// unintended-movement tests follow all other tests in the list; each item's chart picture
// is named after its list index. A safeties test of safety-gear type 3 (valid project
// record) gets no A17 verdict. Dates, flags and the data-valid flag are left to the view,
// which opens the files.
std::vector<SINGLENADRTESTITEM> BuildNadrTestItems(const CTMLFileDOV& file, const QString& measurementFolder);
