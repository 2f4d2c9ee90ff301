/*
 * Reads and writes rope tensioning files through ParseTAV and SaveTAV, supplying the records
 * specific to this measurement.
 */
#include "tml/CTMLFileTAVTensioning.h"

bool CTMLFileTAVTensioning::Parse(TMLRecordFlag flags) {
  return ParseTAV(flags, {{&m_Version, TMLTAVRecord::Version}, {&m_WeightsBefore, TMLTAVRecord::SingleweightsB}});
}

bool CTMLFileTAVTensioning::Save(const QString& path) {
  return SaveTAV(path, {&m_LifeTimeDiff, &m_WeightsAfter, &m_WeightsBefore, &m_Comment});
}
