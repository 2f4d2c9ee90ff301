/*
 * Fills a row's evaluation engine from a converted file. LoadBatchRow finds out which kind of file
 * it is, lets the matching loader write the gravity-aligned accelerations, and then adds the
 * sound. That order is needed: LoadBatchSound takes its length and its limit from the Z count and
 * the allocation the acceleration loader left in the engine. ReadBatchFileIdentity stands apart
 * and touches no engine.
 */
#include "evaluation/BatchRowLoad.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"
#include "core/PrintfNumber.h"

namespace {

// Channels 0..2 without a stored rate run at 1000 Hz.
constexpr double kBatchDefaultRate = 1000.0;
// The gravity window is the first 0.3 s; its second half is averaged.
constexpr double kBatchGravityWindow = 0.3;
// Each axis loses this much at both ends (switching the recorder on and off).
constexpr double kBatchTrim = 0.1;

double BatchChannelRate(const VR3CONFIGBLOCK& block, int channel) {
  const std::uint16_t rate = block.wRate[static_cast<std::size_t>(channel)];
  return rate != 0 ? rate : kBatchDefaultRate;
}

// The raw accelerations (no axis matrix, no gravity removed) of channels 0..2 at sample j.
std::array<double, 3> BatchRawAccelerations(const CTMLFileVR3& file, std::uint32_t j) {
  const CTMLVR3ItemContinousData& data = file.m_Measurement;
  const auto r0 = static_cast<std::uint16_t>(data.GetValue(j, 0));
  const auto r1 = static_cast<std::uint16_t>(data.GetValue(j, 1));
  const auto r2 = static_cast<std::uint16_t>(data.GetValue(j, 2));
  std::array<double, 3> a{};
  // The conversion takes the raw values of all three channels for each axis, so they are read
  // together even when the caller needs one axis.
  for (std::uint8_t k = 0; k < 3; ++k) a[k] = file.m_Parameters.RawToAcceleration(k, r0, r1, r2, 0, true);
  return a;
}

void AppendSample(ZeroedSamples<double>& series, std::uint32_t& count, std::uint32_t capacity, double value) {
  // A full series drops further values silently; count is both the length and the next write
  // position.
  if (count < capacity) series[count++] = value;
}

QString BatchDateText(const COleDateTime& date) {
  const QDateTime when = date.ToQDateTime();
  return when.isValid() ? UiDateTimeText(when) : QString();
}

}  // namespace

