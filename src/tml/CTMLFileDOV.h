#pragma once
// The header file of one inspection data set, PROJDATA.TML in the set's DOV folder: which
// tests the inspection system recorded, the parameter block of the test-control unit that
// recorded them, the project record typed into that unit, the header lines of the
// inspection report, the campaign name and the lift type.
//
// Records and selection bits (Save writes them in this order):
//   "Version" 0x1                    "DOV V%.2f\r\n", mandatory
//   "TimeOffset" (always read)        1 byte: 1 once the units' sync tables were matched
//   "Parameters" 0x4                  1556 bytes, when valid
//   "DateTime" 0x8                    mandatory
//   "ProjectData" 0x400               72 bytes, mandatory
//   "TestData" 0x800                  n x 9 bytes, when valid
//   "CompanyLine1".."4", "ConductorLine1".."3", "ConductorCertLine1".."3",
//   "WitnessLine1".."3", "Comment" (always read)   UTF-16LE texts, each when valid
//   "ElevatorType" (always read)      int32: 0 traction, 1 or 2 hydraulic; when valid
//   "CampaignName" 0x400              UTF-16LE text, when valid
//
// Parse also registers the test-control unit in m_arrSensors once the file has given its
// serial number, its dates and the version.
#include "core/SensorReportList.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLDOVItemParameters.h"
#include "tml/CTMLDOVItemProjectdata.h"
#include "tml/CTMLDOVItemTestData.h"
#include "tml/CTMLDOVItemVersion.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemUChar.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/TMLWorkingSensor.h"

class CTMLFileDOV : public CTMLFileBase {
public:
  // The lift type record: not set.
  static constexpr int kElevatorTypeNotSet = -1;

  CTMLFileDOV();

  // Needs the version, the date and time and the project data; else no file is created.
  bool Save(const QString& path) override;

  // Whether the set belongs to a hydraulic lift ("ElevatorType" 1 or 2); a missing or
  // other value is a traction lift.
  bool IsHydraulicLift() const noexcept;

  CTMLDOVItemVersion m_Version;
  CTMLDOVItemParameters m_Parameters;
  CTMLDOVItemProjectdata m_ProjectData;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLDOVItemTestData m_TestData;
  CTMLItemStringEx m_CompanyLine1{"CompanyLine1", true};
  CTMLItemStringEx m_CompanyLine2{"CompanyLine2", true};
  CTMLItemStringEx m_CompanyLine3{"CompanyLine3", true};
  CTMLItemStringEx m_CompanyLine4{"CompanyLine4", true};
  CTMLItemStringEx m_ConductorLine1{"ConductorLine1", true};
  CTMLItemStringEx m_ConductorLine2{"ConductorLine2", true};
  CTMLItemStringEx m_ConductorLine3{"ConductorLine3", true};
  CTMLItemStringEx m_ConductorCertLine1{"ConductorCertLine1", true};
  CTMLItemStringEx m_ConductorCertLine2{"ConductorCertLine2", true};
  CTMLItemStringEx m_ConductorCertLine3{"ConductorCertLine3", true};
  CTMLItemStringEx m_WitnessLine1{"WitnessLine1", true};
  CTMLItemStringEx m_WitnessLine2{"WitnessLine2", true};
  CTMLItemStringEx m_WitnessLine3{"WitnessLine3", true};
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLItemStringEx m_CampaignName{"CampaignName", true};
  CTMLItemUChar m_TimeOffset{"TimeOffset"};
  // True once Parse has added the test-control unit to m_arrSensors.
  bool m_bSensorsRead = false;
  CSensorReportList m_arrSensors;
  CTMLItemIntEx m_ElevatorType{"ElevatorType"};

protected:
  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void OnEndOfFile(TMLRecordFlag flags) override;

private:
  TMLWORKINGSENSOR m_Working;
};
