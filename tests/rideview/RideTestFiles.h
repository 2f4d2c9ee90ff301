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

// A recording at 1000 Hz (second Z at 6000 Hz) with constant accelerations and the identity
// axis matrix.
inline bool WriteVR3File(const QString& path, const VR3SPEC& spec) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {kZero, kZero, kZero, kZero};
  block.wGain = {kGain, kGain, kGain, kGain};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = spec.mask;
  block.byReserved79 = {2, 2, 2, 5};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  block.byProdDate = {1, 1, 20};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("RIDE"))
    return false;
  if (spec.escalatorPosition >= 0) file.m_EscalatorMeasPositioning.Set(spec.escalatorPosition);
  const std::vector<std::int16_t> x(spec.records, Counts(spec.x)), y(spec.records, Counts(spec.y)),
      z(spec.records, Counts(spec.z));
  std::vector<std::int16_t> fast(6 * spec.records, Counts(spec.z + 1.0));
  for (std::size_t i = 6 * 500; i < fast.size(); ++i) fast[i] = Counts(spec.z + 1.0 + spec.fastStep);
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  if (!file.m_Measurement.SetData(x.data(), y.data(), z.data(), fast.data(), spec.records)) return false;
  return file.Save(path);
}

// A wear-monitor recording: raw samples (X, Y, Z counts), optional further records.
inline QByteArray OstrelFile(const char* version, const QByteArray& raw, const QByteArray& more) {
  return tmltest::Record("QV_Version", QByteArray(version)) + tmltest::Record("QV_RawData", raw) + more + tmltest::kEndRecord;
}

}  // namespace ridetest
