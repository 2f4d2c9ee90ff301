/*
 * Ties the records of a sync log to the shared reader and writer of the file base and keeps the
 * result of the last load.
 */
#include "tml/CTMLFileSync.h"

CTMLFileSync::CTMLFileSync() {
  AddRecord(m_Version, TMLSyncRecord::Version);
  AddRecord(m_DateTime, TMLSyncRecord::DateTime);
  AddRecord(m_SyncTable, TMLSyncRecord::SyncTable);
  AddRecord(m_ID, TMLSyncRecord::ID_Index);
  AddRecord(m_Itself, TMLSyncRecord::Itself);
  AddRecord(m_CounterRate, TMLSyncRecord::CounterRate);
  SetVersionItem(m_Version);
}

bool CTMLFileSync::Load(const QString& path, TMLRecordFlag flags) {
  // Assigned on each call, so a failed load after a good one turns IsLoaded back to false.
  m_bLoaded = CTMLFileBase::Load(path, flags);
  return m_bLoaded;
}

bool CTMLFileSync::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_DateTime, &m_SyncTable, &m_ID, &m_Itself, &m_CounterRate}, {});
}

bool CTMLFileSync::BeginStreamingSave(const QString& path) {
  return BeginStreamingItems(path, {&m_Version, &m_DateTime, &m_ID, &m_Itself, &m_CounterRate}, {}, m_SyncTable);
}

void CTMLFileSync::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  // The casts give the list one element type; pointers to three different classes would not deduce
  // one.
  for (CTMLItem* item : {static_cast<CTMLItem*>(&m_SyncTable), static_cast<CTMLItem*>(&m_Itself),
                         static_cast<CTMLItem*>(&m_CounterRate)}) {
    item->Clear();
    item->SetValid(false);
  }
}
