#pragma once
// The samples of a force, sound or load recording as a text file of separated values, read
// again from the measurement file (load values unsmoothed, without the "Total" curve).
//
// File layout: the program's separated-values text (CsvTextWriter.h).
//   force (16): "Time [s]" "Force [N]";           row i: i / 5.25, value i in N
//   sound (8):  "Time [s]" "Sound [dB]";          row i: time and level of record i
//   load (6):   "Time [s]" "CH nn [unit]" ...;    row i: i / rate, the active channels' values
//                                                 in the display unit
// "Time" is the UI text. A sound record that is not well-formed has no time and is left out.
#include <QString>

#include <memory>

#include "charts/CsvTextWriter.h"

class CTMLFileBRKForce;
class CTMLFileSound;
class CTMLFileTAVContinousData;

class CChartCsvExport {
public:
  CChartCsvExport();
  ~CChartCsvExport();

  // Whether recordings of this kind are exported (force, sound, load).
  static bool IsExportable(int kind) noexcept;

  // Reads the measurement file of `kind`; false when it cannot be read or the kind is not
  // exported.
  bool Load(int kind, const QString& path);

  // Writes the file at `outPath` through a temporary file that replaces it only when every
  // line went; `unitText` and `unitFactor` are the load chart's (factor including the
  // suspension ratio). False, with the system's reason in `error`, when it cannot be written;
  // an existing file then stays as it was.
  bool Write(const QString& outPath, const QString& unitText, double unitFactor, const CSVSEPARATORS& separators,
             QString& error) const;

private:
  std::unique_ptr<CTMLFileBRKForce> m_pForce;
  std::unique_ptr<CTMLFileSound> m_pSound;
  std::unique_ptr<CTMLFileTAVContinousData> m_pLoad;
};
