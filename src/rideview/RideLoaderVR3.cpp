// The loader of the acceleration device's recordings: the three axes turned so that gravity
// lies on Z (or, for escalator positions, as the recorder's axis matrix orients them), the
// optional high-rate second Z channel, and the load and sound recordings synchronised with it.
#include <array>
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "evaluation/CRideEvaluator.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideQuantityWriter.h"
#include "rideview/RideSyncMerge.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

constexpr double kVR3LoaderGravity = 9.80665;
constexpr int kVR3TextZAxis = 276;
constexpr int kVR3TextSecondZAxis = 277;

using VR3MATRIX = std::array<std::array<float, 3>, 3>;

VR3MATRIX VR3Identity() { return {{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}}; }

VR3MATRIX VR3AxisMatrix(const VR3CONFIGBLOCK& block) {
  VR3MATRIX m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = block.fAxis[static_cast<size_t>(3 * r + c)];
  return m;
}

// The rotation that turns the unit vector u onto the Z axis (rows (F, -u0 u1 / F, -u0 u2 / F),
// (0, u2 / F, -u1 / F), u with F = sqrt|1 - u0²|); for u along X, where F is 0, the turn
// about Y.
VR3MATRIX VR3RotationOntoZ(const std::array<float, 3>& u) {
  const float f = std::sqrt(std::fabs(1.0f - u[0] * u[0]));
  if (!(f > 1e-6f)) return {{{0.f, 0.f, -u[0]}, {0.f, 1.f, 0.f}, {u[0], u[1], u[2]}}};
  return {{{f, -u[0] * u[1] / f, -u[0] * u[2] / f}, {0.f, u[2] / f, -u[1] / f}, {u[0], u[1], u[2]}}};
}

VR3MATRIX VR3Product(const VR3MATRIX& a, const VR3MATRIX& b) {
  VR3MATRIX p{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  return p;
}

struct VR3CHANNELS {
  std::array<bool, 4> present{};
  std::array<int, 4> count{};
  std::array<double, 4> rate{};
};

// The calibrated accelerations of one recording, read once per channel and sample, a piece
// of a channel at a time.
class CVR3Reader {
public:
  CVR3Reader(const CTMLFileVR3& file, const VR3CHANNELS& ch) : m_file(file) {
    // Channels 0..2 are read up to the longest of them: a shorter channel reads 0 beyond its end.
    const int longest = std::max({ch.count[0], ch.count[1], ch.count[2], 0});
    for (int k = 0; k < 4; ++k) {
      const int count = k < 3 ? longest : std::max(ch.count[3], 0);
      CALIBRATED& values = m_calibrated[static_cast<size_t>(k)];
      values.size = static_cast<size_t>(ch.present[k] || k < 3 ? count : 0);
      // Every value is written below: the memory is not zeroed first.
      values.data = std::make_unique_for_overwrite<double[]>(std::max<size_t>(values.size, 1));
      const uint16_t gain = file.m_Parameters.m_Block.wGain[static_cast<size_t>(k)];
      const double scale = 2.0 * kVR3LoaderGravity / (gain == 0 ? 1 : gain);
      const int32_t zero = file.m_Parameters.m_Block.wOffset[static_cast<size_t>(k)];
      std::array<int, 4096> stored;
      for (size_t first = 0; first < values.size; first += stored.size()) {
        const size_t pieceSize = std::min(stored.size(), values.size - first);
        file.m_Measurement.GetValues(k, static_cast<uint32_t>(first), std::span<int>(stored.data(), pieceSize));
        for (size_t i = 0; i < pieceSize; ++i) values.data[first + i] = (stored[i] - zero) * scale;
      }
    }
  }
  // Calibrated acceleration of a channel without orientation; 0 beyond the samples.
  double Calibrated(int channel, uint32_t i) const {
    const CALIBRATED& values = m_calibrated[static_cast<size_t>(channel)];
    return i < values.size ? values.data[i] : 0.0;
  }
  // The recorder's own orientation (axis matrix, gravity removed from Z and the second Z).
  double Oriented(int axis, uint32_t i) const {
    if (axis == 3) return Calibrated(3, i) - kVR3LoaderGravity;
    const auto& m = m_file.m_Parameters.m_Block.fAxis;
    const size_t r = 3 * static_cast<size_t>(axis);
    const double a = double(m[r]) * Calibrated(0, i) + double(m[r + 1]) * Calibrated(1, i) + double(m[r + 2]) * Calibrated(2, i);
    return axis == 2 ? a - kVR3LoaderGravity : a;
  }

private:
  struct CALIBRATED {
    std::unique_ptr<double[]> data;
    size_t size = 0;
  };
  const CTMLFileVR3& m_file;
  std::array<CALIBRATED, 4> m_calibrated;
};

}  // namespace

