/*
 * Records the frames a load measuring device streams over USB into a temporary file and passes the
 * finished file on to the page's storage. Each pass starts with a fresh device object: it finds
 * and connects the device, reads its tables, publishes them to the page, writes the file header
 * and then waits for the recording flag. A failure in these steps just ends the pass, and the loop
 * searches again after a short pause. While recording, the thread follows the page's run and
 * recording flags, and it shares its progress through the page's device entry.
 */
#include <QDir>

#include <cstring>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "devices/TAV/CTAVDevice.h"
#include "pages/OnlineDeviceLoop.h"
#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineStreamLink.h"
#include "pages/OnlineStreamRecords.h"
#include "pages/OnlineStreams.h"
#include "platform/CClock.h"
#include "platform/COleDateTime.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"

namespace {
constexpr uint16_t kLoadVendorId = 0x10C4;
constexpr uint16_t kLoadProductId = 0x88C8;
constexpr int kLoadChannels = 12;
constexpr int kLoadChannelRecord = 16;
constexpr int kLoadChannelInUseByte = 11;
constexpr int kLoadReplyTimeoutMs = 1000;
constexpr int kLoadMarkScan = 52;
constexpr int kLoadStopScan = 2600;
constexpr int kLoadMinCalibrationDays = 730;
constexpr TMLRecordFlag kLoadMeasurementRecord = 0x400;

// The suspension code from the device's answer to 'A'; nothing on a wrong answer.
std::optional<int> QuerySuspension(CTAVDevice& device) {
  // The answer is two bytes: the query letter repeated, then the code. A short answer or another
  // first byte counts as none.
  const uint8_t query = 'A';
  std::array<uint8_t, 2> reply{};
  if (device.Exchange(&query, 1, reply.data(), 2, kLoadReplyTimeoutMs) != 2 || reply[0] != 'A') return std::nullopt;
  return reply[1];
}

// Posts the channel factors first and WM_DEVICE_STATE last, after the texts are set, so the page
// finds them in place when it handles that message.
void PublishLoadDevice(MEASSHARED& page, CTAVDevice& device, int suspension) {
  MEASDEVICE& dev = page.devices[MEAS_DEV_LOAD];
  dev.nominalRate = kLoadFramesPerSecond;
  for (int k = 0; k < kLoadChannels; ++k) {
    // The table holds 16 bytes a channel with the in-use flag at byte 11, so channel 2 is looked
    // up at 2 × 16 + 11 = 43.
    const bool inUse = device.m_ChannelTable[static_cast<size_t>(k * kLoadChannelRecord + kLoadChannelInUseByte)] != 0;
    // The device index sits in the low byte and the channel above it: channel 3 adds 3 << 8 = 768.
    const auto wParam = static_cast<WPARAM>(MEAS_DEV_LOAD | k << 8);
    PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM1, wParam, inUse ? LoadSuspensionFactor(suspension) : 0);
    PostMessage(page.receiver, WM_MEAS_CHANNEL_PARAM2, wParam, 0);
  }
  std::array<uint8_t, 6> id{};
  device.GetDeviceId(id.data());
  page.SetTexts(MEAS_DEV_LOAD, device.GetCalibrationDate(), device.GetDeviceIdText().left(12), id);
  PostMessage(page.receiver, WM_DEVICE_STATE, MEAS_DEV_LOAD, 0);
}

