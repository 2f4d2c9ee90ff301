#pragma once
// The sound measurement of an escalator measurement set, Sound.tml in the set's Sound
// folder: the three sound level meters used, the method, the environmental indicator,
// the uncertainty and one value per measuring position for each level and correction.
//
// Every known record is read whatever the selection word says, and a file only loads with
// a decoded version record. Records (texts UTF-16LE, numbers little-endian; Save writes
// them in this order):
//   "Version"  "V%.2f\r\n", mandatory         "DateTime"  12 digit bytes, mandatory
//   "CampaignName", "Comment"
//   "RQDevice...", "ISO11201Device...", "ISO11205Device..." each "Manufacturer", "Serial",
//   "LastCalib", "Version": the meters of the ride-quality positions (IEC 61672 class 2),
//   of the ISO 11201 (class 1) and of the ISO 11205 (type 1) measurement
//   "NoOfMeasPos" int32, "IndicatorK2A" float64 (dB)
//   "PositionArray", "AmbientArray", "RQupArray", "RQdownArray", "ISO11201upArray",
//   "ISO11201downArray", "ISO11205upArray", "ISO11205downArray", "RQCorrectionArray"
//   n x float64, one per position
//   "SoundLevelMethod" int32, "MeasurementUncertainty" float64 (dB)
// Each record but the first two is written when valid.
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"

class CTMLFileEscalatorSound : public CTMLFileBase {
public:
  // "NoOfMeasPos" and "SoundLevelMethod": not set.
  static constexpr int kNotSet = -1;

  CTMLFileEscalatorSound();

  // Reads every known record; `flags` is not used.
  bool Parse(TMLRecordFlag flags) override;
  // Needs the version and the date and time; else no file is created.
  bool Save(const QString& path) override;

  CTMLItemVersion m_Version;
  CTMLItemStringEx m_CampaignName{"CampaignName", true};
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLVR3ItemDateTime m_DateTime;
  CTMLItemStringEx m_RQDeviceManufacturer{"RQDeviceManufacturer", true};
  CTMLItemStringEx m_RQDeviceSerial{"RQDeviceSerial", true};
  CTMLItemStringEx m_RQDeviceLastCalib{"RQDeviceLastCalib", true};
  CTMLItemStringEx m_RQDeviceVersion{"RQDeviceVersion", true};
  CTMLItemStringEx m_ISO11201DeviceManufacturer{"ISO11201DeviceManufacturer", true};
  CTMLItemStringEx m_ISO11201DeviceSerial{"ISO11201DeviceSerial", true};
  CTMLItemStringEx m_ISO11201DeviceLastCalib{"ISO11201DeviceLastCalib", true};
  CTMLItemStringEx m_ISO11201DeviceVersion{"ISO11201DeviceVersion", true};
  CTMLItemStringEx m_ISO11205DeviceManufacturer{"ISO11205DeviceManufacturer", true};
  CTMLItemStringEx m_ISO11205DeviceSerial{"ISO11205DeviceSerial", true};
  CTMLItemStringEx m_ISO11205DeviceLastCalib{"ISO11205DeviceLastCalib", true};
  CTMLItemStringEx m_ISO11205DeviceVersion{"ISO11205DeviceVersion", true};
  CTMLItemIntEx m_NoOfMeasPos{"NoOfMeasPos"};
  CTMLItemIntEx m_SoundLevelMethod{"SoundLevelMethod"};
  CTMLItemDoubleEx m_IndicatorK2A{"IndicatorK2A"};
  CTMLItemDoubleEx m_MeasurementUncertainty{"MeasurementUncertainty"};
  CTMLItemDoubleArrayEx m_PositionArray{"PositionArray"};
  CTMLItemDoubleArrayEx m_AmbientArray{"AmbientArray"};
  CTMLItemDoubleArrayEx m_RQupArray{"RQupArray"};
  CTMLItemDoubleArrayEx m_RQdownArray{"RQdownArray"};
  CTMLItemDoubleArrayEx m_RQCorrectionArray{"RQCorrectionArray"};
  CTMLItemDoubleArrayEx m_ISO11201upArray{"ISO11201upArray"};
  CTMLItemDoubleArrayEx m_ISO11201downArray{"ISO11201downArray"};
  CTMLItemDoubleArrayEx m_ISO11205upArray{"ISO11205upArray"};
  CTMLItemDoubleArrayEx m_ISO11205downArray{"ISO11205downArray"};

protected:
  // A sound file is only complete with its version record.
  bool RequiresVersion(TMLRecordFlag) const override { return true; }
};
