#include <QDate>
#include <QDir>

#include <algorithm>
#include <vector>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "devices/VR3/CVR3Device.h"
#include "pages/OnlineDeviceLoop.h"
#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineFrequencyAnalysis.h"
#include "pages/OnlineStreamLink.h"
#include "pages/OnlineStreamRecords.h"
#include "pages/OnlineStreams.h"
#include "platform/CClock.h"
#include "platform/COleDateTime.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"
#include "tml/VR3ConfigBlock.h"

namespace {
constexpr uint16_t kAccelProductId = 0x8982;
constexpr int kAccelChannelMaskOffset = 64;
constexpr int kAccelMarkScan = 48;
constexpr int kAccelRestTimeoutMs = 1000;
constexpr int kAccelStopScan = 9600;
constexpr int kAccelStopSettleMs = 1000;
constexpr int kAccelMinCalibrationDays = 730;
constexpr TMLRecordFlag kAccelMeasurementRecord = 0x100;

uint16_t AccelBlockU16(const CVR3Device& device, int offset) {
  return static_cast<uint16_t>(device.m_Params[static_cast<size_t>(offset)] |
                               device.m_Params[static_cast<size_t>(offset) + 1] << 8);
}

// Channel gains and offsets, calibration date, rates, name and identity of the device.
void PublishAccelDevice(MEASSHARED& page, CVR3Device& device) {
  MEASDEVICE& dev = page.devices[MEAS_DEV_ACCEL];
  const uint8_t mask = device.m_Params[kAccelChannelMaskOffset];
  for (int k = 0; k < 4; ++k) {
    if ((mask & (1 << k)) == 0) continue;
    const auto wParam = static_cast<WPARAM>(MEAS_DEV_ACCEL | k << 8);
    PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM1, wParam, AccelBlockU16(device, 8 + 2 * k));
    PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM2, wParam, AccelBlockU16(device, 2 * k));
  }
  const int day = device.m_Params[CVR3Device::kCalibrationDayOffset];
  const int month = device.m_Params[CVR3Device::kCalibrationDayOffset + 1];
  const int year = 2000 + device.m_Params[CVR3Device::kCalibrationDayOffset + 2];
  const QDate date(year, month, day);
  uint16_t rate = 0;
  for (int k = 0; k < 3; ++k) rate = std::max(rate, AccelBlockU16(device, CVR3Device::kRateOffset + 2 * k));
  const uint16_t second = AccelBlockU16(device, CVR3Device::kRateOffset + 6);
  dev.nominalRate = rate == 0 ? 1000.0 : rate;
  dev.secondRate = second == 0 ? 6000.0 : second;
  std::array<uint16_t, kSpectrumAxes> offsets{}, gains{};
  for (size_t k = 0; k < offsets.size(); ++k) {
    offsets[k] = AccelBlockU16(device, static_cast<int>(2 * k));
    gains[k] = AccelBlockU16(device, static_cast<int>(8 + 2 * k));
  }
  page.rings.Prepare(dev.nominalRate, dev.secondRate, offsets, gains);
  std::array<uint8_t, 6> id{};
  std::copy_n(device.m_Params.begin() + CVR3Device::kDeviceIdOffset, id.size(), id.begin());
  page.SetTexts(MEAS_DEV_ACCEL, LocalMidnight(date),
                device.GetDeviceIdText().left(12), id);
  PostMessage(page.receiver, WM_DEVICE_STATE, MEAS_DEV_ACCEL, 0);
}

// The header of the streaming file: version, parameters, date and id, then "Measurement".
bool BeginAccelFile(CTMLFileVR3& file, CVR3Device& device, const MEASSHARED& page, const QString& path) {
  QFile::remove(path);
  std::vector<uint8_t> block(device.m_Params.begin(), device.m_Params.end());
  block.push_back(static_cast<uint8_t>(device.m_wChecksum));
  block.push_back(static_cast<uint8_t>(device.m_wChecksum >> 8));
  VR3CONFIGBLOCK config;
  return file.m_Version.SetVersion(device.GetVersion()) && ReadVR3ConfigBlock(block, config) &&
         file.m_Parameters.SetParameters(config) && file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime()) &&
         file.m_ID.SetID(page.MeasurementId()) && file.BeginStreamingSave(path);
}

// Every sensor of the stored file into the program's sensor registry.
void RegisterAccelSensors(const QString& path) {
  CTMLFileVR3 file;
  if (!file.Load(path, kTMLAllRecords & ~kAccelMeasurementRecord)) return;
  int period = g_nDefaultCalibDays;
  if (file.m_Parameters.IsValid()) period = std::max(period, kAccelMinCalibrationDays);
  for (const SENSORREPORTITEM& sensor : file.m_arrSensorItems.Snapshot())
    AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                        sensor.version, period);
}

