#pragma once
// The sound level file: levels in dB with their times since the start of the recording.
//
// Records and selection bits: "Version" 0x1 ("SND V%.2f\r\n"), "DateTime" 0x8,
// "Measurement" 0x100, "ID_Index" 0x200; "Comment" is read whatever the word says.
// Save needs version, date, measurement and id and writes the comment when it is valid;
// the streaming save writes version, date and id, then the header of "Measurement".
#include "core/SensorReportList.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLSoundItemContinousData.h"
#include "tml/CTMLSoundItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/CTMLVR3ItemIDChars.h"

class CTMLFileSound : public CTMLFileBase {
public:
  CTMLFileSound();

  bool Save(const QString& path) override;
  bool BeginStreamingSave(const QString& path) override;

  CTMLSoundItemVersion m_Version;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLVR3ItemIDChars m_ID;
  CTMLSoundItemContinousData m_Measurement;
  CTMLItemStringEx m_Comment{"Comment", true};

  // A sound level meter has no sensor record; kept empty so that callers can treat every
  // measurement file alike.
  bool m_bSensorAdded = false;
  CSensorReportList m_arrSensorItems;
};
