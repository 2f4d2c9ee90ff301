/*
 * Builds the header of a PV12 recording, converts its frames to file records and works out the
 * live tension display. PV12SetupOf reduces either device configuration to one setup, from which
 * BeginPV12File fills the parameter block and sensor entries before it opens the streaming file.
 * For the display, frames go through CPV12LiveAverage; an averaged record then gives a reference
 * channel, against which the tension bars are computed.
 */
#include "pages/PV12Recording.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/COleDateTime.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLText.h"

namespace {
constexpr int kPV12ParamChannels = 12;
constexpr uint8_t kPV12ConstantGroup[5] = {0x32, 0x17, 0x43, 0x00, 0x1C};
constexpr int kPV12ConstantGroups = 44;
}  // namespace

// The two configurations name the sensor count and the suspension ratio differently; after this
// step nothing else here needs to know which one the device has.
PV12RECORDSETUP PV12SetupOf(const CPV12Device& device, const QString& version) {
  PV12RECORDSETUP setup;
  setup.strVersion = version;
  if (device.IsVariant()) {
    const PV12VARIANTCONFIG& c = device.m_VariantConfig;
    setup.wRecordA = c.wRecordA;
    setup.wRecordB = c.wRecordB;
    setup.id = c.id;
    setup.nSensors = c.nSensors;
    setup.nSensorType = c.bySensorType;
    setup.nSuspension = c.nRatioFirst;
  } else {
    const PV12CONFIG& c = device.m_Config;
    setup.wRecordA = c.wRecordA;
    setup.wRecordB = c.wRecordB;
    setup.id = c.id;
    setup.nSensors = c.bySensors;
    setup.nSensorType = c.bySensorType;
    setup.nSuspension = c.nSuspension;
  }
  return setup;
}

// The reverse of LoadSuspensionFactor: ratio 3 gives code 5, whose factor is 3. Factor 2 stands
// under codes 1 and 4 there, and 1 is the one written. Any other ratio, 1 included, gives code 0.
int PV12SuspensionCode(int ratio) noexcept {
  switch (ratio) {
    case 2: return 1;
    case 3: return 5;
    case 4: return 2;
    case 10: return 3;
    default: return 0;
  }
}

// PV12SensorEntries splits the word: 0x0704 becomes type 7 and parameter 4. An unknown code gives
// type 0 with parameter 4.
uint16_t PV12SensorTypeWord(int typeCode) noexcept {
  static constexpr uint16_t kWords[] = {0x0704, 0x0401, 0x0602, 0x0502, 0x0A04, 0x0B04, 0x0C02, 0x0D01};
  return typeCode >= 0 && typeCode < 8 ? kWords[typeCode] : uint16_t{0x0004};
}

TAVPARAMETERS PV12ParameterBlock(const PV12RECORDSETUP& setup) {
  TAVPARAMETERS block{};
  uint8_t* b = block.data;
  b[2] = 1;
  // Only the low bytes of the two words are kept, B before A, in bytes 3 to 26.
  for (int k = 0; k < kPV12ParamChannels; ++k) {
    b[3 + 2 * k] = static_cast<uint8_t>(setup.wRecordB);
    b[4 + 2 * k] = static_cast<uint8_t>(setup.wRecordA);
  }
  // The 44 groups of 5 bytes fill bytes 28 to 247; byte 27 keeps the zero of the initialised
  // block.
  for (int g = 0; g < kPV12ConstantGroups; ++g) std::memcpy(b + 28 + 5 * g, kPV12ConstantGroup, 5);
  std::memcpy(b + TAVPARAMETERS::kSerial, setup.id.data(), kPV12IdSize);
  b[261] = 1;
  b[262] = 1;
  b[264] = 1;
  b[265] = 1;
  return block;
}

std::array<TAVSENSORENTRY, kPV12Channels> PV12SensorEntries(const PV12RECORDSETUP& setup, const QDate& date) {
  std::array<TAVSENSORENTRY, kPV12Channels> entries{};
  const uint16_t type = PV12SensorTypeWord(setup.nSensorType);
  for (int k = 0; k < kPV12Channels; ++k) {
    TAVSENSORENTRY& e = entries[static_cast<size_t>(k)];
    e.byCalibDay = static_cast<uint8_t>(date.day());
    e.byCalibMonth = static_cast<uint8_t>(date.month());
    // One byte holds the years since 2000, so 2031 is stored as 31.
    e.byCalibYear = static_cast<uint8_t>(date.year() - 2000);
    e.byParameter = static_cast<uint8_t>(type);
    e.byType = static_cast<uint8_t>(type >> 8);
    // Channels beyond the sensor count still get the date and type, but are marked inactive.
    e.byActive = k < setup.nSensors ? 1 : 0;
    e.byFlag = 1;  // bytes 12..15: the uint32 1
  }
  return entries;
}

