/*
 * Writes ride recordings as CSV text, with a header line and then lines that each start with their
 * time. Three of the formats share one row loop, which gets the rate, the sample count and a
 * callback that delivers the three axes. The acceleration-device export first works out its
 * channels, rates, rotation and offsets from the recording, and its own loop then applies them row
 * by row. The result of ending a line is carried along, so writing stops at the first line that
 * fails.
 */
#include "rideview/RideCsvWriters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "charts/CsvTextWriter.h"
#include "evaluation/AlignAxesToGravity.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/RideEvalTypes.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLFileVR3.h"

namespace {

// Fast Z samples per row.
constexpr int kRideCsvFastPerRow = 6;

// UI texts "Speed" and "Distance" (the ride view's travelled distance).
constexpr int kRideCsvSpeedText = 235;
constexpr int kRideCsvDistanceText = 296;

// Indexed by channel number; header and cells both run through the channels in this order, which
// keeps the columns matched.
constexpr std::array<const char16_t*, 4> kRideCsvAxisNames = {u"X [m/s²]", u"Y [m/s²]", u"Z [m/s²]", u"Zext [m/s²]"};

// The channels, rates and orientation of an acceleration-device recording.
struct RIDECSVVR3CHANNELS {
  std::array<bool, 4> present{};
  std::array<int, 4> count{};
  // The 1.0 stays when the parameters are invalid, so that divisions by a rate remain defined.
  std::array<double, 4> rate{1.0, 1.0, 1.0, 1.0};
  MATRIX3 turn{};         // calibrated (X, Y, Z) -> exported axes
  double gravity = 0.0;   // subtracted from the exported Z
  double fastOffset = 0.0;
};

std::uint16_t RideCsvRaw(const CTMLFileVR3& file, int channel, std::uint32_t index) {
  return static_cast<std::uint16_t>(file.m_Measurement.GetValue(index, channel));
}

// The conversion of each axis is given the raw values of all three, so they are read together at
// one index.
std::array<double, 3> RideCsvCalibrated(const CTMLFileVR3& file, std::uint32_t index) {
  const std::uint16_t x = RideCsvRaw(file, 0, index), y = RideCsvRaw(file, 1, index), z = RideCsvRaw(file, 2, index);
  const CTMLVR3ItemParameters& p = file.m_Parameters;
  return {p.RawToAcceleration(0, x, y, z, 0, true), p.RawToAcceleration(1, x, y, z, 0, true),
          p.RawToAcceleration(2, x, y, z, 0, true)};
}

double RideCsvFastZ(const CTMLFileVR3& file, std::uint32_t index) {
  return file.m_Parameters.RawToAcceleration(3, 0, 0, 0, RideCsvRaw(file, 3, index), false);
}

RIDECSVVR3CHANNELS RideCsvChannels(const CTMLFileVR3& file) {
  RIDECSVVR3CHANNELS ch;
  const CTMLVR3ItemParameters& params = file.m_Parameters;
  const bool valid = params.IsValid();
  // Bit k of the low byte says whether channel k is present: 0x0D means X, Z and fast Z without Y.
  // Invalid parameters give 0, hence no channel at all.
  const auto mask = static_cast<std::uint8_t>(valid ? params.m_Block.wReserved64 & 0xFF : 0);
  for (int k = 0; k < 4; ++k) {
    ch.present[k] = (mask >> k) & 1;
    ch.count[k] = file.m_Measurement.GetSampleCount(k);
    const std::uint16_t stored = params.m_Block.wRate[static_cast<size_t>(k)];
    // A stored rate of 0 falls back to 6000 for the fast channel and 1000 for the others.
    if (valid) ch.rate[k] = stored != 0 ? stored : (k == 3 ? 6000.0 : 1000.0);
  }
  MATRIX3 axes{};
  // The stored matrix is flat and row by row: axes[1][2] comes from fAxis[5].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) axes[r][c] = params.m_Block.fAxis[static_cast<size_t>(3 * r + c)];
  ch.turn = axes;

  // Gravity over the second half of the first 0.3 s, turned onto +Z. Without a measured
  // gravity (no Z samples, a silent recording) the axes keep the recorder's orientation.
  const int window = ch.present[2] ? std::min(ch.count[2], static_cast<int>(0.3 * ch.rate[2])) : 0;
  if (window >= 1) {
    std::array<double, 3> m{};
    // At 1000 samples per second the window is 300, so samples 150 to 299 are averaged.
    for (int j = window / 2; j < window; ++j) {
      const std::array<double, 3> c = RideCsvCalibrated(file, static_cast<std::uint32_t>(j));
      for (int k = 0; k < 3; ++k) m[k] += c[k];
    }
    // At least 1 even for a window of one sample (1 - 0), so the division below is defined.
    const int samples = window - window / 2;
    for (double& v : m) v /= samples;
    std::array<double, 3> g{};
    for (int r = 0; r < 3; ++r) g[r] = axes[r][0] * m[0] + axes[r][1] * m[1] + axes[r][2] * m[2];
    const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    // Without a usable length the mean has no direction to normalise; NaN, infinity and near zero
    // keep the stored axes and a gravity of 0.
    if (std::isfinite(length) && length > 1e-6) {
      const MATRIX3 turn = RotationOntoZ(g[0] / length, g[1] / length, g[2] / length);
      // The product turn × axes, so one matrix applies the stored orientation first and the
      // levelling rotation second.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) ch.turn[r][c] = turn[r][0] * axes[0][c] + turn[r][1] * axes[1][c] + turn[r][2] * axes[2][c];
      // Measured on the calibrated mean before the stored axes are applied, unlike `length`.
      ch.gravity = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    }
  }

  if (ch.present[3] && ch.count[3] > 0) {
    const int window3 = std::min(ch.count[3], static_cast<int>(0.3 * ch.rate[3]));
    // At 6000 samples per second this averages samples 900 to 1799; an empty window leaves the
    // offset at 0.
    if (window3 - window3 / 2 >= 1) {
      double sum = 0.0;
      for (int k = window3 / 2; k < window3; ++k) sum += RideCsvFastZ(file, static_cast<std::uint32_t>(k));
      ch.fastOffset = sum / (window3 - window3 / 2);
    }
  }
  return ch;
}

// A count of 0 still writes the header line, and the answer is then whether that line succeeded.
bool WriteRideCsvAxes(CCsvTextWriter& out, double rate, int count,
                      const std::function<std::array<double, 3>(std::uint32_t)>& axes) {
  out.Text(CsvTimeHeader());
  for (int k = 0; k < 3; ++k) out.Text(QStringView(kRideCsvAxisNames[k]));
  bool ok = out.End();
  for (int t = 0; ok && t < count; ++t) {
    out.Number(t / rate);
    for (double value : axes(static_cast<std::uint32_t>(t))) out.Number(value);
    ok = out.End();
  }
  return ok;
}

}  // namespace

