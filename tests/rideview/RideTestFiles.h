#pragma once
// Recordings for the ride view's tests: an acceleration-device file built with its file class,
// the other families byte by byte.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

#include "TestTMLFiles.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLFileVR3.h"

namespace ridetest {

inline constexpr double kGravity = 9.80665;
inline constexpr std::uint16_t kZero = 32768;
inline constexpr std::uint16_t kGain = 6553;  // counts per 2 g

// Raw count of an acceleration in m/s² at the test calibration.
inline std::int16_t Counts(double a) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(std::lround(kZero + a * kGain / (2.0 * kGravity))));
}

struct VR3SPEC {
  std::uint8_t mask = 0x7;           // bit 0 X, 1 Y, 2 Z, 3 second Z
  std::uint32_t records = 1000;      // 1 ms records
  double x = 0.0, y = 0.0, z = kGravity;  // constant accelerations the sensor feels
  int escalatorPosition = -1;        // -1: no record
  double fastStep = 0.0;             // added to the second Z from record 500 on
};

// A recording at 1000 Hz (second Z at 6000 Hz, `fast` holds six values per record) of the
// accelerations the sensor feels, in m/s², with the identity axis matrix.
inline bool WriteVR3Samples(const QString& path, std::uint8_t mask, const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z, const std::vector<double>& fast, int escalatorPosition = -1) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {kZero, kZero, kZero, kZero};
  block.wGain = {kGain, kGain, kGain, kGain};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = mask;
  block.byReserved79 = {2, 2, 2, 5};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  block.byProdDate = {1, 1, 20};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("RIDE"))
    return false;
  if (escalatorPosition >= 0) file.m_EscalatorMeasPositioning.Set(escalatorPosition);
  const auto counts = [](const std::vector<double>& values) {
    std::vector<std::int16_t> out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = Counts(values[i]);
    return out;
  };
  const std::vector<std::int16_t> cx = counts(x), cy = counts(y), cz = counts(z), cf = counts(fast);
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  if (!file.m_Measurement.SetData(cx.data(), cy.data(), cz.data(), cf.data(), static_cast<std::uint32_t>(z.size()))) return false;
  return file.Save(path);
}

// A recording of constant accelerations (the second Z feels Z + 1 m/s², plus the step).
inline bool WriteVR3File(const QString& path, const VR3SPEC& spec) {
  std::vector<double> fast(6 * spec.records, spec.z + 1.0);
  for (std::size_t i = 6 * 500; i < fast.size(); ++i) fast[i] += spec.fastStep;
  return WriteVR3Samples(path, spec.mask, std::vector<double>(spec.records, spec.x), std::vector<double>(spec.records, spec.y),
                         std::vector<double>(spec.records, spec.z), fast, spec.escalatorPosition);
}

// A recording with both vertical axes, the second one stepping by `step` at 0.5 s.
inline VR3SPEC TwoVerticalAxes(std::uint32_t records = 1000, double step = 0.0) {
  VR3SPEC spec;
  spec.mask = 0xF;
  spec.records = records;
  spec.fastStep = step;
  return spec;
}

// A wear-monitor recording: raw samples (X, Y, Z counts), optional further records.
inline QByteArray OstrelFile(const char* version, const QByteArray& raw, const QByteArray& more) {
  return tmltest::Record("QV_Version", QByteArray(version)) + tmltest::Record("QV_RawData", raw) + more + tmltest::kEndRecord;
}

}  // namespace ridetest