bool BeginPV12File(CTMLFileTAVContinousData& file, const PV12RECORDSETUP& setup, const QDateTime& start,
                   const QString& path) {
  QFile::remove(path);
  const std::string versionText = setup.strVersion.toStdString();
  const float version = tmltext::ScanFloat(versionText, "").value_or(0.0f);
  // With version 2.5 the text is "PV12V2.50" and a line end: 5 + 4 + 2 = 11 bytes, the exact size
  // the record takes. Text that does not scan as a number counts as version 0.00.
  const std::string text = "PV12V" + tmltext::FormatFixed(version, 2) + "\r\n";
  // A version of 10 or more does not fit the record; it stays unset.
  if (text.size() == 11 && file.m_Version.SetPayload(text.data(), 11)) {
    file.m_Version.m_fVersion = version;
    file.m_Version.m_bPV12 = true;
    file.m_Version.SetValid(true);
  } else {
    file.m_Version.SetValid(false);
  }
  file.m_Measurement.m_fVersion = version;
  file.m_Measurement.m_bPV12 = true;
  file.m_Measurement.m_bSingleChannel = false;
  // The streaming save comes last because the header fields must be set first; any field that is
  // refused returns false and the file is not begun.
  return file.m_ID.SetID(QStringLiteral("PV12 Measurement")) &&
         file.m_DateTime.SetDateTime(COleDateTime::FromQDateTime(start)) &&
         file.m_Suspension.SetSuspension(PV12SuspensionCode(setup.nSuspension)) &&
         file.m_Parameters.SetParameters(PV12ParameterBlock(setup)) &&
         file.m_SensorData.SetSensorData(PV12SensorEntries(setup, start.date())) && file.BeginStreamingSave(path);
}

// Only the loads go into the record; the status bytes of the frame are left out.
std::array<uint8_t, 29> PV12FrameRecord(uint32_t number, const PV12FRAMEBYTES& frame) {
  std::array<int16_t, kPV12Channels> loads{};
  for (int k = 0; k < kPV12Channels; ++k) loads[static_cast<size_t>(k)] = PV12FrameLoad(frame, k);
  std::array<uint8_t, 29> record{};
  CTMLTAVItemContinousData::WriteSample(CTMLTAVItemContinousData::Layout::A, number, loads.data(), record.data());
  return record;
}

std::optional<PV12LOADRECORD> CPV12LiveAverage::Add(const PV12FRAMEBYTES& frame) {
  for (int k = 0; k < kPV12Channels; ++k) m_sums[static_cast<size_t>(k)] += PV12FrameLoad(frame, k);
  if (++m_nFrames < kFrames) return std::nullopt;
  PV12LOADRECORD record;
  // Kind, byte 1, end byte and channel status come from the frame that completes the group; only
  // the loads are averaged, so a status seen just in an earlier frame does not show.
  record.byKind = frame[0];
  record.byByte1 = frame[1];
  record.byEnd = frame[kPV12FrameSize - 1];
  for (int k = 0; k < kPV12Channels; ++k) {
    auto& channel = record.channels[static_cast<size_t>(k)];
    channel.nLoad = static_cast<int16_t>(m_sums[static_cast<size_t>(k)] / kFrames);  // truncates towards zero
    channel.byStatus = PV12FrameStatus(frame, k);
  }
  // Cleared so that each average covers its own kFrames frames and none is counted twice.
  m_sums.fill(0);
  m_nFrames = 0;
  return record;
}

// Picks the channel whose load is nearest the mean: loads of 100, 110 and 150 have the mean 120,
// so channel 1 is chosen. On a tie the lower channel stays.
int PV12ReferenceChannel(const PV12LOADRECORD& record, int sensors) {
  if (sensors < 1 || sensors > kPV12Channels) return -1;
  double sum = 0.0;
  for (int k = 0; k < sensors; ++k) sum += record.channels[static_cast<size_t>(k)].nLoad;
  const double mean = sum / sensors;
  int best = 0;
  for (int k = 1; k < sensors; ++k) {
    if (std::abs(record.channels[static_cast<size_t>(k)].nLoad - mean) <
        std::abs(record.channels[static_cast<size_t>(best)].nLoad - mean))
      best = k;
  }
  return best;
}

std::optional<std::array<PV12TENSIONBAR, kPV12Channels>> PV12TensionBars(const PV12LOADRECORD& record, int sensors,
                                                                          int reference, double tolerance) {
  // Also catches the -1 that PV12ReferenceChannel returns for an impossible sensor count.
  if (reference < 0 || reference >= kPV12Channels) return std::nullopt;
  const double referenceLoad = record.channels[static_cast<size_t>(reference)].nLoad;
  // The reference load is the divisor below, so a zero load gives no bars at all.
  if (referenceLoad == 0) return std::nullopt;
  std::array<PV12TENSIONBAR, kPV12Channels> bars{};
  for (int k = 0; k < std::min(sensors, kPV12Channels); ++k) {
    PV12TENSIONBAR& bar = bars[static_cast<size_t>(k)];
    if (k == reference) {
      bar = {0.0, kPV12ReferenceColour};
      continue;
    }
    const auto& channel = record.channels[static_cast<size_t>(k)];
    // Deviation from the reference in percent: 210 against 200 gives 5.0. With a tolerance of 5
    // that is still inside, as only a larger deviation counts as outside.
    bar.dValue = 100.0 / referenceLoad * channel.nLoad - 100.0;
    // A status other than zero takes precedence over the tolerance colours.
    if (channel.byStatus != 0)
      bar.colour = kPV12MarkedColour;
    else
      bar.colour = std::abs(bar.dValue) > tolerance ? kPV12OutsideColour : kPV12InsideColour;
  }
  return bars;
}
