#pragma once
// The header file of an escalator measurement set, PROJDATA.TML in the set's folder: the
// campaign name, its date and time and the header lines of the campaign report.
//
// Records (all texts UTF-16LE without terminator; Save writes them in this order):
//   "Version" 0x1       "V%.2f\r\n", mandatory
//   "DateTime" 0x4      12 digit bytes, mandatory
//   "CampaignName", "CompanyLine1".."4", "ConductorLine1".."3", "Comment",
//   "Manufacturer", "Model", "DateofConstruction"   read whatever the word says; when valid
// The date's bit is 0x4 here, not the 0x8 of the device files. A file without a version
// record loads when the word does not ask for the version.
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"

class CTMLFileEscalator : public CTMLFileBase {
public:
  CTMLFileEscalator();

  // True when the records were read: with the version bit only when the version record
  // was decoded, without it also for a file that has none.
  bool Load(const QString& path, TMLRecordFlag flags) override;
  bool Parse(TMLRecordFlag flags) override;
  // Needs the version and the date and time; else no file is created.
  bool Save(const QString& path) override;

  CTMLItemVersion m_Version;
  CTMLItemStringEx m_CampaignName{"CampaignName", true};
  CTMLVR3ItemDateTime m_DateTime;
  CTMLItemStringEx m_CompanyLine1{"CompanyLine1", true};
  CTMLItemStringEx m_CompanyLine2{"CompanyLine2", true};
  CTMLItemStringEx m_CompanyLine3{"CompanyLine3", true};
  CTMLItemStringEx m_CompanyLine4{"CompanyLine4", true};
  CTMLItemStringEx m_ConductorLine1{"ConductorLine1", true};
  CTMLItemStringEx m_ConductorLine2{"ConductorLine2", true};
  CTMLItemStringEx m_ConductorLine3{"ConductorLine3", true};
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLItemStringEx m_Manufacturer{"Manufacturer", true};
  CTMLItemStringEx m_Model{"Model", true};
  CTMLItemStringEx m_DateOfConstruction{"DateofConstruction", true};  // as typed

private:
  bool m_bParsed = false;
};
