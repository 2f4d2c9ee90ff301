// The loaders of CNadrEval and the rows they derive.
#include <algorithm>
#include <climits>
#include <cmath>

#include "evaluation/SignalStatistics.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrSignalHelpers.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr double kGravity = 9.80665;
constexpr double kPressureInterval = 0.0005;  // 2000 samples per second
// The load device's parameter flag: a load file may carry fewer rope channels than the lift
// has ropes, and is then corrected to the rope count.
constexpr std::uint32_t kTAVFlagRopeCorrection = 0x20;
// Single-channel recordings of devices from this version on sum all twelve channels.
constexpr float kTAVSumAllChannelsVersion = 3.34f;

// A low-pass to apply: coefficients and their number.
struct FIRTAPS {
  const double* coefficients;
  int taps;
};

bool IsUsableInterval(double interval) noexcept { return std::isfinite(interval) && interval > 0.0; }

// The calibration block's measuring range in g of the second Z axis, channel 3 (byte 82).
int VerticalRangeG(const VR3CONFIGBLOCK& block) noexcept { return block.byReserved79[3]; }

}  // namespace

bool CNadrEval::LoadAccelFile(const QString& path, int row, int channel, bool* overflow) {
  if (row == 0) {
    m_loadedAccel.clear();
    m_loadedAccelKept = false;
  }
  if (channel < 0 || channel > 3) return false;
  CTMLFileVR3 file;
  if (!file.Load(path, kTMLAllRecords)) return false;
  const int n = file.m_Measurement.GetSampleCount(channel);
  if (n <= 0) return false;

  const bool calibrated = file.m_Parameters.IsValid();
  double rate = 1.0;
  if (calibrated) {
    rate = file.m_Parameters.m_Block.wRate[static_cast<std::size_t>(channel)];
    if (rate == 0.0) rate = channel == 3 ? 6000.0 : 1000.0;
  }
  const double interval = 1.0 / rate;
  if (!IsUsableInterval(interval) || !AllocChannel(row, n, interval)) return false;

  double* samples = Row(row);
  const auto& data = file.m_Measurement;
  const auto axis = static_cast<std::uint8_t>(channel);
  double lowest = 0.0;
  double highest = 0.0;
  // The vertical channel is converted from its own raw value, channels 0..2 through the axis
  // matrix from the three of them; the values the conversion does not use are not read.
  const auto raw = [&](std::uint32_t index, int c) -> std::uint16_t {
    return (channel == 3) == (c == 3) ? static_cast<std::uint16_t>(data.GetValue(index, c)) : std::uint16_t{0};
  };
  for (int i = 0; i < n; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    const double value =
        file.m_Parameters.RawToAcceleration(axis, raw(index, 0), raw(index, 1), raw(index, 2), raw(index, 3), false);
    samples[i] = value;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  // Row 0 has 1 g removed, so a sensor of range r g reads -(r + 1) g .. (r - 1) g. A file
  // without a calibration block states no range.
  if (channel == 3 && calibrated && overflow != nullptr) {
    const double range = VerticalRangeG(file.m_Parameters.m_Block);
    if (lowest < -(range + 1.0) * kGravity || highest > (range - 1.0) * kGravity) *overflow = true;
  }
  DeriveAccelRows(row);
  return true;
}

bool CNadrEval::DeriveAccelRows(int row) {
  const bool side = row == 14;
  const int filtered = side ? 17 : 6;
  const int lineValue = side ? 16 : 7;
  const int slope = side ? 15 : 8;
  const int time = side ? 18 : 9;
  const FIRTAPS filter = side ? FIRTAPS{fir1000, fir1000Taps} : FIRTAPS{fir6000, fir6000Taps};

  const int n = channels.rowCount[static_cast<std::size_t>(row)];
  const double dt = channels.rowInterval[static_cast<std::size_t>(row)];
  if (n <= 0 || Row(row) == nullptr) return false;
  for (int target : {filtered, lineValue, slope, time})
    if (!AllocChannel(target, n, dt)) return false;

  double* t = Row(time);
  for (int i = 0; i < n; ++i) t[i] = i * dt;

  // Offset of the sensor at rest: the mean of a 0.5 s window centred at 0.5 s, the whole
  // recording when it is shorter than 0.5 s, none when the window would end beyond it.
  double length = 0.5;
  double centre = 0.5;
  if (0.5 / dt > n) {
    length = n * dt;
    centre = length / 2.0;
  } else if ((length / 2.0 + centre) / dt > n) {
    length = 0.0;
  }
  double* source = Row(row);
  double meanX = 0.0, meanY = 0.0, meanZ = 0.0, stdX = 0.0, stdY = 0.0, stdZ = 0.0;
  if (EstimateOffsets(source, meanX, meanY, meanZ, stdX, stdY, stdZ, centre, length, dt, source, source, n) != 0)
    return false;
  RemoveOffset(9999.9, source, n, meanZ, stdZ);

  ApplyFir(source, Row(filtered), n, filter.coefficients, filter.taps);
  return SlidingLineFit(Row(filtered), t, n, Row(slope), Row(lineValue), 0.02, dt);
}

bool CNadrEval::LoadLoadFile(const QString& path, int row) {
  loadNumbers = 0;
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kTMLAllRecords) || !file.m_Measurement.IsValid()) return false;
  const auto& data = file.m_Measurement;
  const int n = static_cast<int>(std::min<unsigned>(data.GetSampleCount(), INT_MAX));
  const double rate = data.m_dRate;
  if (n <= 0 || !std::isfinite(rate) || !(rate > 0.0) || !AllocChannel(row, n, 1.0 / rate)) return false;

  // The summed channels: those the sensor table marks as used; all twelve in a
  // single-channel recording of a recent device.
  std::array<bool, CTMLTAVItemContinousData::kChannels> summed{};
  int used = 0;
  if (file.m_SensorData.IsValid()) {
    for (int c = 0; c < CTMLTAVItemContinousData::kChannels; ++c) {
      summed[static_cast<std::size_t>(c)] = file.m_SensorData.GetSensor(c).byActive != 0;
      used += summed[static_cast<std::size_t>(c)] ? 1 : 0;
    }
  }
  if (data.m_bSingleChannel && file.m_Version.IsValid() && file.m_Version.GetVersion() >= kTAVSumAllChannelsVersion)
    summed.fill(true);
  const auto channelSum = [&](int j) {
    double sum = 0.0;
    for (unsigned c = 0; c < summed.size(); ++c)
      if (summed[c]) sum += data.GetValue(static_cast<unsigned>(j), c);
    return sum;
  };

  // Fewer sensors than ropes: scaled to the rope count, and, with more than half a second
  // recorded, so that the first half second reads the empty car. Without the rope count the
  // rows keep the sensors' sum (their shape), not a load of 0 kg; the figures from them read "-".
  double correction = 1.0;
  const NADRNUMBER ropes = numbers.ropeCount;
  if ((!ropes || *ropes != used) && used > 0 && file.m_Parameters.HasFlag(kTAVFlagRopeCorrection)) {
    if (ropes) correction = *ropes / used;
    loadNumbers = NADRNUMBER_ROPE_COUNT;
    const double halfSecond = rate * 0.5;
    // Without a suspension ratio the empty car cannot be matched (it would divide by 0).
    if (n > halfSecond && suspensionRatio != 0.0 && std::isfinite(suspensionRatio)) {
      double sum = 0.0;
      for (int j = 0; j < n && j < halfSecond; ++j) sum += channelSum(j);
      const double mean = sum / halfSecond;
      if (mean != 0.0) {
        loadNumbers = NADRWEIGHT_CAR;
        // Without the car's weight the rows keep the rope-count scale (their shape), not a
        // load of 0 kg; the figures from them read "-".
        if (numbers.weightCar) correction = *numbers.weightCar / mean / suspensionRatio;
      }
    }
  }

  double* samples = Row(row);
  for (int j = 0; j < n; ++j) samples[j] = channelSum(j) * suspensionRatio * correction;
  DeriveLoadRows();
  return true;
}