bool WriteRideCsvVR3(CCsvTextWriter& out, const CTMLFileVR3& file, const CRideEvaluator* evaluator) {
  const RIDECSVVR3CHANNELS ch = RideCsvChannels(file);
  const int longest = std::max({ch.count[0], ch.count[1], ch.count[2]});
  // The first and last 0.1 s are left out: 10000 samples at 1000 per second export rows 100 to
  // 9899.
  const auto end = static_cast<long long>(longest - 0.1 * ch.rate[2]);
  const auto first = static_cast<long long>(0.1 * ch.rate[1]);
  // Speed and distance appear only if the evaluator holds exactly one value per exported row, in
  // the example above 9900 - 100 = 9800. Any other count drops both columns, since its values
  // could not be matched to the rows.
  const bool motion = evaluator != nullptr && static_cast<double>(evaluator->GetCount(RIDEQ_ACC_Z)) == end - 0.1 * ch.rate[2];

  out.Text(CsvTimeHeader());
  if (motion) {
    out.Text(CsvHeaderWithUnit(kRideCsvSpeedText, u"m/s"));
    out.Text(CsvHeaderWithUnit(kRideCsvDistanceText, u"m"));
  }
  for (int k = 0; k < 4; ++k)
    if (ch.present[k]) out.Text(QStringView(kRideCsvAxisNames[k]));
  bool ok = out.End();

  const bool fast = ch.present[3];
  const long long fastCount = std::max(ch.count[3], 0);
  for (long long i = first; ok && i < end; ++i) {
    out.Number(i / ch.rate[1]);
    if (motion) {
      // The evaluator's values start at the first exported row: at 1000 per second, row 100 reads
      // its value 0.
      const auto k = static_cast<std::uint32_t>(static_cast<long long>(i - 0.1 * ch.rate[1]));
      out.Number(evaluator->GetValue(RIDEQ_SPEED, k));
      out.Number(evaluator->GetValue(RIDEQ_DISTANCE, k));
    }
    if (ch.present[0] || ch.present[1] || ch.present[2]) {
      const std::array<double, 3> c = RideCsvCalibrated(file, static_cast<std::uint32_t>(i));
      for (int n = 0; n < 3; ++n) {
        if (!ch.present[n]) continue;
        double value = ch.turn[n][0] * c[0] + ch.turn[n][1] * c[1] + ch.turn[n][2] * c[2];
        // Gravity lies on Z only after the rotation, so it is subtracted here and from no other
        // axis.
        if (n == 2) value -= ch.gravity;
        out.Number(value);
      }
    }
    if (fast) {
      // The fast channel ends where its samples end: no lines of invented values after it.
      const long long base = kRideCsvFastPerRow * i;
      if (base < fastCount)
        out.Number(RideCsvFastZ(file, static_cast<std::uint32_t>(base)) - ch.fastOffset);
      else
        out.Empty();
      // The other five fast samples get lines of their own. Each pass first ends the line before
      // it, so the last one stays open for the End after the loop.
      for (int k = 1; ok && k < kRideCsvFastPerRow && base + k < fastCount; ++k) {
        ok = out.End();
        out.Number((base + k) / ch.rate[3]);
        if (motion) {
          out.Empty();
          out.Empty();
        }
        // Empty cells under the slow channels keep the fast value in its own column.
        for (int n = 0; n < 3; ++n)
          if (ch.present[n]) out.Empty();
        out.Number(RideCsvFastZ(file, static_cast<std::uint32_t>(base + k)) - ch.fastOffset);
      }
    }
    // End stands first so that the open line is ended even after a failure, while `ok` still keeps
    // that failure.
    ok = out.End() && ok;
  }
  return ok;
}

