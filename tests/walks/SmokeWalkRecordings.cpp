// The recordings the smoke walk files into its projects, for the kinds that have no fixture of
// their own below tests/data: an acceleration-device ride with one travel up and
// one down, a sound level recording, a force recording, a buffer simulation, an
// inspection-system test set and a hydraulic test set, a wear-monitor ride with its floors,
// and an escalator measurement set with handrail, step and sound recordings. They are laid
// out as the kind folders of a project folder. The output is committed in
// tests/data/walks/recordings; the acceleration recordings and the buffer simulation are stored
// gzip-compressed there (the walk unpacks them), since one second of either takes 24 to 32 kB.
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "TestDOVFiles.h"
#include "TestTMLFiles.h"
#include "charts/ChartTestFiles.h"
#include "escalator/EscalatorTestRecordings.h"
#include "platform/COleDateTime.h"
#include "projects/HydraulicTestSet.h"
#include "projects/ProjectPageFiles.h"
#include "projects/ProjectRecord.h"
#include "rideview/RideTestFiles.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "walks/WalkRecordings.h"

namespace {

struct WALKRIDE {
  std::vector<double> x, y, z;  // m/s², gravity on z
};

// A lift ride sampled `rate` times a second: rest, `height` metres up, rest, the same down,
// rest; jerk 1 m/s³, acceleration 0.8 m/s², speed 1.6 m/s, a light car vibration of whole
// periods, so that the recording packs well.
WALKRIDE WalkRide(int rate, double height) {
  constexpr double kJerk = 1.0, kAcc = 0.8, kSpeed = 1.6, kRest = 3.0;
  const double tj = kAcc / kJerk;
  const double ta = (kSpeed - kAcc * kAcc / kJerk) / kAcc;
  const double cruise = (height - kSpeed * (2 * tj + ta)) / kSpeed;
  const std::vector<std::pair<double, double>> travel{{tj, kJerk},   {ta, 0.0}, {tj, -kJerk}, {cruise, 0.0},
                                                      {tj, -kJerk}, {ta, 0.0}, {tj, kJerk}};
  std::vector<std::pair<double, double>> pieces{{kRest, 0.0}};
  pieces.insert(pieces.end(), travel.begin(), travel.end());
  pieces.push_back({kRest, 0.0});
  for (const auto& [duration, jerk] : travel) pieces.push_back({duration, -jerk});
  pieces.push_back({kRest, 0.0});
  WALKRIDE ride;
  double a = 0.0;
  int sample = 0;
  for (const auto& [duration, jerk] : pieces) {
    const int count = static_cast<int>(std::lround(duration * rate));
    for (int i = 0; i < count; ++i, ++sample) {
      const double t = static_cast<double>(sample) / rate;
      a += jerk / rate;
      ride.x.push_back(0.05 * std::sin(2 * std::numbers::pi * 10.0 * t));
      ride.y.push_back(0.04 * std::sin(2 * std::numbers::pi * 20.0 * t));
      ride.z.push_back(ridetest::kGravity + a);
    }
    if (jerk == 0.0 && std::fabs(a) < 1e-6) a = 0.0;
  }
  return ride;
}

bool MakeFolder(const QString& root, const QString& relative) { return QDir(root).mkpath(relative); }

bool WriteRide(const QString& path) {
  // The fast channel is not recorded (mask: X, Y, Z); its samples stay at rest.
  const WALKRIDE ride = WalkRide(1000, 6.0);
  const std::vector<double> fast(6 * ride.z.size(), ridetest::kGravity);
  return ridetest::WriteVR3Samples(path, 0x7, ride.x, ride.y, ride.z, fast);
}

bool WriteSound(const QString& path) {
  QByteArray records;
  for (int i = 0; i < 120; ++i) {
    const QByteArray level = QByteArray::number(52.0 + 6.0 * std::sin(i / 10.0), 'f', 1);
    records += charttest::SoundRecord(static_cast<std::uint32_t>(i * 500), level.constData());
  }
  return charttest::WriteSoundFile(path, records);
}

bool WriteForce(const QString& path) {
  std::vector<double> values;
  for (int i = 0; i < 400; ++i) values.push_back(i < 100 ? 0.0 : 1500.0 * (1.0 - std::exp(-(i - 100) / 40.0)));
  return charttest::WriteForceFile(path, values);
}

bool WriteBuffer(const QString& path) {
  // The program's text export: a header of fourteen lines, then distance; speed; force;
  // acceleration; time per row, 1 ms apart, of a car running into a spring buffer.
  QByteArray text = "Export\r\nBuffer Version 1.2.3 vom 01.02.2024\r\nBerechnung am 5.3.2024\r\n";
  for (int i = 3; i <= 14; ++i) text += "-\r\n";
  const double speed0 = 1.0, stiffness = 40000.0, mass = 1000.0;
  const double omega = std::sqrt(stiffness / mass);
  for (int i = 0; i <= 400; ++i) {
    const double t = i / 1000.0;
    const double s = speed0 / omega * std::sin(omega * t);
    const double v = speed0 * std::cos(omega * t);
    const double force = stiffness * s;
    const double acc = -force / mass;
    text += QByteArray::number(s, 'f', 6) + ';' + QByteArray::number(v, 'f', 6) + ';' + QByteArray::number(force, 'f', 3) +
            ';' + QByteArray::number(acc, 'f', 6) + ';' + QByteArray::number(t, 'f', 3) + ";\r\n";
  }
  CTMLFileBufferSimulation buffer;
  return buffer.ImportTextData(text) && buffer.Save(path);
}

bool WriteTestSet(const QString& setFolder) {
  using tmltest::Record;
  const QByteArray header = dovtest::kDOVVersion122 + Record("DateTime", dovtest::Digits("240301101530")) +
                            Record("ProjectData", dovtest::ProjectRecord()) +
                            Record("CampaignName", dovtest::Utf16("Inspection 1")) + tmltest::kEndRecord;
  return QDir().mkpath(setFolder + "/DOV") && tmltest::WriteFile(setFolder + "/DOV/PROJDATA.TML", header);
}

bool WriteHydraulicSet(const QString& nadrFolder) {
  std::uint32_t number = 0;
  QString folder;
  PROJECTRECORD record;
  record.aFabriknummer = QStringLiteral("H-1");
  return CreateHydraulicTestFolder(nadrFolder, number, folder) &&
         WriteHydraulicTestFile(folder, number, record, QStringLiteral("walk"), COleDateTime(2024, 3, 2, 9, 0, 0));
}

bool WriteWearMonitorRide(const QString& path) {
  // Firmware 3.11: X, Y, Z counts around 32767.5 over a full scale of 39.2266 m/s², 100 Hz;
  // recorded 2024-06-15 12:30:00 UTC from floor 2 to floor 5.
  const WALKRIDE ride = WalkRide(100, 9.0);
  QByteArray raw;
  const auto put = [&raw](double value) {
    const auto counts = static_cast<std::uint16_t>(std::lround(32767.5 + value * 65535.0 / 39.2266));
    raw.append(static_cast<char>(counts & 0xFF));
    raw.append(static_cast<char>(counts >> 8));
  };
  for (std::size_t i = 0; i < ride.z.size(); ++i) {
    put(ride.x[i]);
    put(ride.y[i]);
    put(ride.z[i]);
  }
  const QByteArray more = tmltest::Record("QV_Date", tmltest::LE32({1718454600})) +
                          tmltest::Record("QV_SampleRate", tmltest::LE32({100})) +
                          tmltest::Record("QV_StartFloor", tmltest::LE32({2})) +
                          tmltest::Record("QV_StopFloor", tmltest::LE32({5}));
  return tmltest::WriteFile(path, ridetest::OstrelFile("QV V3.11", raw, more));
}

bool WriteEscalatorSet(const QString& projectFolder) {
  const QString set = escalatortest::MakeCampaign(projectFolder);
  if (set.isEmpty()) return false;
  escalatortest::RECORDING handrail;
  handrail.records = 12000;
  handrail.standBefore = 4.0;  // standing for two thirds of the recording
  handrail.run = 4.0;
  handrail.positioning = 1;
  handrail.id = QStringLiteral("HANDRAIL");
  escalatortest::RECORDING steps = handrail;
  steps.positioning = 2;
  steps.id = QStringLiteral("STEPS");
  return escalatortest::WriteRecording(set + "/Handrail/00000001.TML", handrail) &&
         escalatortest::WriteRecording(set + "/Steps/00000001.TML", steps) && escalatortest::WriteCompleteSound(set);
}

}  // namespace

bool WriteSmokeWalkRecordings(const QString& out) {
  const QString lift = out + "/lift", escalator = out + "/escalator";
  bool ok = true;
  for (const char* folder : {"ACC/VR3", "Sound", "BRKForce", "Buffer", "NADR", "OSTREL"}) ok = ok && MakeFolder(lift, folder);
  ok = ok && MakeFolder(escalator, "Escalators");
  ok = ok && WriteRide(lift + "/ACC/VR3/00000001.TML");
  ok = ok && WriteSound(lift + "/Sound/00000001.TML");
  ok = ok && WriteForce(lift + "/BRKForce/00000001.TML");
  ok = ok && WriteBuffer(lift + "/Buffer/Buffer 1.TML");
  ok = ok && WriteTestSet(lift + "/NADR/00000000");
  ok = ok && WriteHydraulicSet(lift + "/NADR");
  ok = ok && WriteWearMonitorRide(lift + "/OSTREL/1718454600.TML");
  return ok && WriteEscalatorSet(escalator);
}
