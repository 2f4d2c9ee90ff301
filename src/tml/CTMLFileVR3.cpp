/*
 * Reads and writes acceleration recordings and exports a loaded one through CDldWriter. Parsing
 * gathers version, calibration block and date in m_Working, hands the block's rates to
 * m_Measurement, and enters the sensor at the end record if the data is complete. ExportDld needs
 * a file already loaded: it converts the raw samples of three axes to accelerations, joins each
 * with the sound level of its time, and passes them to the writer between Begin and Finish.
 */
#include "tml/CTMLFileVR3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "tml/CDldWriter.h"
#include "tml/CTMLFileSound.h"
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
    // Run before the device type is read below, so that the choice of rates sees the block as the
    // fixup leaves it.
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
  // Raises a shorter period only, and only on a block that decoded: 365 becomes 730, 800 stays
  // 800.
  if (period < kTwoYearCalibDays && m_Parameters.IsValid() &&
      (m_Parameters.m_Block.dwFlags & kVR3FlagTwoYearCalibration) != 0) {
    period = kTwoYearCalibDays;
  }
  m_Working.AddTo(m_arrSensorItems, period);
  m_bSensorAdded = true;
}

bool CTMLFileVR3::Save(const QString& path) {
  // The id is optional here, while the streaming save below lists it among the required records.
  return SaveItems(path, {&m_Version, &m_Parameters, &m_DateTime},
                   {&m_SensorDataX, &m_SensorDataY, &m_SensorDataZ, &m_SensorDataZ2, &m_Measurement, &m_ID,
                    &m_Comment, &m_EscalatorDirection, &m_EscalatorMeasPositioning, &m_EscalatorHandrailSide});
}

bool CTMLFileVR3::BeginStreamingSave(const QString& path) {
  return BeginStreamingItems(path, {&m_Version, &m_Parameters, &m_DateTime, &m_ID}, {}, m_Measurement);
}

bool CTMLFileVR3::ExportDld(const QString& target, const QString& soundPath, QString* reason) const {
  // This refusal leaves *reason untouched; failures of the writer fill it through refused.
  if (!m_Version.IsValid() || target.isEmpty()) return false;
  std::uint32_t serial = 0;
  double calibDate = 0.0;
  if (m_Parameters.IsValid()) {
    const auto& s = m_Parameters.m_Block.bySerial;
    char text[16];
    // Six bytes give 12 upper-case hex digits and a terminator, 13 characters in a buffer of 16;
    // bytes 0x01, 0xA2 begin "01A2".
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", s[0], s[1], s[2], s[3], s[4], s[5]);
    serial = CDldWriter::SerialNumber(QString::fromLatin1(text));
    const COleDateTime calib = m_Parameters.GetCalibDate();
    // Without a valid block both serial and date stay 0; an invalid date alone leaves just the
    // date at 0.
    if (calib.IsValid()) calibDate = calib.m_dt;
  }
  CDldWriter writer;
  // The saver's reason of a failed write, in the UI language.
  const auto refused = [&writer, reason] {
    if (reason) *reason = writer.ErrorString();
    return false;
  };
  if (!writer.Begin(target, serial, calibDate)) return refused();

  // The sound levels by their time; a sound file that does not load leaves every level 0.
  struct Level {
    double time;
    double level;
  };
  std::vector<Level> levels;
  if (!soundPath.isEmpty()) {
    CTMLFileSound sound;
    if (sound.Load(soundPath, kTMLAllRecords) && sound.m_Measurement.IsValid()) {
      const std::uint32_t count = sound.m_Measurement.GetSampleCount();
      levels.reserve(count);
      for (std::uint32_t k = 0; k < count; ++k) {
        // The NaN tells two failures apart: if GetSample sets no time the entry is dropped, if it
        // sets one but returns false the entry stays with level 0.
        double time = std::numeric_limits<double>::quiet_NaN();
        double level = 0.0;
        const bool ok = sound.m_Measurement.GetSample(k, time, level);
        if (std::isnan(time)) continue;  // no entry frame
        levels.push_back(Level{time, ok ? level : 0.0});
      }
    }
  }

  // The longest axis sets the length. With 100, 98 and 100 samples the loop runs 100 times, and
  // the second axis gives 0.0 for samples 98 and 99.
  const int count = std::max({m_Measurement.GetSampleCount(0), m_Measurement.GetSampleCount(1),
                              m_Measurement.GetSampleCount(2), 0});
  const double rate = m_Measurement.m_wRate[0] > 0 ? m_Measurement.m_wRate[0] : 1000.0;
  // Sample i lies at i / rate seconds; its level is that of the last sound entry recorded
  // at or before that time, and 0 before the first entry or after the last.
  std::size_t next = 0;
  for (int i = 0; i < count; ++i) {
    double v[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < 3; ++a) {
      if (i < m_Measurement.GetSampleCount(a)) {
        const auto index = static_cast<std::uint32_t>(i);
        v[a] = m_Parameters.RawToAcceleration(static_cast<std::uint8_t>(a),
                                              static_cast<std::uint16_t>(m_Measurement.GetValue(index, 0)),
                                              static_cast<std::uint16_t>(m_Measurement.GetValue(index, 1)),
                                              static_cast<std::uint16_t>(m_Measurement.GetValue(index, 2)), 0, false);
      }
    }
    // The index next only moves forward, so levels must be in ascending time. At 1000 Hz with
    // level 40 at 0.0 s and level 50 at 0.125 s, sample 124 gets 40, sample 125 gets 50, and
    // sample 126, past the last entry, gets 0.
    const double time = i / rate;
    while (next < levels.size() && levels[next].time <= time) ++next;
    // The test next > 0 comes first because levels.back() on an empty vector is undefined.
    const double level = next > 0 && time <= levels.back().time ? levels[next - 1].level : 0.0;
    if (!writer.AddSample(v[0], v[1], v[2], level)) {
      // The reason is fetched before Abort, so that nothing Abort does to the writer can change
      // it.
      refused();
      writer.Abort();
      return false;
    }
  }
  COleDateTime time = m_DateTime.GetDateTime();
  // A date from a record that is not valid must not reach Finish as a usable time.
  if (!m_DateTime.IsValid()) time.SetStatus(COleDateTime::invalid);
  return writer.Finish(time) || refused();
}
