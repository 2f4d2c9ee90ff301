/*
 * Reads and writes balancing and traction files by naming their records and mandatory items to
 * ParseTAV and SaveTAV.
 */
#include "tml/CTMLFileTAVCWBalance.h"

bool CTMLFileTAVCWBalance::Parse(TMLRecordFlag flags) {
  return ParseTAV(flags, {{&m_Version, TMLTAVRecord::Version}, {&m_WeightBalance, TMLTAVRecord::WeightBalance}});
}

bool CTMLFileTAVCWBalance::Save(const QString& path) {
  return SaveTAV(path, {&m_CarWeight, &m_CounterWeight, &m_RatedLoad, &m_WeightBalance, &m_Comment, &m_Traction});
}