// One recording, from the start command to the stored file. A page that closes meanwhile
// ends the recording at once, and it is stored as a stop stores it.
void RecordAccel(MEASSHARED& page, CVR3Device& device, CTMLFileVR3& file, const QString& temporary) {
  MEASDEVICE& dev = page.devices[MEAS_DEV_ACCEL];
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  file.m_ID.SetID(page.MeasurementId());
  uint64_t received = 0;
  bool writeFailed = false;
  bool stopSent = false;
  bool echoed = false;
  int64_t stopDeadline = 0;
  CAccelGapFiller filler;
  std::vector<uint8_t> out;
  const uint8_t start = 'A';
  CStreamReader reader(device);
  if (reader.Purge() && device.Write(&start, 1) == 1) {
    dev.streaming = 1;
    while (page.run) {
      if (!page.recording && !stopSent) {
        // The records the device sends until it answers the stop are stored too.
        stopSent = SendStreamStop(device);
        if (!stopSent) break;
        stopDeadline = CClock::Get().TickMs() + kStreamEchoWaitMs;
      }
      const STREAMMARK found = AwaitStreamMark(reader, kVR3RecordStart, kAccelMarkScan, stopSent);
      if (found == STREAMMARK::Echo) {
        echoed = true;
        break;
      }
      // A device unplugged in the middle: what came is stored, and the search that follows
      // shows it absent while the other devices record on.
      if (found == STREAMMARK::Silence && !stopSent && reader.LinkLost()) break;
      if (found != STREAMMARK::Record) {
        if (stopSent && (found == STREAMMARK::None || CClock::Get().TickMs() > stopDeadline)) break;
        if (stopSent) continue;
        // Bytes out of step are dropped; after mere silence nothing is, so that what
        // arrives meanwhile is kept.
        if (found == STREAMMARK::None) reader.Purge();
        continue;
      }
      std::array<uint8_t, kVR3SampleRecordSize> record{kVR3RecordStart};
      if (reader.Read(record.data() + 1, kVR3SampleRecordSize - 1, kAccelRestTimeoutMs) !=
              static_cast<int>(kVR3SampleRecordSize - 1) ||
          !IsFramedVR3Record(record.data()))
        continue;
      out.clear();
      // A stream at the file's largest size ends the recording; what it holds is stored.
      if (filler.Append(record.data(), out) == 0) break;
      if (!file.Write(out.data(), static_cast<int64_t>(out.size()))) {
        writeFailed = true;
        break;
      }
      dev.lastCounter = static_cast<int>(VR3RecordCounter(record.data()));
      const ACCSTREAMREC samples = DecodeAccelRecord(record.data());
      page.rings.Push(samples);
      if (++received % kAccelLiveEvery == 0 && dev.displayReady)
        PostMessage(page.receiver, WM_MEAS_ACCEL_DATA, 0, 0, MakeMessagePayload(samples));
    }
  }
  FinishStream(device, reader, echoed, kAccelStopScan, page.run ? kAccelStopSettleMs : 0);
  dev.streaming = 0;
  file.m_DateTime.Rewrite(file);
  file.m_ID.Rewrite(file);
  const bool saved = !writeFailed && file.EndStreamingSave(static_cast<uint32_t>(filler.Bytes()));
  page.FileRecording(saved, temporary, &RegisterAccelSensors, QStringLiteral("ACC"), QStringLiteral("VR3"), WM_ADD_ACCEL_FILE,
                     QStringLiteral("Failed to store VR3 data file!"));
}

// One pass of the device loop: find, prepare, wait ready, record. Returns when the device
// must be searched again (or the page closes).
void AccelDevicePass(MEASSHARED& page, CVR3Device& device, const QString& temporary) {
  if (device.FindDevice(kAccelProductId, TAV_FIND_HID) < 0) {
    page.SetState(MEAS_DEV_ACCEL, MEAS_STATE_ABSENT);
    return;
  }
  page.SetState(MEAS_DEV_ACCEL, MEAS_STATE_FOUND);
  if (!device.Connect(false, TAV_FIND_HID) || device.m_nTransport != TRANSPORT_HID || !device.ReadParameters()) return;
  PublishAccelDevice(page, device);
  CTMLFileVR3 file;
  if (temporary.isEmpty() || !BeginAccelFile(file, device, page, temporary)) return;
  AwaitOnlineRecording(
      page, MEAS_DEV_ACCEL, device, [](auto& d) { return d.GetStatus() != 0; },
      [&] { RecordAccel(page, device, file, temporary); });
}
}  // namespace

void RunAccelStream(MEASSHARED& page) {
  RunOnlineDeviceLoop<CVR3Device>(page, MEAS_DEV_ACCEL, QStringLiteral("accel.tml"),
                             [&page](auto& device, const QString& temporary) { AccelDevicePass(page, device, temporary); });
}
