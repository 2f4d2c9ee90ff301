/*
 * Delegates the reading and writing of comb plate files to ParseTAV and SaveTAV.
 */
#include "tml/CTMLFileTAVCombPlate.h"

bool CTMLFileTAVCombPlate::Parse(TMLRecordFlag flags) {
  return ParseTAV(flags, {{&m_Version, TMLTAVRecord::Version}});
}

bool CTMLFileTAVCombPlate::Save(const QString& path) { return SaveTAV(path, {&m_Comment, &m_Combplate}); }
