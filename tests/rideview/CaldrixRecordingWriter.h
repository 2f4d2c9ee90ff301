#pragma once
// Writes binary recordings of the lift inspection measuring device (version 103 layout) for
// the tests: the fields from the start of the file, little-endian, as the device writes them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace caldrixtest {

struct RECORDING {
  QString name = QStringLiteral("Lift 7");
  const char* recorded = "20250314093005";    // "%4d%2d%2d%2d%2d%2d"
  const char* calibrated = "20240615101112";  // date and time of the calibration
  std::int32_t sampleRate = 250;
  std::int32_t sensorNumber = 1234567;
  struct SAMPLE {
    float x, y, z;
  };
  std::vector<SAMPLE> samples;
};

inline void PutI32(QByteArray& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}
inline void PutF32(QByteArray& out, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  PutI32(out, static_cast<std::int32_t>(bits));
}

inline QByteArray RecordingBytes(const RECORDING& r) {
  QByteArray out;
  PutI32(out, 103);                    // version
  PutI32(out, 203);                    // sensor version x 100
  PutI32(out, r.sensorNumber);         // sensor number
  out.append("20240102", 8);           // production date
  out.append(r.calibrated, 14);        // calibration date and time
  out.append(r.name.toLatin1().leftJustified(50, '\0', true));
  PutI32(out, 0);                      // reserved
  PutI32(out, 0);
  out.append(r.recorded, 14);          // measurement time
  PutI32(out, r.sampleRate);
  for (float v : {0.5f, 0.6f, 0.7f}) PutF32(out, v);  // A95 limits
  PutF32(out, 1.6f);                   // nominal speed
  PutI32(out, 90);                     // speed tolerance
  PutI32(out, 110);
  for (float v : {1.0f, 1.1f, 1.2f}) PutF32(out, v);  // peak-to-peak limits
  for (float v : {0.4f, 0.5f, 0.6f}) PutF32(out, v);  // measured A95
  for (int i = 0; i < 3; ++i) PutI32(out, 0);         // reserved
  PutF32(out, 1.44f);                  // measured speed
  for (int axis = 0; axis < 3; ++axis) PutI32(out, 0);  // no violations
  PutI32(out, static_cast<std::int32_t>(r.samples.size()));
  std::int32_t counter = 0;
  for (const RECORDING::SAMPLE& s : r.samples) {
    PutI32(out, counter++);
    PutF32(out, s.x);
    PutF32(out, s.y);
    PutF32(out, s.z);
  }
  for (float v : {0.8f, 0.9f, 1.0f}) PutF32(out, v);  // total peak-to-peak
  PutF32(out, 42.5f);                  // travel distance
  return out;
}

inline bool WriteRecording(const QString& path, const RECORDING& r) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(RecordingBytes(r)) >= 0;
}

}  // namespace caldrixtest
