/*
 * Binds ten items to the base class's record loop and to one fixed writing order. Each is
 * registered with flag 0, so the selection word cannot switch it off. Both kinds of saving take
 * their list from RecordsInOrder, so a change there alters whole-file and streamed output alike.
 */
#include "tml/CTMLFileBRKForce.h"

CTMLFileBRKForce::CTMLFileBRKForce() {
  AddRecord(m_Version, 0);
  AddRecord(m_DateTime, 0);
  AddRecord(m_ID, 0);
  AddRecord(m_ConverterConstants, 0);
  AddRecord(m_Serial, 0);
  AddRecord(m_Factor, 0);
  AddRecord(m_Tare, 0);
  AddRecord(m_Range, 0);
  AddRecord(m_Measurement, 0);
  AddRecord(m_Comment, 0);
  SetVersionItem(m_Version);
  // Three constants of 0; written only once the caller marks them valid.
  m_ConverterConstants.SetSize(kConverterConstants);
}

bool CTMLFileBRKForce::Load(const QString& path) { return CTMLFileBase::Load(path, kTMLAllRecords); }

bool CTMLFileBRKForce::Parse() { return ParseRecords(kTMLAllRecords, ParseForm::Device); }

std::array<CTMLFileBase::SaveRecord, 10> CTMLFileBRKForce::RecordsInOrder() {
  // The streaming save writes all but the last, then the header of "Measurement".
  return {{{&m_Version, true},
           {&m_DateTime, true},
           {&m_ConverterConstants, false},
           {&m_Serial, false},
           {&m_Factor, false},
           {&m_Tare, false},
           {&m_Range, false},
           {&m_Comment, false},
           {&m_ID, false},
           {&m_Measurement, false}}};
}

bool CTMLFileBRKForce::Save(const QString& path) {
  const auto records = RecordsInOrder();
  return SaveRecords(path, std::span<const SaveRecord>(records));
}

bool CTMLFileBRKForce::BeginStreamingSave(const QString& path) {
  const auto records = RecordsInOrder();
  // Of the ten entries, first(9) goes out as header records. If the measurement were moved from
  // the last place, the record then standing last would be missing from streamed files.
  return BeginStreamingRecords(path, std::span<const SaveRecord>(records).first(records.size() - 1), m_Measurement);
}

bool CTMLFileBRKForce::WriteEndOfFile() { return TMLWriteEndOfFile(*this); }
