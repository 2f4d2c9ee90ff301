/*
 * Finds a campaign's recordings on disk, loads one at a time into the ride engine and turns an
 * evaluated one into the texts of its list row. A scanned record starts with result -1 and only
 * its path, kind and inclination set; loading reads that path and checks the channels its kind
 * needs. The row is built later from the evaluation outcome stored in the record and from the
 * reloaded file. Loading overwrites the engine's sample arrays, counts and period, so an engine
 * can hold one recording at a time.
 */
#include "escalator/EscalatorCampaign.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "escalator/EscalatorCampaignTexts.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/PathNoCase.h"
#include "projects/MeasurementItemReader.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Used for a channel whose stored rate is 0; a stored 0 and a stored 1000 therefore count as the
// same rate.
constexpr std::uint16_t kEscalatorDefaultRate = 1000;
// Samples converted between two looks at the stop request.
constexpr std::uint32_t kEscalatorStopCheckSamples = 65536;

std::uint16_t EscalatorChannelRate(const VR3CONFIGBLOCK& block, int channel) {
  const std::uint16_t stored = block.wRate[static_cast<std::size_t>(channel)];
  return stored != 0 ? stored : kEscalatorDefaultRate;
}

}  // namespace

QString EscalatorCampaignFolder(const QString& headerPath) { return QFileInfo(headerPath).path(); }

