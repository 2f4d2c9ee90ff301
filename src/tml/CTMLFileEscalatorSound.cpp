/*
 * Ties the items of a sound measurement to the record reading and writing of CTMLFileBase. The
 * constructor registers them all with selection bits 0, and Parse replaces the caller's word by
 * the one for all records, so a caller cannot load part of a file. Save passes version and date as
 * mandatory and the rest as optional, in file order.
 */
#include "tml/CTMLFileEscalatorSound.h"

CTMLFileEscalatorSound::CTMLFileEscalatorSound() {
  for (CTMLItem* item : std::initializer_list<CTMLItem*>{
           &m_Version, &m_DateTime, &m_Comment, &m_CampaignName, &m_RQDeviceManufacturer, &m_RQDeviceSerial,
           &m_RQDeviceLastCalib, &m_RQDeviceVersion, &m_ISO11201DeviceManufacturer, &m_ISO11201DeviceSerial,
           &m_ISO11201DeviceLastCalib, &m_ISO11201DeviceVersion, &m_ISO11205DeviceManufacturer,
           &m_ISO11205DeviceSerial, &m_ISO11205DeviceLastCalib, &m_ISO11205DeviceVersion, &m_NoOfMeasPos,
           &m_IndicatorK2A, &m_PositionArray, &m_AmbientArray, &m_RQupArray, &m_RQdownArray, &m_ISO11201upArray,
           &m_ISO11201downArray, &m_ISO11205upArray, &m_ISO11205downArray, &m_RQCorrectionArray,
           &m_SoundLevelMethod, &m_MeasurementUncertainty}) {
    AddRecord(*item, 0);
  }
  SetVersionItem(m_Version);
  // Both numbers start at -1, so that a 0 read from a file can be told from a value that was not
  // set.
  m_NoOfMeasPos.m_nValue = kNotSet;
  m_SoundLevelMethod.m_nValue = kNotSet;
}

// The caller's word is dropped here, before the base class selects any record by it.
bool CTMLFileEscalatorSound::Parse(TMLRecordFlag) { return CTMLFileBase::Parse(kTMLAllRecords); }

bool CTMLFileEscalatorSound::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_DateTime},
                   {&m_CampaignName, &m_Comment, &m_RQDeviceManufacturer, &m_RQDeviceSerial, &m_RQDeviceLastCalib,
                    &m_RQDeviceVersion, &m_ISO11201DeviceManufacturer, &m_ISO11201DeviceSerial,
                    &m_ISO11201DeviceLastCalib, &m_ISO11201DeviceVersion, &m_ISO11205DeviceManufacturer,
                    &m_ISO11205DeviceSerial, &m_ISO11205DeviceLastCalib, &m_ISO11205DeviceVersion, &m_NoOfMeasPos,
                    &m_IndicatorK2A, &m_PositionArray, &m_AmbientArray, &m_RQupArray, &m_RQdownArray,
                    &m_ISO11201upArray, &m_ISO11201downArray, &m_ISO11205upArray, &m_ISO11205downArray,
                    &m_RQCorrectionArray, &m_SoundLevelMethod, &m_MeasurementUncertainty});
}
