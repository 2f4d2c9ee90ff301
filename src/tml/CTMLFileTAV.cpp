/*
 * Collects the header records and the sensor list of a load-device file for the subclasses. A
 * subclass's Parse calls ParseTAV, whose record loop feeds the hooks here: ClearForParse empties
 * the working state, OnRecordDecoded notes each valid item and gathers device and channel data in
 * m_Working, and OnEndOfFile turns complete slots into list entries. ParseTAV then compares
 * m_decoded with the mandatory records. SaveTAV puts the subclass's records behind the common
 * ones.
 */
#include "tml/CTMLFileTAV.h"

#include <QLocale>

#include <algorithm>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"

CTMLFileTAV::CTMLFileTAV() {
  AddRecord(m_Version, TMLTAVRecord::Version);
  AddRecord(m_ID, TMLTAVRecord::ID_Index);
  AddRecord(m_Parameters, TMLTAVRecord::Parameters);
  AddRecord(m_DateTime, TMLTAVRecord::DateTime);
  AddRecord(m_Suspension, TMLTAVRecord::Suspension);
  AddRecord(m_SensorData, TMLTAVRecord::Sensordata);
  AddRecord(m_Comment, 0);
  SetVersionItem(m_Version);
}

bool CTMLFileTAV::Parse(TMLRecordFlag) {
  SetLastError(QStringLiteral("no kind of load measurement to read"));
  return false;
}

void CTMLFileTAV::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  m_arrSensors.RemoveAll();
  m_Working.fill(SensorRecord{});
  m_decoded.clear();
}

void CTMLFileTAV::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  // An item that did not decode stays out of m_decoded, so ParseTAV reports it when it is
  // mandatory and requested.
  if (!item.IsValid()) return;
  m_decoded.push_back(&item);
  SensorRecord& device = m_Working[0];
  if (&item == &m_Version) {
    device.version = QLocale::c().toString(static_cast<double>(m_Version.m_fVersion), 'f', 2);
  } else if (&item == &m_Parameters) {
    // The id is read in the parameter block's character table, whichever record came first.
    m_ID.m_nKeyboardLayout = m_Parameters.GetCharTable();
    m_ID.Decode();
    device.serial = m_Parameters.GetSerialText();
    device.calibDate = m_Parameters.GetCalibDate();
    device.prodDate = m_Parameters.GetProductionDate();
  } else if (&item == &m_SensorData) {
    for (int i = 0; i < CTMLTAVItemSensorData::kChannels; ++i) {
      const TAVSENSORENTRY entry = m_SensorData.GetSensor(i);
      // A skipped channel leaves its slot alone; after ClearForParse the serial is empty, so
      // Complete fails and no entry is made.
      if (entry.byActive == 0 || entry.byFlag == 0) continue;
      // Slot 0 is the device, so channel 0 goes to slot 1 and channel 11 to slot 12.
      SensorRecord& sensor = m_Working[1 + i];
      sensor.calibDate = m_SensorData.GetCalibDate(i);
      sensor.prodDate = COleDateTime();
      sensor.serial = m_SensorData.GetSensorSerialText(i);
    }
  } else if (&item == &m_DateTime) {
    // Set in every slot, filled or not, so "DateTime" may come before or after "Sensordata".
    for (SensorRecord& record : m_Working) record.lastUseDate = m_DateTime.GetDateTime();
  }
}

void CTMLFileTAV::OnEndOfFile(TMLRecordFlag) {
  int period = g_nDefaultCalibDays;
  // The flag can only lengthen the period: a default of 365 becomes 730, while 1000 stays 1000.
  if (m_Parameters.HasFlag(TAVPARAMETERS::kFlagTwoYearCalibration)) period = std::max(period, kTwoYearCalibDays);
  const auto enter = [this, period](const SensorRecord& record) {
    if (AddSensorReportItem(m_arrSensors, record.serial, record.calibDate.ToQDateTime(), record.prodDate.ToQDateTime(),
                            record.lastUseDate.ToQDateTime(), record.version, period)) {
      m_bSensorsRead = true;
    }
  };
  const SensorRecord& device = m_Working[0];
  if (device.Complete() && !device.version.isEmpty()) enter(device);
  for (std::size_t i = 1; i < m_Working.size(); ++i) {
    if (m_Working[i].Complete()) enter(m_Working[i]);
  }
}

bool CTMLFileTAV::RequiresVersion(TMLRecordFlag) const { return false; }

bool CTMLFileTAV::ParseTAV(TMLRecordFlag flags, std::initializer_list<Mandatory> mandatory) {
  if (!ParseRecords(flags, ParseForm::Device)) return false;
  for (const Mandatory& record : mandatory) {
    // Only requested records are checked: with flags 0x3F a mandatory record of bit 0x200 may be
    // absent, since 0x3F & 0x200 is 0.
    if ((flags & record.flag) != 0 && std::find(m_decoded.begin(), m_decoded.end(), record.item) == m_decoded.end()) {
      const std::string_view tag = record.item->GetTag();
      SetLastError(QStringLiteral("record \"%1\" is missing or could not be read")
                       .arg(QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size()))));
      return false;
    }
  }
  return true;
}

bool CTMLFileTAV::SaveTAV(const QString& path, std::initializer_list<CTMLItem*> records, CTMLItem* marker) {
  std::vector<SaveRecord> order;
  // Seven is the version, the marker and the five other common records.
  order.reserve(7 + records.size());
  order.push_back({&m_Version, true});
  if (marker != nullptr) order.push_back({marker, false});
  order.push_back({&m_ID, true});
  order.push_back({&m_Parameters, true});
  order.push_back({&m_Suspension, false});
  order.push_back({&m_SensorData, true});
  order.push_back({&m_DateTime, true});
  for (CTMLItem* item : records) order.push_back({item, false});
  return SaveRecords(path, std::span<const SaveRecord>(order));
}
