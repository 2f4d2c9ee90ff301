#pragma once
// One inspection test's recordings as a separated-values text (charts/CsvTextWriter.h):
//   header  "Time [s]", then "Z [m/s²]", "Load [kg]", "Pressure [kPa]" for the sources present
//   line i  t = i x step (step: the shortest sample interval), then per source its sample
//           k once t reaches k x interval, repeated until its next sample is due
// The lines run until the longest source has ended (ceil(longest duration / step) lines); a
// source that ended before leaves its field empty. The acceleration is the vertical channel
// converted with gravity removed and before any offset removal; load and pressure are read
// with the evaluation's own loaders (channel sum, suspension ratio, rope-count correction),
// so they equal the evaluated rows. A load whose rope correction needs the car's weight
// the lift lacks reads "-" in every line.
#include <QString>

#include "charts/CsvTextWriter.h"

class CNadrEval;
struct SINGLENADRTESTITEM;

// Writes test `test` (evaluation `eval`, whose rows `accelRow`, `loadRow` and `pressureRow`
// tell the sample counts and intervals) to `path`. False, with the reason in `error`, when a
// source cannot be read or the file cannot be written; an existing file then stays as it was.
bool WriteNadrTestCsv(const QString& path, const SINGLENADRTESTITEM& test, const CNadrEval& eval, int accelRow,
                      int loadRow, int pressureRow, const CSVSEPARATORS& separators, QString& error);