// Fills the header records and opens the streaming file. The chain stops at the first step that
// fails, so the order matters: the channel table is set before it is decoded, and the save begins
// only when the records before it were accepted.
bool BeginLoadFile(CTMLFileTAVContinousData& file, CTAVDevice& device, float version, int suspension,
                   const MEASSHARED& page, const QString& path) {
  QFile::remove(path);
  file.m_Measurement.m_fVersion = version;
  // The version's rate is that of the device's own recordings (1000 Hz for 3.14 to 3.33);
  // the stream comes at its own rate, which the file keeps so that it plays back in time.
  file.m_Measurement.m_dRate = kLoadFramesPerSecond;
  TAVPARAMETERS parameters{};
  // Copies no more than the smaller of the two blocks; what the device does not fill stays zero.
  std::memcpy(parameters.data, device.m_Params.data(), std::min(sizeof(parameters.data), device.m_Params.size()));
  file.m_Parameters.m_nBlockLength = device.m_nBlockLength;
  return file.m_Version.SetVersion(version) && file.m_SampleRate.SetRate(kLoadFramesPerSecond) &&
         file.m_Parameters.SetParameters(parameters) &&
         file.m_SensorData.SetPayload(device.m_ChannelTable.data(), CTAVDevice::kChannelTableSize) &&
         file.m_SensorData.Decode() && file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime()) &&
         file.m_Suspension.SetSuspension(suspension) && file.m_ID.SetID(page.MeasurementId()) &&
         file.BeginStreamingSave(path);
}

// Loads the file without its measurement record, as only the sensor list and the parameters are
// needed here.
void RegisterLoadSensors(const QString& path) {
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kTMLAllRecords & ~kLoadMeasurementRecord)) return;
  int period = g_nDefaultCalibDays;
  // Valid parameters raise the period to at least 730 days: a default of 365 becomes 730, while
  // 1000 stays.
  if (file.m_Parameters.IsValid()) period = std::max(period, kLoadMinCalibrationDays);
  for (const SENSORREPORTITEM& sensor : file.m_arrSensors.Snapshot())
    AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                        sensor.version, period);
}

// One recording, from 'S' to the stored file; a page that closes meanwhile ends it at
// once, and it is stored as a stop stores it.
void RecordLoad(MEASSHARED& page, CTAVDevice& device, CTMLFileTAVContinousData& file, const QString& temporary) {
  MEASDEVICE& dev = page.devices[MEAS_DEV_LOAD];
  // The header was written when the device became ready, perhaps long before this start, so time
  // and id are taken anew here and written into the file by the Rewrite calls at the end.
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  file.m_ID.SetID(page.MeasurementId());
  const auto layout = file.m_Measurement.GetLayout();
  // One buffer, sized for the file's sample layout, is reused for each frame.
  std::vector<uint8_t> sample(CTMLTAVItemContinousData::RecordSize(layout));
  uint32_t bytes = 0;
  uint64_t frames = 0;
  bool writeFailed = false;
  bool stopSent = false;
  bool echoed = false;
  int64_t stopDeadline = 0;
  const uint8_t start = 'S';
  CStreamReader reader(device);
  // The sync files take the frame counter with its wraps carried on (the stored frames keep
  // the device's 16-bit counter).
  CFrameCounterUnwrap counter;
  if (reader.Purge() && device.Write(&start, 1) == 1) {
    dev.streaming = 1;
    while (page.run) {
      // A cleared recording flag does not leave the loop: the stop goes out once, and reading goes
      // on until the echo, a scan without a mark or the deadline.
      if (!page.recording && !stopSent) {
        // The records the device sends until it answers the stop are stored too.
        stopSent = SendStreamStop(device);
        if (!stopSent) break;
        stopDeadline = CClock::Get().TickMs() + kStreamEchoWaitMs;
      }
      const STREAMMARK found = AwaitStreamMark(reader, 'S', kLoadMarkScan, stopSent);
      if (found == STREAMMARK::Echo) {
        echoed = true;
        break;
      }
      // A device unplugged in the middle: what came is stored, and the search that follows
      // shows it absent while the other devices record on.
      if (found == STREAMMARK::Silence && !stopSent && reader.LinkLost()) break;
      if (found != STREAMMARK::Record) {
        // After the stop, mere silence is waited out until the deadline, while bytes without a
        // mark end the recording at once.
        if (stopSent && (found == STREAMMARK::None || CClock::Get().TickMs() > stopDeadline)) break;
        if (stopSent) continue;
        // Bytes out of step are dropped; after mere silence nothing is, so that what
        // arrives meanwhile is kept.
        if (found == STREAMMARK::None) reader.Purge();
        continue;
      }
      std::array<uint8_t, kLoadFrameSize> frame{};
      // A frame cut short or one that does not decode is skipped, and the search for the next mark
      // resumes; neither adds to the byte or frame count.
      if (reader.Read(frame.data(), kLoadFrameSize, kLoadReplyTimeoutMs) != kLoadFrameSize) continue;
      const std::optional<LOADSTREAMREC> rec = DecodeLoadFrame(std::span<const uint8_t, kLoadFrameSize>(frame));
      if (!rec) continue;
      dev.lastCounter = static_cast<int>(counter.Next(rec->counter));
      CTMLTAVItemContinousData::WriteSample(layout, rec->counter, rec->values.data(), sample.data());
      if (!file.Write(sample.data(), static_cast<int64_t>(sample.size()))) {
        writeFailed = true;
        break;
      }
      // Counted only after a successful write, since EndStreamingSave is given this total as the
      // length of the stream.
      bytes += static_cast<uint32_t>(sample.size());
      // The frame count goes on while the display is not ready; the page then just misses that
      // sample, and the file is not affected.
      if (++frames % kLoadLiveEvery == 0 && dev.displayReady)
        PostMessage(page.receiver, WM_MEAS_LOAD_DATA, MEAS_DEV_LOAD, 0, MakeMessagePayload(*rec));
    }
  }
  // Reached on each way out of the loop, and also when the start command failed, so the link is
  // wound up before the file is completed.
  FinishStream(device, reader, echoed, kLoadStopScan, 0);
  dev.streaming = 0;
  file.m_DateTime.Rewrite(file);
  file.m_ID.Rewrite(file);
  // After a failed write the file is not completed, and FileRecording gets false, which leads it
  // to keep the file aside.
  const bool saved = !writeFailed && file.EndStreamingSave(bytes);
  page.FileRecording(saved, temporary, &RegisterLoadSensors, QStringLiteral("Load"), QStringLiteral("MEAS"), WM_ADD_LOAD_FILE,
                     QStringLiteral("Failed to store TAV data file!"));
}