BATCHGRAVITY BatchGravityRotation(const std::array<double, 3>& m, const MATRIX3& M) {
  BATCHGRAVITY result;
  double v[3] = {};
  for (int i = 0; i < 3; ++i) v[i] = M[i][0] * m[0] + M[i][1] * m[1] + M[i][2] * m[2];
  // The direction in single precision, as the recorder's own software takes it.
  const float fv[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  const float length = std::sqrt(fv[0] * fv[0] + fv[1] * fv[1] + fv[2] * fv[2]);
  if (!std::isfinite(length) || !(length > 0.0f)) {
    result.C = M;
    return result;
  }
  // RotationOntoZ needs a unit vector, hence the division by the length, which the test above has
  // shown to be finite and above 0.
  const MATRIX3 R = RotationOntoZ(fv[0] / length, fv[1] / length, fv[2] / length);
  // Both turns are merged into one matrix, so each sample needs a single multiplication.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) result.C[i][k] = R[i][0] * M[0][k] + R[i][1] * M[1][k] + R[i][2] * M[2][k];
  // With m = (0, 0, 9.8) and M the identity, C is the identity and dGravity 9.8, so a sample at
  // rest later reads 9.8 − 9.8 = 0 on Z.
  result.dGravity = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  return result;
}

bool LoadBatchVR3Data(CRideEvaluator& e, const CTMLFileVR3& file) {
  const CTMLVR3ItemParameters& parameters = file.m_Parameters;
  // Bit k of the low byte says that channel k was recorded. Bit 2, the Z channel, is required
  // because it sets the allocation and the sample period.
  const auto mask = static_cast<std::uint8_t>(parameters.m_Block.wReserved64 & 0xFF);
  if (!parameters.IsValid() || (mask & 0x4) == 0) return false;
  const CTMLVR3ItemContinousData& data = file.m_Measurement;
  const int n = data.GetSampleCount(2);
  if (n <= 0 || !e.Allocate(static_cast<std::uint32_t>(n))) return false;
  const VR3CONFIGBLOCK& block = parameters.m_Block;
  const double rateZ = BatchChannelRate(block, 2);
  e.m_dSamplePeriod = 1.0 / rateZ;

  // Gravity from the second half of the window; averaged over the samples summed.
  const int window = static_cast<int>(std::min<double>(std::floor(kBatchGravityWindow * rateZ), n));
  BATCHGRAVITY gravity;
  // The identity stays in use when the window holds no sample, which happens at rates below 4 Hz.
  gravity.C = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  if (window >= 1) {
    std::array<double, 3> sum{};
    for (int j = window / 2; j < window; ++j) {
      const std::array<double, 3> a = BatchRawAccelerations(file, static_cast<std::uint32_t>(j));
      for (int k = 0; k < 3; ++k) sum[k] += a[k];
    }
    // Never 0: a window of one sample has window / 2 = 0 and sums that sample.
    const int summed = window - window / 2;
    const std::array<double, 3> mean = {sum[0] / summed, sum[1] / summed, sum[2] / summed};
    MATRIX3 M{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) M[r][c] = block.fAxis[static_cast<std::size_t>(3 * r + c)];
    gravity = BatchGravityRotation(mean, M);
  }

  ZeroedSamples<double>* series[3] = {&e.m_pAccX, &e.m_pAccY, &e.m_pAccZ};
  std::uint32_t* counts[3] = {&e.m_nCountX, &e.m_nCountY, &e.m_nCountZ};
  for (int k = 0; k < 3; ++k) {
    if ((mask >> k & 1) == 0) continue;
    const double rate = BatchChannelRate(block, k);
    // Kept as a double because it is negative for a very short recording; the loop then does not
    // run. 1000 samples at 1000 Hz keep 100 .. 899.
    const double end = data.GetSampleCount(k) - kBatchTrim * rate;
    const MATRIX3::value_type& row = gravity.C[static_cast<std::size_t>(k)];
    for (auto j = static_cast<std::uint32_t>(std::trunc(kBatchTrim * rate)); j < end; ++j) {
      const std::array<double, 3> a = BatchRawAccelerations(file, j);
      double value = row[0] * a[0] + row[1] * a[1] + row[2] * a[2];
      // After the turn gravity lies on Z alone, so only this axis loses it.
      if (k == 2) value -= gravity.dGravity;
      AppendSample(*series[k], *counts[k], e.m_nAllocated, value);
    }
  }
  return true;
}

bool LoadBatchRideAnalysisData(CRideEvaluator& e, const CTMLFileFenwyn& file) {
  // Without a sample rate the samples have no time base.
  const int rate = file.m_SampleRate.IsValid() ? file.m_SampleRate.Get() : 0;
  if (rate <= 0) return false;
  const int n = file.m_RawData.GetSampleCount();
  if (n <= 0 || !e.Allocate(static_cast<std::uint32_t>(n))) return false;
  e.m_dSamplePeriod = 1.0 / rate;
  // Alignment works in place on whole arrays, so the samples are gathered here and reach the
  // engine only once it has succeeded.
  std::vector<double> axes[3];
  try {
    for (std::vector<double>& axis : axes) axis.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) axes[k][static_cast<std::size_t>(i)] = file.m_RawData.GetValue(static_cast<std::uint32_t>(i), k);
  // A recording too short to measure gravity over would be evaluated with gravity in it.
  if (!AlignAxesToGravity(n, rate, axes[0].data(), axes[1].data(), axes[2].data())) return false;
  ZeroedSamples<double>* series[3] = {&e.m_pAccX, &e.m_pAccY, &e.m_pAccZ};
  std::uint32_t* counts[3] = {&e.m_nCountX, &e.m_nCountY, &e.m_nCountZ};
  for (int k = 0; k < 3; ++k)
    for (double value : axes[k]) AppendSample(*series[k], *counts[k], e.m_nAllocated, value);
  return true;
}

bool LoadBatchSound(CRideEvaluator& e, const QString& path) {
  CSyncFileSet sync(path);
  sync.AddSyncFile(CSyncFileSet::Acceleration, path + QStringLiteral(".SNC"));
  sync.AddSyncFile(CSyncFileSet::Sound, path + QStringLiteral(".SND.SNC"));
  // A mapping belongs to an ordered pair of devices and must be calculated before GetMapping; only
  // the one from sound to acceleration is used below.
  for (int i = 0; i < CSyncFileSet::kDeviceCount; ++i)
    for (int j = 0; j < CSyncFileSet::kDeviceCount; ++j)
      if (i != j) sync.CalcTimeMapping(i, j);
  // Acceleration time = factor x sound time + offset.
  const SYNCTIMEMAPPING& mapping = sync.GetMapping(CSyncFileSet::Acceleration, CSyncFileSet::Sound);
  if (!mapping.bValid) return false;
  CTMLFileSound sound;
  if (!sound.Load(path + QStringLiteral(".SND"), 0xFFFF)) return false;
  const CTMLSoundItemContinousData& levels = sound.m_Measurement;
  const std::uint32_t count = levels.GetSampleCount();

  std::uint16_t counterRate = 0;
  // H is the time between two acceleration samples. Without a counter rate it is 1, and mapped
  // times are then compared with the sample index itself.
  const double H = sync.GetSyncFile(CSyncFileSet::Acceleration).m_CounterRate.GetRate(counterRate)
                       ? 1.0 / counterRate
                       : 1.0;
  const std::uint32_t capacity = e.m_nAllocated;
  const double accelerationCount = e.m_nCountZ;
  e.m_nCountSound = 0;
  double held = 0.0;
  double I = 0.0;  // the acceleration sample the next level value belongs to
  if (mapping.dOffset >= 0.0) {
    // The sound started later: silence until then.
    I = std::floor(mapping.dOffset / H);
    // An offset of 0.5 s at H = 0.001 gives 500 zeros. The capacity limit also ends the loop when
    // the offset is longer than the recording.
    for (double k = 0; k < I && e.m_nCountSound < capacity; ++k) AppendSample(e.m_pSound, e.m_nCountSound, capacity, 0.0);
  } else {
    double t = 0.0, level = 0.0;
    if (levels.GetSample(0, t, level)) held = level;
  }
  for (std::uint32_t s = 0; s < count; ++s) {
    double t = 0.0, level = 0.0;
    // An unreadable level is skipped, so the one before it is held across the gap.
    if (!levels.GetSample(s, t, level)) continue;
    const double mapped = mapping.dFactor * t + mapping.dOffset;
    // The previous level is written for the samples before this one's time. With H = 0.001, factor
    // 1 and offset 0, levels 50 at 0 s and 60 at 0.003 s give samples 0 .. 2 the value 50, and 60
    // starts at sample 3.
    while (mapped > I * H && I < accelerationCount) {
      AppendSample(e.m_pSound, e.m_nCountSound, capacity, held);
      I += 1.0;
    }
    held = level;
  }
  // When the sound ends first, its last level fills the rest up to the Z count; if no level was
  // read, that is 0. The capacity test is needed because AppendSample stops raising the count once
  // the series is full.
  while (e.m_nCountSound < e.m_nCountZ && e.m_nCountSound < capacity)
    AppendSample(e.m_pSound, e.m_nCountSound, capacity, held);
  return true;
}

BATCHROWLOAD LoadBatchRow(CRideEvaluator& e, const QString& path) {
  BATCHROWLOAD result;
  QString id;
  COleDateTime date;
  {
    CTMLFileVR3 vr3;
    if (vr3.Load(path, 0xFFFF)) {
      result.bFileLoaded = true;
      id = vr3.m_ID.GetID();
      date = vr3.m_DateTime.GetDateTime();
      result.bDataLoaded = LoadBatchVR3Data(e, vr3);
    }
  }
  // Skipped once the first loader has accepted the file, even if its data could not be used.
  if (!result.bFileLoaded) {
    CTMLFileFenwyn fenwyn;
    if (!fenwyn.Load(path, kTMLAllRecords)) return result;
    result.bFileLoaded = true;
    date = fenwyn.m_Date.GetDateTime();
    result.bDataLoaded = LoadBatchRideAnalysisData(e, fenwyn);
  }
  // Always the case for a ride-analysis file, whose stored ID is not read here: "LIFT.TML" is
  // shown as "LIFT".
  if (id.isEmpty()) id = QFileInfo(path).fileName().remove(QStringLiteral(".TML"));
  result.strIdText = QStringLiteral("%1 ID: %2").arg(BatchDateText(date), id);
  // The result is ignored on purpose of the contract that sound is optional: a row without it
  // still counts as loaded.
  if (result.bDataLoaded) LoadBatchSound(e, path);
  return result;
}

BATCHFILEIDENTITY ReadBatchFileIdentity(const QString& path, bool bRideAnalysis) {
  BATCHFILEIDENTITY result;
  if (bRideAnalysis) {
    CTMLFileFenwyn fenwyn;
    if (!fenwyn.Load(path, kTMLAllRecords)) return result;
    result.strId = fenwyn.m_ID.Get();
    result.strDate = BatchDateText(fenwyn.m_Date.GetDateTime());
  } else {
    CTMLFileVR3 vr3;
    if (!vr3.Load(path, kTMLAllRecords)) return result;
    result.strId = vr3.m_ID.GetID();
    result.strDate = BatchDateText(vr3.m_DateTime.GetDateTime());
  }
  // Set last, so a failed load returns with empty texts and bLoaded false.
  result.bLoaded = true;
  return result;
}