std::vector<ESCALATOR_EVAL_TYPE> ScanEscalatorRecordings(const QString& campaignFolder, double inclination) {
  std::vector<ESCALATOR_EVAL_TYPE> records;
  const std::pair<const char*, int> folders[] = {{"Steps", ESCREC_STEPS}, {"Handrail", ESCREC_HANDRAIL}};
  for (const auto& [name, kind] : folders) {
    const QDir folder(JoinPathNoCase(campaignFolder, QLatin1String(name)));
    // A missing folder only contributes nothing; a campaign with neither folder gives an empty
    // list.
    if (!folder.exists()) continue;
    // Name filters compare without regard to case; unsorted is the file system's order.
    const QStringList files = folder.entryList({QStringLiteral("*.TML")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
      ESCALATOR_EVAL_TYPE record;
      record.results.dInclination = inclination;
      record.path = folder.filePath(file);
      record.kind = kind;
      records.push_back(record);
    }
  }
  return records;
}

// Refuses a recording before touching the engine if the file, its parameters, its channels or
// their rates do not fit. After Allocate the engine's former contents are gone, even if a stop
// request then ends the load with -1.
int LoadEscalatorRecording(CRideEvaluator& engine, const ESCALATOR_EVAL_TYPE& record, std::stop_token stop) {
  CTMLFileVR3 file;
  if (!file.Load(record.path, kTMLAllRecords) || !file.m_Parameters.IsValid()) return kEscalatorRecordingUnusable;
  const CTMLVR3ItemParameters& parameters = file.m_Parameters;
  const VR3CONFIGBLOCK& block = parameters.m_Block;
  // Bits 0, 1 and 2 of the low byte mark X, Y and Z as present. A mask of 0x5 means X and Z:
  // enough for a handrail, which needs X, but not for steps, which need all three.
  const auto mask = static_cast<std::uint8_t>(block.wReserved64 & 0xFF);
  const bool present[3] = {(mask & 0x1) != 0, (mask & 0x2) != 0, (mask & 0x4) != 0};
  if (record.kind == ESCREC_STEPS) {
    if (!present[0] || !present[1] || !present[2]) return kEscalatorRecordingUnusable;
  } else if (record.kind == ESCREC_HANDRAIL) {
    if (!present[0]) return kEscalatorRecordingUnusable;
  } else {
    return kEscalatorRecordingUnusable;
  }
  // One sample period serves every channel, so the channels used must share their rate.
  const std::uint16_t rate = EscalatorChannelRate(block, record.kind == ESCREC_STEPS ? 2 : 0);
  int longest = 0;
  for (int c = 0; c < 3; ++c) {
    if (!present[c]) continue;
    // Checks every present channel, also those a handrail does not require: a Y at another rate
    // makes the recording unusable.
    if (EscalatorChannelRate(block, c) != rate) return kEscalatorRecordingUnusable;
    longest = std::max(longest, file.m_Measurement.GetSampleCount(c));
  }
  // Sized for the longest channel every time, so no recording's samples follow another's.
  if (longest <= 0 || !engine.Allocate(static_cast<std::uint32_t>(longest))) return kEscalatorRecordingUnusable;
  engine.m_dSamplePeriod = 1.0 / rate;

  // The first and the last 0.1 s of each channel are dropped. The channels share one rate
  // and hence one count, so one walk over the samples serves them all.
  const auto trim = static_cast<int>(std::trunc(rate * 0.1));
  double* const arrays[3] = {engine.m_pAccX.get(), engine.m_pAccY.get(), engine.m_pAccZ.get()};
  std::uint32_t* const counts[3] = {&engine.m_nCountX, &engine.m_nCountY, &engine.m_nCountZ};
  const CTMLVR3ItemContinousData& data = file.m_Measurement;
  for (int c = 0; c < 3; ++c) *counts[c] = 0;
  // At 1000 samples per second the trim is 100, so 5000 samples leave indices 100 to 4899, which
  // is 4800 values. With 200 samples or fewer the loop does not run and the counts stay 0.
  const int end = longest - trim;
  for (int j = trim; j < end; ++j) {
    // At 1000 samples per second this looks once per 65.5 s of recording. A stop during a shorter
    // one is noticed by the check at the end.
    if ((static_cast<std::uint32_t>(j) % kEscalatorStopCheckSamples) == 0 && stop.stop_requested()) return -1;
    const auto index = static_cast<std::uint32_t>(j);
    // All three raw values are read even when a channel is absent, because the conversion of each
    // axis takes all of them.
    const auto x = static_cast<std::uint16_t>(data.GetValue(index, 0));
    const auto y = static_cast<std::uint16_t>(data.GetValue(index, 1));
    const auto z = static_cast<std::uint16_t>(data.GetValue(index, 2));
    for (int c = 0; c < 3; ++c) {
      // The count is also the next write position, so this bound keeps the writes inside the
      // allocated arrays.
      if (!present[c] || *counts[c] >= engine.m_nAllocated) continue;
      arrays[c][(*counts[c])++] = parameters.RawToAcceleration(static_cast<std::uint8_t>(c), x, y, z, 0, false);
    }
  }
  // A handrail recording without Z: its Z stays 0 over the length of X, as the engine takes
  // the whole recording's length from Z.
  if (!present[2]) engine.m_nCountZ = engine.m_nCountX;
  return stop.stop_requested() ? -1 : 0;
}

// Expects a record with result 0 or above: -1 would pass the error test and be judged by its
// movement count alone.
ESCALATORROWTEXTS EscalatorRecordingRow(const ESCALATOR_EVAL_TYPE& record, const CTMLFileVR3& file) {
  using namespace escalatortext;
  ESCALATORROWTEXTS row;
  const COleDateTime& recorded = file.m_DateTime.GetDateTime();
  // A recording without a valid date shows day zero of the OLE date scale, so the id text always
  // has a date part.
  const QDateTime when = recorded.IsValid() ? recorded.ToQDateTime() : COleDateTime(0.0).ToQDateTime();
  const QString id = file.m_ID.GetID();
  row.id = QStringLiteral("%1 ID: %2").arg(FormatCaptionDateTime(when), id.isEmpty() ? CaptionFileName(record.path) : id);
  row.test = UiTextOfId(record.kind == ESCREC_HANDRAIL ? kHandrail : kStepsPallet);
  if (record.kind == ESCREC_HANDRAIL && file.m_EscalatorHandrailSide.IsValid()) {
    const int side = file.m_EscalatorHandrailSide.Get();
    // A stored side other than 0 or 1 leaves the column empty, as a missing one does; the
    // direction below works alike.
    if (side == 0) row.side = UiTextOfId(kLeft);
    if (side == 1) row.side = UiTextOfId(kRight);
  }
  if (file.m_EscalatorDirection.IsValid()) {
    const int direction = file.m_EscalatorDirection.Get();
    if (direction == 0) row.direction = UiTextOfId(kUp);
    if (direction == 1) row.direction = UiTextOfId(kDown);
  }
  // Errors come first, since the movement count has a meaning only after a successful evaluation.
  // Result 0 with no movement is still shown as a problem.
  if (record.result >= 1) {
    row.problem = EscalatorErrorText(record.result);
  } else if (record.movementCount <= 0) {
    row.problem = NoMovementFound();
  } else {
    row.ok = true;
  }
  return row;
}

QString ReadEscalatorCampaignName(const QString& headerPath, bool* read) {
  CTMLFileEscalator header;
  const bool loaded = header.Load(headerPath, 0xFFFF);
  // Lets the caller tell a header without a name from one that could not be loaded; both return an
  // empty string.
  if (read != nullptr) *read = loaded;
  return loaded ? header.m_CampaignName.Get() : QString();
}

// The campaign's own code gets an explanation appended, while engine codes show their plain error
// text.
QString escalatortext::EscalatorErrorText(int code) {
  const QString text = ErrorCodeText(code);
  return code == kEscalatorRecordingUnusable ? QStringLiteral("%1 - %2").arg(text, RecordingNotUsable()) : text;
}
