#include "tml/CTMLFileVR3.h"

#include "app/AppGlobals.h"
#include "app/SensorRegistry.h"
#include "tml/TMLText.h"

namespace {
constexpr int kTwoYearCalibDays = 730;
}  // namespace

CTMLFileVR3::CTMLFileVR3() {
  AddRecord(m_Version, TMLVR3Record::Version);
  AddRecord(m_Parameters, TMLVR3Record::Parameters);
  AddRecord(m_DateTime, TMLVR3Record::DateTime);
  AddRecord(m_ID, TMLVR3Record::ID_Index);
  AddRecord(m_SensorDataX, TMLVR3Record::Sensordatax);
  AddRecord(m_SensorDataY, TMLVR3Record::Sensordatay);
  AddRecord(m_SensorDataZ, TMLVR3Record::Sensordataz);
  AddRecord(m_SensorDataZ2, TMLVR3Record::SensordataZ);
  AddRecord(m_Measurement, TMLVR3Record::Measurement);
  AddRecord(m_Comment, 0);
  AddRecord(m_EscalatorDirection, 0);
  AddRecord(m_EscalatorMeasPositioning, 0);
  AddRecord(m_EscalatorHandrailSide, 0);
  SetVersionItem(m_Version);
  m_EscalatorDirection.m_nValue = kEscalatorNotSet;
  m_EscalatorMeasPositioning.m_nValue = kEscalatorNotSet;
  m_EscalatorHandrailSide.m_nValue = kEscalatorNotSet;
}

void CTMLFileVR3::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  m_arrSensorItems.RemoveAll();
  m_bSensorAdded = false;
  m_Working = TMLWORKINGSENSOR{};
  // Rates of a file whose calibration block is missing or bad are the defaults, not the
  // rates of the file read before.
  m_Measurement.SetSampleRates(0, 0, 0, 0);
}

void CTMLFileVR3::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  if (!item.IsValid()) return;
  if (&item == &m_Version) {
    m_Working.version = QString::fromStdString(tmltext::FormatFixed(m_Version.m_fVersion, 2));
  } else if (&item == &m_Parameters) {
    m_Working.serial = m_Parameters.GetSerialText();
    m_Working.calibDate = m_Parameters.GetCalibDate();
    m_Working.prodDate = m_Parameters.GetProdDate();
    m_Parameters.ApplyDeviceTypeFixup();
    const VR3CONFIGBLOCK& block = m_Parameters.m_Block;
    if (block.byDeviceType == 0) {
      m_Measurement.SetSampleRates(block.wRate[0], block.wRate[1], block.wRate[2], block.wRate[3]);
    } else {
      m_Measurement.SetSampleRates(0, 0, 0, 0);
    }
    // Every record of a file holds six fast samples, whatever the rates say.
    m_Measurement.m_nFastPerRecord = CTMLVR3ItemContinousData::kFileFastPerRecord;
  } else if (&item == &m_DateTime) {
    m_Working.lastUseDate = m_DateTime.GetDateTime();
  }
}

void CTMLFileVR3::OnEndOfFile(TMLRecordFlag) {
  if (!m_Working.IsComplete()) return;
  int period = g_nDefaultCalibDays;
  if (period < kTwoYearCalibDays && m_Parameters.IsValid() &&
      (m_Parameters.m_Block.dwFlags & kVR3FlagTwoYearCalibration) != 0) {
    period = kTwoYearCalibDays;
  }
  m_Working.AddTo(m_arrSensorItems, period);
  m_bSensorAdded = true;
}

bool CTMLFileVR3::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_Parameters, &m_DateTime},
                   {&m_SensorDataX, &m_SensorDataY, &m_SensorDataZ, &m_SensorDataZ2, &m_Measurement, &m_ID,
                    &m_Comment, &m_EscalatorDirection, &m_EscalatorMeasPositioning, &m_EscalatorHandrailSide});
}

bool CTMLFileVR3::BeginStreamingSave(const QString& path) {
  return BeginStreamingItems(path, {&m_Version, &m_Parameters, &m_DateTime, &m_ID}, {}, m_Measurement);
}
