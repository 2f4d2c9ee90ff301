#pragma once
// What a device action sends and answers, without any networking: the ordered JSON request
// body, the answer envelope and the raw data file list.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// One raw data file on the device. The size is an unsigned 32-bit number on the wire.
struct RAWDATAFILEDEF {
  QString strFileName;  // at most 14 characters
  quint64 nSize = 0;    // bytes
};

// A JSON object whose members keep the order they were added in (QJsonObject sorts them; the
// external API expects "deviceId" first). Values are strings.
class COrderedJsonObject {
public:
  void AppendString(const QString& name, const QString& value);
  QByteArray ToJson() const;

private:
  QList<QPair<QString, QString>> m_members;
};

// Answer envelope, the bytes of the Base64-decoded answer:
//   offset 0       4 bytes  N, unsigned little-endian: length of the data
//   offset 4       N bytes  the data
//   offset 4 + N  32 bytes  MD5 of bytes 0 .. N + 3 as lowercase hexadecimal ASCII
// Valid only when the envelope is exactly N + 36 bytes long and the digest matches exactly
// (an uppercase digest does not). On success `data` holds the N bytes; on failure `error`
// says what was wrong and `data` is untouched.
bool UnpackCloudEnvelope(const QByteArray& envelope, QByteArray& data, QString& error);

// File list entries, 18 bytes each:
//   offset 0   14 bytes  name, 8-bit characters, NUL-padded when shorter
//   offset 14   4 bytes  size, unsigned little-endian
// At most `maxEntries` whole entries are read; a remainder shorter than 18 bytes is ignored.
inline constexpr int kRawFileEntryBytes = 18;
QList<RAWDATAFILEDEF> ParseRawDataFileList(const QByteArray& data, qint64 maxEntries);