RIDELOADRESULT LoadVR3Recording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFileVR3 file;
  if (!file.Load(path, kTMLAllRecords)) return result;
  if (!file.m_Parameters.IsValid()) {
    // Without the calibration block no channel can be read.
    result.strError = RideLoaderFileError(QStringLiteral("no calibration block in the recording"));
    return result;
  }
  const VR3CONFIGBLOCK& block = file.m_Parameters.m_Block;
  const auto mask = static_cast<uint8_t>(block.wReserved64 & 0xFF);
  VR3CHANNELS ch;
  for (int k = 0; k < 4; ++k) {
    ch.present[k] = (mask >> k) & 1;
    const uint16_t stored = block.wRate[static_cast<size_t>(k)];
    ch.rate[k] = stored != 0 ? stored : (k == 3 ? 6000.0 : 1000.0);
    ch.count[k] = ch.present[k] ? file.m_Measurement.GetSampleCount(k) : 0;
  }
  const bool hasZ = ch.present[2];
  const bool hasZ2 = ch.present[3];
  if (!hasZ && !hasZ2) return result;
  const int base = hasZ ? 2 : 3;
  const double samples = ch.count[base] - 0.2 * ch.rate[base];
  if (samples < 1.0) return result;
  const auto n = static_cast<uint32_t>(samples);
  if (!engine.Allocate(n)) return result;
  for (int k : {2, 1, 0, 3}) {
    if (ch.present[k]) {
      engine.m_dSamplePeriod = 1.0 / ch.rate[k];
      break;
    }
  }
  const CVR3Reader reader(file, ch);

  // Gravity over 0.15 .. 0.3 s of the recording, turned onto the Z axis.
  VR3MATRIX turn = VR3Identity();
  double gravity = 0.0;
  if (hasZ) {
    const int window = std::min(static_cast<int>(0.3 * ch.rate[2]), ch.count[2]);
    const int half = window / 2;
    if (half >= 1) {
      std::array<double, 3> m{};
      for (int i = half; i < window; ++i)
        for (int k = 0; k < 3; ++k) m[static_cast<size_t>(k)] += reader.Calibrated(k, static_cast<uint32_t>(i));
      for (double& v : m) v /= half;
      const VR3MATRIX axes = VR3AxisMatrix(block);
      std::array<float, 3> v{};
      for (int r = 0; r < 3; ++r)
        v[static_cast<size_t>(r)] = axes[r][0] * static_cast<float>(m[0]) + axes[r][1] * static_cast<float>(m[1]) +
                                    axes[r][2] * static_cast<float>(m[2]);
      const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (length > 1e-6f) {
        for (float& c : v) c /= length;
        turn = VR3Product(VR3RotationOntoZ(v), axes);
        gravity = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
      }
    }
  }
  // Offset of the second Z channel over 0.15 .. 0.3 s.
  double offset3 = 0.0;
  if (hasZ2 && ch.count[3] > 0) {
    const int window = std::min(static_cast<int>(0.3 * ch.rate[3]), ch.count[3]);
    const int half = window / 2;
    if (half >= 1) {
      double sum = 0.0;
      for (int i = half; i < window; ++i) sum += reader.Oriented(3, static_cast<uint32_t>(i));
      offset3 = sum / half;
    }
  }

  // The first and last 0.1 s of each channel are dropped.
  CRideQuantityWriter writer(engine);
  const bool escalator = host.nEscalatorPosition == 1 || host.nEscalatorPosition == 2;
  const int repeat = hasZ2 && !hasZ ? 6 : 1;
  const int targets[4] = {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z, RIDEQ_ACC_Z_FAST};
  for (int k = 0; k < 4; ++k) {
    if (!ch.present[k]) continue;
    const auto first = static_cast<int64_t>(0.1 * ch.rate[k]);
    const auto end = static_cast<int64_t>(ch.count[k] - 0.1 * ch.rate[k]);
    for (int64_t s = first; s < end; ++s) {
      const auto i = static_cast<uint32_t>(s);
      double value = 0.0;
      if (k == 3) {
        value = reader.Oriented(3, i) - offset3;
      } else if (escalator) {
        value = reader.Oriented(k, i);
      } else {
        value = turn[k][0] * reader.Calibrated(0, i) + turn[k][1] * reader.Calibrated(1, i) + turn[k][2] * reader.Calibrated(2, i);
        if (k == 2) value -= gravity;
      }
      const int times = k < 2 ? repeat : 1;
      for (int t = 0; t < times; ++t) writer.Append(targets[k], value);
      if ((s & 0xFFFF) == 0 && host.stop.stop_requested()) return result;
    }
  }

  if (hasZ && hasZ2) {
    const QString format = QStringLiteral("%1 (±%2 g, %3 Hz)");
    const QString first = format.arg(UiTextOfId(kVR3TextZAxis)).arg(block.byReserved79[2]).arg(PrintfFixedForUser(ch.rate[2], 0));
    const QString second = format.arg(UiTextOfId(kVR3TextSecondZAxis)).arg(block.byReserved79[3]).arg(PrintfFixedForUser(ch.rate[3], 0));
    const int choice = host.chooseAxis ? host.chooseAxis(first, second) : 0;
    if (choice == 1) engine.DecimateHighRateChannel(static_cast<int>(ch.rate[3] / ch.rate[2]));
  } else if (hasZ2) {
    // Only the second Z: it is the vertical axis, at its own rate.
    const uint32_t count = std::min(n, engine.m_nCountZFast);
    for (uint32_t i = 0; i < count; ++i) engine.m_pAccZ[i] = engine.m_pAccZFast[i];
    engine.m_nCountZ = count;
    engine.m_dSamplePeriod = 1.0 / ch.rate[3];
  }
  if (host.stop.stop_requested()) return result;

  MergeSynchronisedRecordings(engine, path);

  if (ch.present[0] && ch.present[1] && hasZ && host.nEscalatorPosition == 1) result.nMode = RIDEEVAL_ISO_WH;
  else if (ch.present[0] && ch.present[1] && hasZ && host.nEscalatorPosition == 2) result.nMode = RIDEEVAL_ISO_WM;
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  return result;
}
