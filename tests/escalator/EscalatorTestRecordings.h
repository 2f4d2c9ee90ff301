#pragma once
// Escalator campaigns for the tests: a campaign folder made as the project page makes it, and
// acceleration recordings written with the recorder's file class: standing and running
// periods, a running period carrying a sine of known amplitude on every axis.
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/COleDateTime.h"
#include "projects/ProjectPageFiles.h"
#include "rideview/RideTestFiles.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileVR3.h"

namespace escalatortest {

using ridetest::Counts;
using ridetest::kGain;
using ridetest::kGravity;
using ridetest::kZero;

// Acceleration in m/s² of a raw count at the test calibration.
inline double Acceleration(int counts) { return (counts - kZero) * 2.0 * kGravity / kGain; }

struct RECORDING {
  std::uint8_t mask = 0x7;                    // bit 0 X, 1 Y, 2 Z
  std::array<std::uint16_t, 3> rates{0, 0, 0};  // Hz; 0 the default 1000
  std::uint32_t records = 20000;              // 1 ms records
  // s; standing again after the run. Standing takes most of the recording, as the engine
  // takes the most frequent level for standing.
  double standBefore = 6.0, run = 8.0;
  double amplitude = 0.5;                     // m/s² of the running sine on every axis
  double frequency = 5.0;                     // Hz
  double runningZOffset = 0.5;                // m/s² added to Z while running (the low-passed
                                              // Z that the step evaluation finds movement by)
  int direction = -1, side = -1;              // -1: no record
  int positioning = -1;                       // 1 handrail, 2 steps; -1: no record
  QString id = QStringLiteral("RUN");
  // Raw counts per axis and record, replacing the signal when set.
  std::function<std::int16_t(int axis, std::uint32_t record)> raw;
};

// Writes the recording; gravity lies on Z.
inline bool WriteRecording(const QString& path, const RECORDING& spec) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {kZero, kZero, kZero, kZero};
  block.wGain = {kGain, kGain, kGain, kGain};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = spec.mask;
  block.wRate = {spec.rates[0], spec.rates[1], spec.rates[2], 0};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  block.byProdDate = {1, 1, 20};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 14, 12, 30, 0)) || !file.m_ID.SetID(spec.id))
    return false;
  if (spec.positioning >= 0) file.m_EscalatorMeasPositioning.Set(spec.positioning);
  if (spec.direction >= 0) file.m_EscalatorDirection.Set(spec.direction);
  if (spec.side >= 0) file.m_EscalatorHandrailSide.Set(spec.side);
  std::vector<std::int16_t> channels[3];
  for (int axis = 0; axis < 3; ++axis) {
    channels[axis].resize(spec.records);
    for (std::uint32_t i = 0; i < spec.records; ++i) {
      if (spec.raw) {
        channels[axis][i] = spec.raw(axis, i);
        continue;
      }
      const double t = i / 1000.0;
      const bool running = t >= spec.standBefore && t < spec.standBefore + spec.run;
      double a = running ? spec.amplitude * std::sin(2.0 * M_PI * spec.frequency * t + axis) : 0.0;
      if (axis == 2) a += kGravity + (running ? spec.runningZOffset : 0.0);
      channels[axis][i] = Counts(a);
    }
  }
  file.m_Measurement.SetSampleRates(spec.rates[0], spec.rates[1], spec.rates[2], 0);
  file.m_Measurement.m_nFastPerRecord = 6;
  std::vector<std::int16_t> fast(6 * static_cast<std::size_t>(spec.records), Counts(kGravity));
  if (!file.m_Measurement.SetData(channels[0].data(), channels[1].data(), channels[2].data(), fast.data(), spec.records))
    return false;
  return file.Save(path);
}

// A new campaign folder in the project folder, as the project page makes it; empty on failure.
inline QString MakeCampaign(const QString& projectFolder) {
  QString folder;
  return CreateEscalatorMeasurementSet(projectFolder, folder) ? folder : QString();
}

inline QString HeaderPath(const QString& campaign) { return QDir(campaign).filePath(QStringLiteral("PROJDATA.TML")); }
inline QString SoundPath(const QString& campaign) { return QDir(campaign).filePath(QStringLiteral("Sound/SOUND.TML")); }

// Sound data of method 0 at two positions, every level present for both directions.
inline bool WriteCompleteSound(const QString& campaign) {
  CTMLFileEscalatorSound sound;
  if (!sound.Load(SoundPath(campaign), 0xFFFF)) return false;
  sound.m_SoundLevelMethod.Set(0);
  sound.m_NoOfMeasPos.Set(2);
  for (CTMLItemDoubleArrayEx* a : {&sound.m_AmbientArray, &sound.m_RQupArray, &sound.m_RQdownArray}) {
    if (!a->SetSize(2)) return false;
    a->SetAt(0, a == &sound.m_AmbientArray ? 40.0 : 60.0);
    a->SetAt(1, a == &sound.m_AmbientArray ? 41.0 : 61.0);
    a->SetValid(true);
  }
  return sound.Save(SoundPath(campaign));
}

}  // namespace escalatortest