void LoadDevicePass(MEASSHARED& page, CTAVDevice& device, const QString& temporary) {
  if (device.FindDevice(kLoadVendorId, kLoadProductId, TAV_FIND_HID) < 0) {
    page.SetState(MEAS_DEV_LOAD, MEAS_STATE_ABSENT);
    return;
  }
  page.SetState(MEAS_DEV_LOAD, MEAS_STATE_FOUND);
  if (!device.Connect(false, TAV_FIND_HID) || device.m_nTransport != TRANSPORT_HID || !device.ReadParameters() ||
      !device.ReadChannelTable())
    return;
  const std::optional<int> suspension = QuerySuspension(device);
  if (!suspension) return;
  const float version = device.GetVersion();
  if (!device.ReadChannelTable()) return;
  PublishLoadDevice(page, device, *suspension);
  CTMLFileTAVContinousData file;
  // An empty path means there is no temporary folder; without it or a written header the device
  // does not become ready for recording.
  if (temporary.isEmpty() || !BeginLoadFile(file, device, version, *suspension, page, temporary)) return;
  // The call blocks until the recording is over or the device is gone, so the callbacks may hold
  // references to the local file and device.
  AwaitOnlineRecording(
      page, MEAS_DEV_LOAD, device, [](auto& d) { return d.GetStatus() >= 1; },
      [&] { RecordLoad(page, device, file, temporary); });
}
}  // namespace

// Blocks until the page's run flag is cleared, so it needs a thread of its own.
void RunLoadStream(MEASSHARED& page) {
  RunOnlineDeviceLoop<CTAVDevice>(page, MEAS_DEV_LOAD, QStringLiteral("load.tml"),
                             [&page](auto& device, const QString& temporary) { LoadDevicePass(page, device, temporary); });
}
