/*
 * Encodes and decodes the byte formats exchanged with the cloud: JSON objects with a fixed member
 * order, a length- and digest-checked envelope, and a list of fixed-size file entries. The
 * functions keep no shared state, and a failed envelope check reports a text and leaves the output
 * data untouched.
 */
#include "wearmonitor/CloudAnswer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "platform/Endian.h"
#include "wearmonitor/CloudFailureTexts.h"

namespace {
constexpr qint64 kEnvelopeOverhead = 4 + 32;

// A string as a JSON string literal, quotes and escapes included.
QByteArray JsonString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);  // drop the brackets of ["..."]
}
}  // namespace

void COrderedJsonObject::AppendString(const QString& name, const QString& value) { m_members.append({name, value}); }

// Members keep the order in which they were appended, where QJsonObject would sort them by name; a
// name appended twice appears twice, and no members give {}.
QByteArray COrderedJsonObject::ToJson() const {
  QByteArray json = "{";
  for (qsizetype i = 0; i < m_members.size(); ++i) {
    if (i > 0) json += ',';
    json += JsonString(m_members[i].first) + ':' + JsonString(m_members[i].second);
  }
  return json + '}';
}

bool UnpackCloudEnvelope(const QByteArray& envelope, QByteArray& data, QString& error) {
  if (envelope.size() < kEnvelopeOverhead) {
    error = CloudFailureText(kCloudFailEnvelopeShort).arg(CloudFailureNumber(envelope.size()));
    return false;
  }
  const quint64 n = endian::LoadU32LE(reinterpret_cast<const std::uint8_t*>(envelope.constData()));
  // In 64 bits: N near 2^32 must not wrap around to a small total.
  if (n + kEnvelopeOverhead != static_cast<quint64>(envelope.size())) {
    error = CloudFailureText(kCloudFailEnvelopeLength)
                .arg(CloudFailureNumber(envelope.size()), CloudFailureNumber(static_cast<qint64>(n)));
    return false;
  }
  // With N = 10 the envelope has 46 bytes: 4 for the length, data at 4 to 13 and the hex digest
  // from 14. The digest covers the length bytes as well.
  const qsizetype dataEnd = 4 + static_cast<qsizetype>(n);
  QCryptographicHash md5(QCryptographicHash::Md5);
  md5.addData(QByteArrayView(envelope).first(dataEnd));
  if (QByteArrayView(envelope).sliced(dataEnd) != md5.result().toHex()) {
    error = CloudFailureText(kCloudFailEnvelopeDigest);
    return false;
  }
  data = envelope.sliced(4, static_cast<qsizetype>(n));
  return true;
}

QList<RAWDATAFILEDEF> ParseRawDataFileList(const QByteArray& data, qint64 maxEntries) {
  QList<RAWDATAFILEDEF> entries;
  // A cut-off last entry is ignored, and a negative maxEntries gives an empty list.
  const qint64 count = qMin<qint64>(data.size() / kRawFileEntryBytes, qMax<qint64>(maxEntries, 0));
  entries.reserve(count);
  for (qint64 i = 0; i < count; ++i) {
    const char* entry = data.constData() + i * kRawFileEntryBytes;
    // A name of the full 14 bytes has no terminating zero, so the scan stops there; the size
    // follows at byte 14.
    qsizetype nameLength = 0;
    while (nameLength < 14 && entry[nameLength] != '\0') ++nameLength;
    RAWDATAFILEDEF file;
    file.strFileName = QString::fromLatin1(entry, nameLength);
    file.nSize = endian::LoadU32LE(reinterpret_cast<const std::uint8_t*>(entry + 14));
    entries.append(file);
  }
  return entries;
}
