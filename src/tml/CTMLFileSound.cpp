/*
 * Registers the records of a sound level recording with the shared file base and leaves parsing
 * and writing to it; the saves only choose the items and their order.
 */
#include "tml/CTMLFileSound.h"

CTMLFileSound::CTMLFileSound() {
  AddRecord(m_Version, TMLSoundRecord::Version);
  AddRecord(m_DateTime, TMLSoundRecord::DateTime);
  AddRecord(m_ID, TMLSoundRecord::ID_Index);
  AddRecord(m_Measurement, TMLSoundRecord::Measurement);
  AddRecord(m_Comment, 0);
  SetVersionItem(m_Version);
}

bool CTMLFileSound::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_DateTime, &m_Measurement, &m_ID}, {&m_Comment});
}

bool CTMLFileSound::BeginStreamingSave(const QString& path) {
  return BeginStreamingItems(path, {&m_Version, &m_DateTime, &m_ID}, {}, m_Measurement);
}
