/*
 * Ties the records of one inspection data set to the shared parsing and saving of the base class.
 * The constructor registers the items with their selection bits; during a parse, OnRecordDecoded
 * gathers the test-control unit's identity in m_Working and passes some values on to the project
 * data. OnEndOfFile turns that identity into a sensor entry if it is complete. ClearForParse
 * resets this state beforehand, so that two files never mix.
 */
#include "tml/CTMLFileDOV.h"

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "tml/TMLText.h"

namespace {
constexpr int kTwoYearCalibDays = 730;
}  // namespace

CTMLFileDOV::CTMLFileDOV() {
  // Matched in this order; "CampaignName" shares the project data's bit.
  AddRecord(m_Version, TMLDOVRecord::Version);
  // Bit 0 ties a record to no selection bit.
  AddRecord(m_TimeOffset, 0);
  AddRecord(m_Parameters, TMLDOVRecord::Parameters);
  AddRecord(m_DateTime, TMLDOVRecord::DateTime);
  AddRecord(m_ProjectData, TMLDOVRecord::ProjectData);
  AddRecord(m_CampaignName, TMLDOVRecord::ProjectData);
  AddRecord(m_TestData, TMLDOVRecord::TestData);
  for (CTMLItemStringEx* line : {&m_CompanyLine1, &m_CompanyLine2, &m_CompanyLine3, &m_CompanyLine4, &m_ConductorLine1,
                                 &m_ConductorLine2, &m_ConductorLine3, &m_ConductorCertLine1, &m_ConductorCertLine2,
                                 &m_ConductorCertLine3, &m_WitnessLine1, &m_WitnessLine2, &m_WitnessLine3, &m_Comment}) {
    AddRecord(*line, 0);
  }
  AddRecord(m_ElevatorType, 0);
  SetVersionItem(m_Version);
  // Differs from 0, which stands for a traction lift, so an unset type can be told from a stored
  // one.
  m_ElevatorType.m_nValue = kElevatorTypeNotSet;
}

void CTMLFileDOV::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  m_arrSensors.RemoveAll();
  m_bSensorsRead = false;
  // Without this reset, a file lacking its parameter block could be registered under the previous
  // file's serial number.
  m_Working = TMLWORKINGSENSOR{};
}

// Items are told apart by address, not by tag. An invalid record contributes nothing, so a damaged
// parameter block supplies neither serial number nor calibration dates.
void CTMLFileDOV::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  if (!item.IsValid()) return;
  if (&item == &m_Version) {
    m_Working.version = QString::fromStdString(tmltext::FormatFixed(m_Version.m_fVersion, 2));
  } else if (&item == &m_Parameters) {
    m_Working.serial = m_Parameters.GetSerialText();
    m_Working.calibDate = m_Parameters.GetCalibDate();
    m_Working.prodDate = m_Parameters.GetProdDate();
    m_ProjectData.m_nCharLayout = m_Parameters.GetCharLayout();
  } else if (&item == &m_DateTime) {
    m_Working.lastUseDate = m_DateTime.m_dtDateTime;
  } else if (&item == &m_CampaignName) {
    // Save writes the campaign name last, so in such a file this call comes after the project
    // record has been decoded.
    m_ProjectData.SetProjectNameText(m_CampaignName.Get());
  }
}

void CTMLFileDOV::OnEndOfFile(TMLRecordFlag) {
  if (!m_Working.IsComplete()) return;
  int period = g_nDefaultCalibDays;
  // The two-year mark can only lengthen the period: a default of 365 days becomes 730, while a
  // default of 800 stays.
  if (period < kTwoYearCalibDays && m_Parameters.HasTwoYearCalibration()) period = kTwoYearCalibDays;
  m_Working.AddTo(m_arrSensors, period);
  m_bSensorsRead = true;
}

bool CTMLFileDOV::Save(const QString& path) {
  // The list order is the record order in the file. The first flag marks a record without which
  // nothing is saved, and the second keeps a record even when it is invalid.
  return SaveRecords(path, {{&m_Version, true},
                            {&m_TimeOffset, false},
                            // A damaged block is the unit's all the same: kept as it was read.
                            {&m_Parameters, false, true},
                            {&m_DateTime, true},
                            {&m_ProjectData, true},
                            {&m_TestData, false},
                            {&m_CompanyLine1, false},
                            {&m_CompanyLine2, false},
                            {&m_CompanyLine3, false},
                            {&m_CompanyLine4, false},
                            {&m_ConductorLine1, false},
                            {&m_ConductorLine2, false},
                            {&m_ConductorLine3, false},
                            {&m_ConductorCertLine1, false},
                            {&m_ConductorCertLine2, false},
                            {&m_ConductorCertLine3, false},
                            {&m_WitnessLine1, false},
                            {&m_WitnessLine2, false},
                            {&m_WitnessLine3, false},
                            {&m_Comment, false},
                            {&m_ElevatorType, false},
                            {&m_CampaignName, false}});
}

bool CTMLFileDOV::IsHydraulicLift() const noexcept {
  // The validity test comes first, so a number left in an item that was not read does not count.
  return m_ElevatorType.IsValid() && (m_ElevatorType.m_nValue == 1 || m_ElevatorType.m_nValue == 2);
}
