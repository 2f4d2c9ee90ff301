// Fuzz target for what the wear monitor's files bring from outside: the stored connection
// settings (the plain record and the encrypted file), the device's ini and status files as
// the sensor status reads them, the downloaded tar-gzip files as they are unpacked, and the
// cloud's time stamps in the answers' JSON. Byte 0 picks the reader; the rest is its input
// (for the sensor status: byte 1 splits it into the ini and the status file).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "wearmonitor/CloudFileUnpack.h"
#include "wearmonitor/CloudTimes.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/SensorStatus.h"

namespace {
const QString& FuzzFolder() {
  static QTemporaryDir folder;
  static const QString path = folder.path();
  return path;
}

void WriteFuzzFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

void FuzzSettings(const QByteArray& bytes, bool encrypted) {
  OSTRELSETTINGS settings;
  bool read = false;
  if (encrypted) {
    const QString path = QDir(FuzzFolder()).filePath(QStringLiteral("qvset.dat"));
    WriteFuzzFile(path, bytes);
    read = ReadOstrelSettingsFile(path, settings);
  } else {
    read = ParseOstrelSettingsRecord(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                        bytes.size() / 2),
                                     settings);
  }
  // What is accepted has a serial and, written again, reads back the same.
  if (!read) return;
  if (settings.strSerial.isEmpty()) __builtin_trap();
  OSTRELSETTINGS again;
  if (!ParseOstrelSettingsRecord(FormatOstrelSettingsRecord(settings), again) || again.strServer != settings.strServer ||
      again.strSerial != settings.strSerial || again.strUser != settings.strUser ||
      again.strPassword != settings.strPassword)
    __builtin_trap();
}

void FuzzSensorStatus(const QByteArray& bytes) {
  const qsizetype split = bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0]) * bytes.size() / 256;
  const QString ini = QDir(FuzzFolder()).filePath(QStringLiteral("qv.ini"));
  const QString status = QDir(FuzzFolder()).filePath(QStringLiteral("_status_.qvh"));
  WriteFuzzFile(ini, bytes.mid(1, split));
  WriteFuzzFile(status, bytes.mid(1 + split));
  const SENSORSTATUS read = BuildSensorStatus(ini, status);
  (void)read;
}

void FuzzUnpack(const QByteArray& bytes, std::uint8_t type) {
  // The packed kinds go to an outside program; the tar-gzip kinds are read here.
  static const char* const kNames[] = {"R0000001.TGZ", "R0000001.RGZ"};
  QTemporaryDir folder(QDir(FuzzFolder()).filePath(QStringLiteral("unpack-XXXXXX")));
  if (!folder.isValid()) return;
  const QString name = QString::fromLatin1(kNames[type % 2]);
  WriteFuzzFile(QDir(folder.path()).filePath(name), bytes);
  const CLOUDUNPACKRESULT result = UnpackCloudFile(folder.path(), name);
  // A result lies inside the folder.
  if (result.ok && !result.path.startsWith(folder.path() + QLatin1Char('/'))) __builtin_trap();
}

void FuzzTimestamp(const QByteArray& bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  const QJsonValue value = document.isObject() ? document.object().value(QStringLiteral("t")) : QJsonValue(QString::fromUtf8(bytes));
  qint64 ms = 0;
  (void)ParseCloudTimestamp(value, ms);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  switch (data[0] % 5) {
    case 0: FuzzSettings(bytes, false); break;
    case 1: FuzzSettings(bytes, true); break;
    case 2: FuzzSensorStatus(bytes); break;
    case 3: FuzzUnpack(bytes.mid(1), bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0])); break;
    default: FuzzTimestamp(bytes); break;
  }
  return 0;
}
