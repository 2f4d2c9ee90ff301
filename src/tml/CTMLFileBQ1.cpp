/*
 * Reads and writes the pressure-sensor file and gathers a sensor entry while reading.
 * OnRecordDecoded copies each valid version, date and serial into m_Working as the records arrive
 * in any order. OnEndOfFile then offers the collected entry to the sensor list. Save writes the
 * records in one go, while BeginStreamingSave prepares a file whose frames follow later.
 */
#include "tml/CTMLFileBQ1.h"

#include "core/AppGlobals.h"
#include "tml/TMLText.h"

CTMLFileBQ1::CTMLFileBQ1() {
  AddRecord(m_Version, 0);
  AddRecord(m_DateTime, 0);
  AddRecord(m_CalibDate, 0);
  AddRecord(m_ProdDate, 0);
  AddRecord(m_Serial, 0);
  AddRecord(m_Measurement, 0);
  AddRecord(m_ID, 0);
  AddRecord(m_Comment, 0);
  AddRecord(m_Ombr4, 0);
  SetVersionItem(m_Version);
}

void CTMLFileBQ1::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  // List, flag and collected values are reset together, so that a parse that fails leaves no
  // sensor from the file before.
  m_arrSensorItems.RemoveAll();
  m_bSensorAdded = false;
  m_Working = TMLWORKINGSENSOR{};
}

void CTMLFileBQ1::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  // An invalid record leaves its field in m_Working at the initial value, and AddTo decides at the
  // end whether the entry is complete.
  if (!item.IsValid()) return;
  if (&item == &m_Version) {
    // Two fixed decimals, so 1.5 becomes "1.50".
    m_Working.version = QString::fromStdString(tmltext::FormatFixed(m_Version.m_fVersion, 2));
  } else if (&item == &m_DateTime) {
    m_Working.lastUseDate = m_DateTime.GetDateTime();
  } else if (&item == &m_Serial) {
    m_Working.serial = m_Serial.Get();
  } else if (&item == &m_CalibDate) {
    m_Working.calibDate = m_CalibDate.Get();
  } else if (&item == &m_ProdDate) {
    m_Working.prodDate = m_ProdDate.Get();
  }
}

void CTMLFileBQ1::OnEndOfFile(TMLRecordFlag) {
  // A serial the list does not take (not 12 characters) adds nothing, and then the flag
  // stays clear so that no caller hands on an empty list.
  m_bSensorAdded = m_Working.AddTo(m_arrSensorItems, g_nDefaultCalibDays);
}

bool CTMLFileBQ1::Save(const QString& path) {
  // True marks a record the save cannot do without; false marks one written only when valid.
  return SaveRecords(path, {{&m_Version, true},
                            {&m_DateTime, true},
                            {&m_CalibDate, false},
                            {&m_ProdDate, false},
                            {&m_Serial, false},
                            {&m_Measurement, true},
                            {&m_ID, true},
                            {&m_Comment, false},
                            {&m_Ombr4, false}});
}

bool CTMLFileBQ1::BeginStreamingSave(const QString& path) {
  // The order differs from Save: the measurement comes last, apart from the list, because the
  // frames are appended behind its header. Id and comment must therefore be set before streaming
  // starts.
  return BeginStreamingRecords(path,
                               {{&m_Version, true},
                                {&m_DateTime, true},
                                {&m_ID, true},
                                {&m_CalibDate, false},
                                {&m_ProdDate, false},
                                {&m_Serial, false},
                                {&m_Comment, false}},
                               m_Measurement);
}
