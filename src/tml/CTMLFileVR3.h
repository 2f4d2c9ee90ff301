#pragma once
// The acceleration recorder's TML file: three acceleration channels at 1000 Hz and a fast
// fourth channel at 6000 Hz, the recorder's calibration block, the time of the recording,
// an id, a comment and, for escalator measurements, direction, measuring position and
// handrail side. Also holds converted recordings of the older model, the ride monitor and
// a vibration analyser (told apart by the block's device type).
//
// Records and selection bits (Save writes them in this order):
//   "Version" 0x1, "Parameters" 0x4, "DateTime" 0x8          mandatory
//   "Sensordatax" 0x10, "Sensordatay" 0x20, "Sensordataz" 0x40,
//   "SensordataZ" 0x80, "Measurement" 0x100, "ID_Index" 0x200 when valid
//   "Comment", "EscalatorDirection", "EscalatorMeasPositioning",
//   "EscalatorHandrailSide" (read whatever the word says)      when valid
//
// Parse also builds the recorder's sensor record for the reports and the sensor registry.
// ExportDld writes the recording in the older hand-held terminal's download format.
#include "core/SensorReportList.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLVR3ItemContinousData.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/CTMLVR3ItemIDChars.h"
#include "tml/CTMLVR3ItemParameters.h"
#include "tml/CTMLVR3ItemSensorData.h"
#include "tml/CTMLVR3ItemVersion.h"
#include "tml/TMLWorkingSensor.h"

class CTMLFileVR3 : public CTMLFileBase {
public:
  // Escalator values: not set.
  static constexpr int kEscalatorNotSet = -1;

  CTMLFileVR3();

  bool Save(const QString& path) override;
  // Needs version, parameters, date and id; writes them, then the header of "Measurement".
  bool BeginStreamingSave(const QString& path) override;
  // Writes the recording as a hand-terminal download file (CDldWriter.h) at `target`,
  // with the levels of the sound file at `soundPath` recorded at the same time (empty or
  // not loadable: no levels). False, creating nothing, without a valid version or with an
  // empty target; false when the target cannot be written (it is then left as it was), with
  // the reason in the UI language in `reason` when given.
  bool ExportDld(const QString& target, const QString& soundPath, QString* reason = nullptr) const;

  CTMLVR3ItemVersion m_Version;
  CTMLVR3ItemParameters m_Parameters;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLVR3ItemSensorData m_SensorDataX{"Sensordatax"};
  CTMLVR3ItemSensorData m_SensorDataY{"Sensordatay"};
  CTMLVR3ItemSensorData m_SensorDataZ{"Sensordataz"};
  CTMLVR3ItemSensorData m_SensorDataZ2{"SensordataZ"};
  CTMLVR3ItemContinousData m_Measurement;
  CTMLVR3ItemIDChars m_ID;
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLItemIntEx m_EscalatorDirection{"EscalatorDirection"};              // 0 up, 1 down
  CTMLItemIntEx m_EscalatorMeasPositioning{"EscalatorMeasPositioning"};  // 1 handrail, 2 steps or pallets
  CTMLItemIntEx m_EscalatorHandrailSide{"EscalatorHandrailSide"};        // 0 left, 1 right

  bool m_bSensorAdded = false;
  CSensorReportList m_arrSensorItems;

protected:
  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void OnEndOfFile(TMLRecordFlag flags) override;

private:
  TMLWORKINGSENSOR m_Working;
};
