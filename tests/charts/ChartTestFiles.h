#pragma once
// Measurement files for the chart tests, built with the file classes (force, sound) or byte
// by byte (load: layout A, 29-byte samples of a version 3.67 file, 100 samples per second).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "TestTAVFiles.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileSound.h"

namespace charttest {

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A load recording: channels (0-based) in `active` carry a sensor; value(ch, i) is the raw
// int16 of channel ch at sample i; `suspension` the suspension code (0 is 1:1).
inline bool WriteLoadFile(const QString& path, const std::vector<int>& active, unsigned samples,
                          const std::function<int(int, unsigned)>& value, int suspension = 0) {
  tavtest::Header header;
  QByteArray table = tavtest::SensorTable();
  for (int e = 0; e < 12; ++e) table[16 * e + 11] = 0;
  for (int ch : active) table[16 * ch + 11] = 1;
  header.sensors = tmltest::Record("Sensordata", table);
  header.suspension = tmltest::Record("Suspension", tavtest::Bytes({suspension}));
  QByteArray data;
  for (unsigned i = 0; i < samples; ++i) {
    for (int b = 0; b < 4; ++b) data.append(static_cast<char>((i >> (8 * b)) & 0xFF));
    for (int ch = 0; ch < 12; ++ch) {
      const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value(ch, i)));
      data.append(static_cast<char>(v & 0xFF));
      data.append(static_cast<char>(v >> 8));
    }
    data.append('\x10');
  }
  return WriteFile(path, header.All() + tmltest::Record("Measurement", data) + tavtest::kEnd);
}

inline bool WriteForceFile(const QString& path, const std::vector<double>& values) {
  CTMLFileBRKForce file;
  if (!file.m_Version.SetVersion(1.0f) || !file.m_DateTime.SetDateTime(COleDateTime(2025, 6, 1, 9, 30, 0))) return false;
  QByteArray payload;
  for (double v : values) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; ++b) payload.append(static_cast<char>((bits >> (8 * b)) & 0xFF));
  }
  if (!file.m_Measurement.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size()))) return false;
  file.m_Measurement.Decode();
  return file.Save(path);
}

// One 15-byte sound record: 'N', milliseconds, ":<level>dB" padded, LF CR.
inline QByteArray SoundRecord(std::uint32_t ms, const char* level) {
  QByteArray record(15, ' ');
  record[0] = 'N';
  for (int b = 0; b < 4; ++b) record[1 + b] = static_cast<char>((ms >> (8 * b)) & 0xFF);
  const QByteArray text = QByteArray(":") + level + "dB";
  record.replace(5, text.size(), text);
  record.truncate(13);
  record.append('\n');
  record.append('\r');
  return record;
}

inline bool WriteSoundFile(const QString& path, const QByteArray& records) {
  CTMLFileSound sound;
  if (!sound.m_Version.SetVersion(1.0f) || !sound.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)) ||
      !sound.m_ID.SetID("SLM 1") || !sound.m_Measurement.SetPayload(records.constData(), static_cast<std::uint32_t>(records.size())))
    return false;
  sound.m_Measurement.Decode();
  return sound.Save(path);
}

}  // namespace charttest
