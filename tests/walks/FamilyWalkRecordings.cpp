// The acceleration recordings the family walks file into a project, written with the recorder's
// file class: OUT/escalator/STEPS.TML and OUT/escalator/HANDRAIL.TML (1000 Hz, 6 s standing,
// 8 s running with a 5 Hz sine of 0.5 m/s² on every axis, 6 s standing; no escalator labels,
// so that the import asks for them) and OUT/ride/RIDE200.TML (200 Hz, three travels up,
// down, up of 0.8 m/s² with 3 s of rest around each, on Z).
#include <QDir>

#include "escalator/EscalatorTestRecordings.h"
#include "rideanalyser/RideMonRideFixture.h"
#include "walks/WalkRecordings.h"

namespace {
constexpr int kWalkRideRate = 200;

bool WriteWalkRide(const QString& path) {
  std::vector<ridemontest::JERKSEGMENT> segments;
  for (double sign : {1.0, -1.0, 1.0})
    for (const ridemontest::JERKSEGMENT& s : ridemontest::Travel(sign)) segments.push_back(s);
  segments.push_back({8.0, 0.0});
  const std::vector<double> z = ridemontest::GenerateRide(segments, kWalkRideRate).accel;
  escalatortest::RECORDING ride;
  ride.rates = {kWalkRideRate, kWalkRideRate, kWalkRideRate};
  // The file's records are 1 ms apart whatever the channels' rates; a channel at 200 Hz
  // keeps every fifth.
  constexpr std::uint32_t kRecordsPerSample = 1000 / kWalkRideRate;
  ride.records = static_cast<std::uint32_t>(z.size()) * kRecordsPerSample;
  ride.id = QStringLiteral("RIDE");
  ride.raw = [&z](int axis, std::uint32_t i) {
    return escalatortest::Counts(axis == 2 ? escalatortest::kGravity + z[i / kRecordsPerSample] : 0.0);
  };
  return escalatortest::WriteRecording(path, ride);
}
}  // namespace

bool WriteFamilyWalkRecordings(const QString& out) {
  const QDir folder(out);
  if (!folder.mkpath("escalator") || !folder.mkpath("ride")) return false;
  escalatortest::RECORDING running;
  running.id = QStringLiteral("STEPS");
  bool ok = escalatortest::WriteRecording(folder.filePath("escalator/STEPS.TML"), running);
  running.id = QStringLiteral("HANDRAIL");
  ok = ok && escalatortest::WriteRecording(folder.filePath("escalator/HANDRAIL.TML"), running);
  return ok && WriteWalkRide(folder.filePath("ride/RIDE200.TML"));
}
