#pragma once
// What every file of the load device shares: the header records "Version", "ID_Index",
// "Parameters", "DateTime", "Suspension", "Sensordata" and "Comment", the file's sensor
// list built while parsing, and the Save of the header records. The subclasses add the
// records of one kind of measurement; this class itself reads nothing.
//
// Record selection (TMLTAVRecord): 0x1 Version, 0x2 ID_Index, 0x4 Parameters,
// 0x8 DateTime, 0x10 Suspension, 0x20 Sensordata; "Comment" is always read. 0x3F reads
// the header records only.
//
// Sensor list: one entry for the device (serial and dates from the parameter block, the
// version as text, last use from "DateTime") and one per channel whose sensor table entry
// is active and has its second flag set. Entries are made at the end record, only for
// records with all three dates and a serial (the device also needs its version). The
// calibration period is g_nDefaultCalibDays, at least 730 days when the parameter block's
// flag word has bit 0x80.
#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

#include "core/SensorReportList.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemIndex.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLTAVItemDateTime.h"
#include "tml/CTMLTAVItemParameters.h"
#include "tml/CTMLTAVItemSensorData.h"
#include "tml/CTMLTAVItemSuspension.h"
#include "tml/CTMLTAVItemVersion.h"

class CTMLFileTAV : public CTMLFileBase {
public:
  // Calibration period of a device whose parameter block marks a two-year interval.
  static constexpr int kTwoYearCalibDays = 730;

  CTMLFileTAV();

  // The base reads no kind of measurement: always false.
  bool Parse(TMLRecordFlag flags) override;

  CTMLTAVItemVersion m_Version;
  CTMLItemIndex m_ID;
  CTMLTAVItemDateTime m_DateTime;
  CTMLTAVItemParameters m_Parameters;
  CTMLTAVItemSuspension m_Suspension;
  CTMLTAVItemSensorData m_SensorData;
  CTMLItemStringEx m_Comment{"Comment", true};

  // Set when a Parse entered a sensor into m_arrSensors; never cleared by Parse.
  bool m_bSensorsRead = false;
  // The sensors of the last Parse.
  CSensorReportList m_arrSensors;

protected:
  // A record Parse must have decoded when its bit was requested.
  struct Mandatory {
    CTMLItem* item;
    TMLRecordFlag flag;
  };
  // The record loop, then the check that each requested mandatory record was decoded
  // from this file.
  bool ParseTAV(TMLRecordFlag flags, std::initializer_list<Mandatory> mandatory);
  // Writes "Version", `marker` when valid, "ID_Index", "Parameters", "Suspension" when
  // valid, "Sensordata", "DateTime", then each valid record of `records`, then the end
  // record. The first five named are required.
  bool SaveTAV(const QString& path, std::initializer_list<CTMLItem*> records, CTMLItem* marker = nullptr);

  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void OnEndOfFile(TMLRecordFlag flags) override;
  // False: the version is one of the mandatory records, which ParseTAV checks after the
  // end step, so that the sensor list is filled also when the version did not decode.
  bool RequiresVersion(TMLRecordFlag flags) const override;

private:
  // What Parse has learnt about the device (index 0) or the sensor on a channel (1..12).
  struct SensorRecord {
    QString serial;
    COleDateTime calibDate;
    COleDateTime prodDate;
    COleDateTime lastUseDate;
    QString version;
    bool Complete() const noexcept {
      return calibDate.IsValid() && prodDate.IsValid() && lastUseDate.IsValid() && !serial.isEmpty();
    }
  };
  std::array<SensorRecord, 1 + CTMLTAVItemSensorData::kChannels> m_Working;
  // Records decoded by this Parse: an item still valid from an earlier file does not
  // count as a mandatory record of this one.
  std::vector<const CTMLItem*> m_decoded;
};
