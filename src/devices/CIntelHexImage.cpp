/*
 * Turns Intel-HEX text into the carriage-return-ended lines that are kept for sending, and refuses
 * the whole text at its first faulty record. Load reads a file and hands its bytes to Parse, which
 * cuts them into lines and passes each record to CheckRecord. Folder and PathOf only work out
 * where an image lies; the caller passes the path on to Load.
 */
#include "devices/CIntelHexImage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "platform/PathNoCase.h"
#include "platform/ReadableFile.h"

namespace {
constexpr uint8_t kTypeData = 0x00;
constexpr uint8_t kTypeEndOfFile = 0x01;
constexpr uint8_t kTypeLast = 0x05;  // start linear address
// A boot loader takes lines of at most 1024 bytes; a record of 255 data bytes is 521 characters.
constexpr int kMaxRecordChars = 1 + 2 * (1 + 2 + 1 + 255 + 1);

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Checks one record ":" + pairs (without line end); an empty text on success.
QString CheckRecord(const QByteArray& record, uint8_t& type) {
  if (record.isEmpty() || record[0] != ':') return QStringLiteral("does not begin with ':'");
  if (record.size() > kMaxRecordChars) return QStringLiteral("is too long");
  // The colon plus whole pairs makes an odd length: the end record ":00000001FF" has 11
  // characters, so 5 bytes.
  if (record.size() % 2 != 1) return QStringLiteral("has an odd number of digits");
  const int bytes = (record.size() - 1) / 2;
  // Five bytes are a record without data; with fewer, the reads of values[0] to values[3] below
  // could pass the end of the vector.
  if (bytes < 5) return QStringLiteral("is too short");
  uint8_t sum = 0;
  std::vector<uint8_t> values(static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) {
    const int high = HexDigit(record[1 + 2 * i]), low = HexDigit(record[2 + 2 * i]);
    if (high < 0 || low < 0) return QStringLiteral("holds a character that is not a hexadecimal digit");
    values[size_t(i)] = static_cast<uint8_t>(high * 16 + low);
    sum = static_cast<uint8_t>(sum + values[size_t(i)]);
  }
  // Byte count, address (2), type, data, checksum.
  if (values[0] != bytes - 5) return QStringLiteral("states %1 data bytes but holds %2").arg(values[0]).arg(bytes - 5);
  // Set before the remaining checks, so the caller may rely on it only when the returned text is
  // empty.
  type = values[3];
  if (type > kTypeLast) return QStringLiteral("has the unknown record type %1").arg(type);
  // The end record is ":00000001FF": no data, address 0000.
  if (type == kTypeEndOfFile && values[0] != 0) return QStringLiteral("is an end record with data");
  if (type == kTypeEndOfFile && (values[1] != 0 || values[2] != 0))
    return QStringLiteral("is an end record with an address other than 0000");
  // The checksum byte is part of the sum, which wraps at eight bits: for ":00000001FF", 0x01 +
  // 0xFF = 0x100 leaves 0.
  if (sum != 0) return QStringLiteral("has a wrong checksum");
  return {};
}
}  // namespace

bool CIntelHexImage::Parse(const QByteArray& text, QString* error) {
  auto fail = [error](int line, const QString& what) {
    if (error) *error = QStringLiteral("line %1 %2").arg(line).arg(what);
    return false;
  };
  if (text.size() > kMaxFileSize) return fail(0, QStringLiteral("is past the largest image size"));
  std::vector<QByteArray> lines;
  bool ended = false;
  int lineNumber = 0;
  qsizetype pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    qsizetype end = text.indexOf('\n', pos);
    const qsizetype next = end < 0 ? text.size() : end + 1;
    // The last line may lack its line feed and then runs to the end of the text.
    if (end < 0) end = text.size();
    QByteArray record = text.mid(pos, end - pos);
    pos = next;
    if (record.endsWith('\r')) record.chop(1);
    if (ended) {
      if (record.trimmed().isEmpty()) continue;  // blank lines after the end record
      return fail(lineNumber, QStringLiteral("follows the end record"));
    }
    uint8_t type = kTypeData;
    const QString fault = CheckRecord(record, type);
    if (!fault.isEmpty()) return fail(lineNumber, fault);
    // Put back after the chop, so that files with either kind of line end give the same lines.
    record.append('\r');
    lines.push_back(std::move(record));
    ended = type == kTypeEndOfFile;
  }
  // An empty text also ends here, as the loop never runs.
  if (!ended) return fail(lineNumber, QStringLiteral("ends the file without an end record"));
  // The members change only now that every line has passed, which keeps the earlier image intact
  // after a failure.
  m_Lines = std::move(lines);
  m_nSize = text.size();
  return true;
}

bool CIntelHexImage::Load(const QString& path, QString* error) {
  QFile file(path);
  if (!OpenFileForReading(file)) {
    if (error) *error = QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  if (file.size() > kMaxFileSize) {
    if (error) *error = QStringLiteral("%1 is too large for a firmware image").arg(path);
    return false;
  }
  const QByteArray text = file.readAll();
  // readAll has no failure result of its own, so the file's error state must be asked before the
  // text is used.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  return Parse(text, error);
}

QString CIntelHexImage::Folder() {
  const QString fallback =
      QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Quillon/Firmware"));
  return QSettings().value(QStringLiteral("Firmware/Folder"), fallback).toString();
}

QString CIntelHexImage::PathOf(int imageId) {
  return JoinPathNoCase(Folder(), QStringLiteral("%1.hex").arg(imageId));
}
