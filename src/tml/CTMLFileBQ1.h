#pragma once
// The pressure-sensor file of the hydraulic lift test: the USB pressure sensor's raw
// frames as received, the sensor's serial number, calibration and production dates, and
// optionally the optical input box's input words ("Ombr4", n x uint32).
//
// Every record is read whatever the selection word says (the word is not used); the file
// needs the end record, and a decoded version when the word has the version bit.
// Save needs "Version", "DateTime", "Measurement" and "ID_Index" and writes "Version",
// "DateTime", the valid ones of "CalibDate", "ProdDate", "Serial", then "Measurement",
// "ID_Index", and "Comment" and "Ombr4" when valid. The streaming save needs version, date
// and id, writes them, the valid ones of "CalibDate", "ProdDate", "Serial", "Comment" and
// the header of "Measurement"; the frames are appended as received.
//
// Parse builds the sensor's record: added to the sensor list (and m_bSensorAdded set) when
// the file held a serial number and a version and none of the three dates is invalid.
#include "core/SensorReportList.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLBQ1ItemContinousData.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemOleDateTime.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemULArrayEx.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/CTMLVR3ItemIDChars.h"
#include "tml/TMLWorkingSensor.h"

class CTMLFileBQ1 : public CTMLFileBase {
public:
  CTMLFileBQ1();

  bool Save(const QString& path) override;
  bool BeginStreamingSave(const QString& path) override;

  CTMLItemVersion m_Version;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLItemOleDateTime m_CalibDate{"CalibDate"};
  CTMLItemOleDateTime m_ProdDate{"ProdDate"};
  CTMLItemStringEx m_Serial{"Serial", true};
  CTMLBQ1ItemContinousData m_Measurement;
  CTMLVR3ItemIDChars m_ID;
  CTMLItemStringEx m_Comment{"Comment", true};

  bool m_bSensorAdded = false;
  CSensorReportList m_arrSensorItems;

  CTMLItemULArrayEx m_Ombr4{"Ombr4"};

protected:
  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void OnEndOfFile(TMLRecordFlag flags) override;

private:
  TMLWORKINGSENSOR m_Working;
};