bool CNadrEval::DeriveLoadRows() {
  const int n = channels.rowCount[1];
  const double dt = channels.rowInterval[1];
  if (n <= 0 || Row(1) == nullptr) return false;
  for (int target : {2, 3, 4, 5})
    if (!AllocChannel(target, n, dt)) return false;
  double* t = Row(5);
  for (int i = 0; i < n; ++i) t[i] = i * dt;
  ApplyFir(Row(1), Row(2), n, fir1000, fir1000Taps);
  return SlidingLineFit(Row(2), t, n, Row(4), Row(3), 0.03, dt);
}

bool CNadrEval::LoadPressureFile(const QString& path, int row) {
  CTMLFileBQ1 file;
  if (!file.Load(path, kTMLAllRecords) || !file.m_Measurement.IsValid()) return false;
  const int n = static_cast<int>(std::min<std::uint32_t>(file.m_Measurement.GetSampleCount(), INT_MAX));
  if (n <= 0 || !AllocChannel(row, n, kPressureInterval)) return false;
  double* samples = Row(row);
  for (int i = 0; i < n; ++i) samples[i] = file.m_Measurement.GetValue(static_cast<std::uint32_t>(i));
  DerivePressureRows();

  if (!file.m_Ombr4.IsValid()) {
    AllocChannel(23, 0, 1.0);
    return true;
  }
  const int words = file.m_Ombr4.GetCount();
  if (!AllocChannel(23, words, kPressureInterval)) return false;
  double* inputs = Row(23);
  for (int i = 0; i < n && i < words; ++i) inputs[i] = file.m_Ombr4.GetAt(i);
  return true;
}

bool CNadrEval::DerivePressureRows() {
  const int n = channels.rowCount[19];
  const double dt = channels.rowInterval[19];
  if (n <= 0 || Row(19) == nullptr || !IsUsableInterval(dt)) return false;
  for (int target : {20, 21, 22})
    if (!AllocChannel(target, n, dt)) return false;
  double* t = Row(22);
  for (int i = 0; i < n; ++i) t[i] = i * dt;
  ApplyFir(Row(19), Row(20), n, fir1000, fir1000Taps);
  // A centred mean over 0.1 s, always an odd number of samples.
  const double window = std::min(std::trunc(0.1 / dt), static_cast<double>(n));
  int samples = static_cast<int>(window);
  if (samples % 2 == 0) ++samples;
  MovingMean(Row(19), Row(21), n, samples);
  return true;
}
