/*
 * Reads and writes files of single rope weights through the base's ParseTAV and SaveTAV.
 */
#include "tml/CTMLFileTAVWeight.h"

bool CTMLFileTAVWeight::Parse(TMLRecordFlag flags) {
  return ParseTAV(flags, {{&m_Version, TMLTAVRecord::Version}, {&m_SingleWeights, TMLTAVRecord::Singleweights}});
}

bool CTMLFileTAVWeight::Save(const QString& path) { return SaveTAV(path, {&m_SingleWeights, &m_Comment}); }