// A rate that is missing, zero or negative is answered as 0.0.
double RideCsvRate(const CTMLFileOstrel& file) {
  return file.m_SampleRate.IsValid() && file.m_SampleRate.Get() > 0 ? file.m_SampleRate.Get() : 0.0;
}

// Taken as stored, without the validity check of the other two overloads.
double RideCsvRate(const CTMLFile& file) { return file.m_Parameters.m_bySampleRate; }

double RideCsvRate(const CTMLFileFenwyn& file) {
  return file.m_SampleRate.IsValid() && file.m_SampleRate.Get() > 0 ? file.m_SampleRate.Get() : 0.0;
}

bool WriteRideCsvOstrel(CCsvTextWriter& out, const CTMLFileOstrel& file) {
  const auto& data = file.m_RawData;
  return WriteRideCsvAxes(out, RideCsvRate(file), data.GetSampleCount(), [&](std::uint32_t t) {
    return std::array<double, 3>{data.GetValue(t, 0), data.GetValue(t, 1), data.GetValue(t, 2)};
  });
}

bool WriteRideCsvFenwyn(CCsvTextWriter& out, const CTMLFileFenwyn& file) {
  const auto& data = file.m_RawData;
  return WriteRideCsvAxes(out, RideCsvRate(file), data.GetSampleCount(), [&](std::uint32_t t) {
    return std::array<double, 3>{data.GetValue(t, 0), data.GetValue(t, 1), data.GetValue(t, 2)};
  });
}

bool WriteRideCsvTml(CCsvTextWriter& out, const CTMLFile& file) {
  // The length is halved to get the number of samples, and Z alone sets the number of rows for all
  // three axes.
  const auto count = static_cast<int>(file.m_ZAcceleration.GetLength() / 2);
  return WriteRideCsvAxes(out, RideCsvRate(file), count, [&](std::uint32_t i) {
    return std::array<double, 3>{file.m_XAcceleration.GetValue(i), file.m_YAcceleration.GetValue(i),
                                 file.m_ZAcceleration.GetValue(i)};
  });
}
