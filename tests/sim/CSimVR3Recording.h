#pragma once
// A recording as the acceleration device keeps it in its folder "TML", built byte by byte
// for the simulated device's file system: records "Version", "Parameters" (the 189-byte
// block and its 16-bit byte sum), "DateTime", "ID_Index", "Measurement" with 24-byte
// sample records, and the end record. Each record: '<', the length u32 little-endian, the
// tag, '>', the data.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct CSimVR3Recording {
  std::vector<uint8_t> block;        // the device's parameter block, 189 bytes
  QString id;                        // empty: no "ID_Index" record
  const char* dateTime = "250611093015";  // yyMMddHHmmss
  int samples = 100;                 // sample records: 'S', index, three channels, six fast values
  const char* version = "VR3 V2.42\r\n";

  QByteArray Bytes() const;
  // One record of the file.
  static QByteArray Record(const QByteArray& tag, const QByteArray& data);
};
