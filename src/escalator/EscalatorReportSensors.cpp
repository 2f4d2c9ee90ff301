/*
 * Fills the report's instrument list from the recordings' files and the campaign's sound file. The
 * list is emptied first, then the recorders are added in the order of the recordings, and the
 * sound level meters come last. The meters depend on the same completeness check as the sound
 * table, so they are listed only when the sound data can be reported.
 */
#include "escalator/EscalatorReportSensors.h"

#include <algorithm>

#include "core/AppGlobals.h"
#include "core/DateTextReading.h"
#include "core/SensorRegistry.h"
#include "escalator/EscalatorReportRows.h"
#include "escalator/EscalatorSoundCheck.h"
#include "platform/LocalZoneOfThread.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Recorders with a parameter record are calibrated every two years at least.
constexpr int kEscalatorRecorderCalibDays = 730;
// Serial number, dates and version are all that is read here, so the samples are left out of the
// load.
constexpr TMLRecordFlag kEscalatorSensorRecordFlags = kTMLAllRecords & ~TMLVR3Record::Measurement;

// A recorder without a parameter record is still added, with an empty serial, the zero date and
// the default calibration interval. With the record the interval is the longer of the default and
// 730 days: a default of 365 gives 730, one of 1000 stays 1000.
void AddEscalatorRecorder(CSensorReportList& list, const QString& path) {
  CTMLFileVR3 file;
  if (!file.Load(path, kEscalatorSensorRecordFlags)) return;
  const bool parameters = file.m_Parameters.IsValid();
  const QDateTime zero = SensorZeroDate();
  AddSensorReportItemFloatVersion(
      list, parameters ? file.m_Parameters.GetSerialText() : QString(),
      parameters ? file.m_Parameters.GetCalibDate().ToQDateTime() : zero,
      parameters ? file.m_Parameters.GetProdDate().ToQDateTime() : zero, file.m_DateTime.GetDateTime().ToQDateTime(),
      file.m_Version.IsValid() ? file.m_Version.GetVersion() : -1.0f,
      parameters ? std::max(g_nDefaultCalibDays, kEscalatorRecorderCalibDays) : g_nDefaultCalibDays);
}

// A sound level meter: its three dates are the calibration date.
void AddEscalatorSoundMeter(CSensorReportList& list, const CTMLItemStringEx& serial, const CTMLItemStringEx& version,
                            const CTMLItemStringEx& maker, const CTMLItemStringEx& lastCalib) {
  // The typed text is passed on beside the date read from it, since the date is invalid when the
  // text cannot be read.
  const QDateTime calibrated = EscalatorSoundCalibDate(lastCalib.Get());
  AddSensorReportItemWithLabel(list, serial.Get(), calibrated, calibrated, calibrated, version.Get(), maker.Get(),
                               g_nDefaultCalibDays, lastCalib.Get());
}

}  // namespace

QDateTime EscalatorSoundCalibDate(const QString& text) {
  return LocalMidnight(ReadDateText(text));
}

void CollectEscalatorReportSensors(CSensorReportList& list, const std::vector<ESCALATOR_EVAL_TYPE>& records,
                                   const QString& campaignFolder, int direction) {
  list.RemoveAll();
  // The evaluation result is not tested here, unlike in the result rows, so a recorder is listed
  // even when its recording could not be evaluated.
  for (const ESCALATOR_EVAL_TYPE& record : records)
    if (record.kind == ESCREC_STEPS || record.kind == ESCREC_HANDRAIL) AddEscalatorRecorder(list, record.path);

  CTMLFileEscalatorSound sound;
  if (campaignFolder.isEmpty() || !sound.Load(EscalatorSoundFilePath(campaignFolder), kTMLAllRecords) ||
      !CheckEscalatorSound(sound, direction).complete)
    return;
  // The ride quality meter is added whatever the method, because the check requires ride quality
  // levels for each of them. An emission method then adds its own meter as a second entry.
  AddEscalatorSoundMeter(list, sound.m_RQDeviceSerial, sound.m_RQDeviceVersion, sound.m_RQDeviceManufacturer,
                         sound.m_RQDeviceLastCalib);
  const int method = sound.m_SoundLevelMethod.IsValid() ? sound.m_SoundLevelMethod.Get() : -1;
  if (method == ESCSOUND_ISO11201)
    AddEscalatorSoundMeter(list, sound.m_ISO11201DeviceSerial, sound.m_ISO11201DeviceVersion,
                           sound.m_ISO11201DeviceManufacturer, sound.m_ISO11201DeviceLastCalib);
  if (method == ESCSOUND_ISO11205)
    AddEscalatorSoundMeter(list, sound.m_ISO11205DeviceSerial, sound.m_ISO11205DeviceVersion,
                           sound.m_ISO11205DeviceManufacturer, sound.m_ISO11205DeviceLastCalib);
}
