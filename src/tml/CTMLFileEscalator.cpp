/*
 * Ties the header items of an escalator campaign to the record reading and writing of
 * CTMLFileBase. Parse leaves its result in m_bParsed, and Load uses that afterwards to accept a
 * file the base Load turned down only for its version. Save passes the mandatory items apart from
 * the optional ones.
 */
#include "tml/CTMLFileEscalator.h"

CTMLFileEscalator::CTMLFileEscalator() {
  AddRecord(m_Version, TMLEscalatorRecord::Version);
  AddRecord(m_DateTime, TMLEscalatorRecord::DateTime);
  for (CTMLItemStringEx* text : {&m_CompanyLine1, &m_CompanyLine2, &m_CompanyLine3, &m_CompanyLine4, &m_ConductorLine1,
                                 &m_ConductorLine2, &m_ConductorLine3, &m_Comment, &m_Manufacturer,
                                 &m_DateOfConstruction, &m_Model, &m_CampaignName}) {
    AddRecord(*text, 0);
  }
  SetVersionItem(m_Version);
}

bool CTMLFileEscalator::Parse(TMLRecordFlag flags) {
  m_bParsed = CTMLFileBase::Parse(flags);
  return m_bParsed;
}

bool CTMLFileEscalator::Load(const QString& path, TMLRecordFlag flags) {
  // The shared Load also wants a decoded version when the word does not ask for it; a
  // campaign file is complete without one then.
  m_bParsed = false;
  const bool loaded = CTMLFileBase::Load(path, flags);
  // With flags 0x4 a fully parsed file without a version still gives true; with 0x5 it gives
  // false.
  return loaded || (m_bParsed && (flags & TMLEscalatorRecord::Version) == 0);
}

bool CTMLFileEscalator::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_DateTime},
                   {&m_CampaignName, &m_CompanyLine1, &m_CompanyLine2, &m_CompanyLine3, &m_CompanyLine4,
                    &m_ConductorLine1, &m_ConductorLine2, &m_ConductorLine3, &m_Comment, &m_Manufacturer, &m_Model,
                    &m_DateOfConstruction});
}
