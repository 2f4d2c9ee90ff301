// CCloudClient: the device actions relayed by the cloud and the raw data files built on them.
#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include <QFile>
#include <QJsonDocument>

#include "platform/Endian.h"
#include "platform/CFileSaver.h"
#include "platform/ReadableFile.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudBase64.h"
#include "wearmonitor/CloudFailureTexts.h"

namespace {
// An answer holds at most 153500 data bytes (plus envelope, Base64 and JSON); the ini file
// is far smaller.
constexpr qint64 kMaxActionReplyBytes = 1 << 20;

QString IncludeInvalid(bool include) {
  return include ? QStringLiteral("includeInvalides:true") : QStringLiteral("includeInvalides:false");
}

// The answer of the common reply {"<member>":"<Base64>"} (blanks allowed between the parts),
// taken straight from the body: a 200 KB answer then needs no JSON tree and no UTF-16 copy.
// A null array for any other form, which the JSON reader then judges.
QByteArray PlainAnswerMember(const QByteArray& body, const QByteArray& member) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  qsizetype i = 0;
  const auto skipBlanks = [&] {
    while (i < body.size() && isBlank(body[i])) ++i;
  };
  const auto expect = [&](QByteArrayView text) {
    skipBlanks();
    if (!QByteArrayView(body).sliced(i).startsWith(text)) return false;
    i += text.size();
    return true;
  };
  if (!expect("{") || !expect(QByteArray('"' + member + '"')) || !expect(":") || !expect("\"")) return QByteArray();
  const qsizetype begin = i;
  const qsizetype end = body.indexOf('"', begin);
  // An escape or no end: the JSON reader decides.
  if (end < 0 || QByteArrayView(body).sliced(begin, end - begin).contains('\\')) return QByteArray();
  i = end + 1;
  if (!expect("}")) return QByteArray();
  skipBlanks();
  return i == body.size() ? body.sliced(begin, end - begin) : QByteArray();
}
}  // namespace

QString CCloudClient::BuildActionPath(const QString& apiPath, const QString& action) const {
  if (action.isEmpty()) return QString();
  return apiPath + '/' + CloudPathSegment(m_strDeviceId) + QStringLiteral("/actions/") + CloudPathSegment(action);
}

bool CCloudClient::PerformDeviceAction(const QString& serial, const QString& action, const QStringList& parameters,
                                       QByteArray& data) {
  const CCloudTransport::Session session(m_transport);
  if (!SetDeviceSerial(serial)) return false;
  m_strLastError.clear();
  COrderedJsonObject body;
  const bool external = Current().nKind != kCloudEndpointOAuth;
  QString path;
  if (external) {
    SetAppKey(m_strPassword);  // on this endpoint the password field holds the AppKey
    if (!action.isEmpty()) path = Current().strApiPath + '/' + CloudPathSegment(action);
    body.AppendString(QStringLiteral("deviceId"), m_strDeviceId);
  } else {
    LoginIfNeeded();  // the outcome shows in the reply's status
    m_strLastError.clear();
    path = BuildActionPath(Current().strApiPath, action);
  }
  if (path.isEmpty()) return Fail(CloudFailureText(kCloudFailNoAction));

  CLOUDREQUEST request;
  request.method = external ? "POST" : "PUT";
  request.strHost = Current().strHost;
  request.strPath = path;
  request.nTimeoutMs = CloudReadTimeoutMs();
  request.nMaxReplyBytes = kMaxActionReplyBytes;
  // How long the cloud is to wait for the device: as long as the client waits for the cloud.
  request.query = {{QStringLiteral("waitForResponse"), QStringLiteral("true")},
                   {QStringLiteral("timeout"), QString::number(qMax(1, request.nTimeoutMs / 1000))}};
  if (!external) {
    QByteArray bearer;
    if (!BearerHeader(bearer)) return Fail(CloudFailureText(kCloudFailAuthorization).arg(QStringLiteral("Bearer")));
    request.headers.append(qMakePair(QByteArray("Authorization"), QByteArray(bearer)));
  }
  for (const QString& parameter : parameters) {
    const qsizetype colon = parameter.indexOf(QLatin1Char(':'));
    if (colon >= 0) body.AppendString(parameter.left(colon), parameter.mid(colon + 1));
  }
  request.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("HTTP/1.1")));
  request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  if (external) {
    if (!IsCloudHeaderValue(Current().strClientSecret)) return Fail(CloudFailureText(kCloudFailAuthorization).arg(QStringLiteral("AppKey")));
    request.headers.append(qMakePair(QByteArray("AppKey"), QByteArray(Current().strClientSecret.toLatin1())));
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
  }
  request.body = body.ToJson();

  const CLOUDREPLY reply = Exchange(request);
  if (reply.outcome != CloudOutcome::Reply || reply.nStatus != 200) return FailReply(action + ": " + reply.strError, request, reply);
  const QByteArray member = external ? "content" : "payload";
  QByteArray base64 = PlainAnswerMember(reply.body, member);
  if (base64.isNull()) {
    const QJsonDocument json = QJsonDocument::fromJson(reply.body);
    const QJsonValue payload = json.object().value(QLatin1String(member));
    if (!json.isObject() || !payload.isString()) return Fail(action + ": " + CloudFailureText(kCloudFailNoDeviceAnswer));
    base64 = payload.toString().toLatin1();
  }
  // The common form decoded fast, anything else by Qt's decoder (both in place).
  QByteArray envelope = std::move(base64);
  if (!DecodeCommonBase64(envelope)) {
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(std::move(envelope), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return Fail(action + ": " + CloudFailureText(kCloudFailNotBase64));
    envelope = std::move(*decoded);
  }
  QString error;
  if (!UnpackCloudEnvelope(envelope, data, error)) return Fail(action + ": " + error);
  return true;
}

bool CCloudClient::RequestIniFile(const QString& serial, const QString& path) {
  QByteArray data;
  if (!PerformDeviceAction(serial, QStringLiteral("ZB_IniFileRequest"), {}, data)) return false;
  QString reason;
  return SaveFileBytes(path, data, &reason) || FailLocal(path, reason);
}

bool CCloudClient::GetNumberOfRawDataFiles(const QString& serial, bool includeInvalid, quint32* count) {
  QByteArray data;
  if (!PerformDeviceAction(serial, QStringLiteral("ZB_GetNumberOfRawDataFiles"), {IncludeInvalid(includeInvalid)}, data)) {
    return false;
  }
  if (data.size() != 4) return Fail(CloudFailureText(kCloudFailCountLength).arg(CloudFailureNumber(data.size())));
  if (count) *count = endian::LoadU32LE(reinterpret_cast<const std::uint8_t*>(data.constData()));
  return true;
}

int CCloudClient::RequestRawDataFileList(const QString& serial, quint32 first, quint32 count, bool append,
                                         bool includeInvalid) {
  if (!append) m_arrRawFiles.clear();
  QByteArray data;
  if (!PerformDeviceAction(serial, QStringLiteral("ZB_GetRawDataFileList"),
                           {IncludeInvalid(includeInvalid), QStringLiteral("start:%1").arg(first),
                            QStringLiteral("count:%1").arg(count)},
                           data)) {
    return 0;
  }
  // Entries beyond the asked count are not kept.
  const QList<RAWDATAFILEDEF> entries = ParseRawDataFileList(data, count);
  m_arrRawFiles.append(entries);
  if (entries.isEmpty()) Fail(CloudFailureText(kCloudFailNoListEntry));
  return static_cast<int>(entries.size());
}

bool CCloudClient::GetRawDataFileList(const QString& serial, bool includeInvalid, quint32* count) {
  const CCloudTransport::Session session(m_transport);
  quint32 number = 0;
  if (!GetNumberOfRawDataFiles(serial, includeInvalid, &number)) return false;
  if (count) *count = number;
  if (number == 0) return true;
  // Every request asks for a full page or the rest and moves on by at least one entry, and a
  // short page shortens the rest by a full page: the bound caps requests and entries alike.
  qint64 total = std::min<qint64>(number, kMaxRawFileListEntries);
  qint64 remaining = total;
  bool append = false;
  while (true) {
    const qint64 page = remaining * kRawFileEntryBytes > kMaxContentBytesPerRequest ? kMaxListEntriesPerRequest : remaining;
    const qint64 received = RequestRawDataFileList(serial, static_cast<quint32>(total - remaining),
                                                   static_cast<quint32>(page), append, includeInvalid);
    if (received == 0) return false;
    // A short page: the next one starts right after what came; the missing entries are not
    // asked for again.
    total += received - page;
    remaining += received - page;
    remaining -= received;
    if (remaining <= 0) return true;
    append = true;
  }
}

RAWDATAFILEDEF CCloudClient::GetRawDataFile(qsizetype index) const {
  return index >= 0 && index < m_arrRawFiles.size() ? m_arrRawFiles[index] : RAWDATAFILEDEF();
}

bool CCloudClient::FetchContent(const QString& serial, quint64 offset, quint32 count, const QString& fileName,
                                QByteArray& data) {
  if (!PerformDeviceAction(serial, QStringLiteral("ZB_GetRawDataFileContent"),
                           {QStringLiteral("start:%1").arg(offset), QStringLiteral("count:%1").arg(count),
                            QStringLiteral("FileName:") + fileName},
                           data)) {
    return false;
  }
  if (data.size() != count) {
    return Fail(CloudFailureText(kCloudFailShortData)
                    .arg(fileName, CloudFailureNumber(data.size()), CloudFailureNumber(static_cast<qint64>(offset)),
                         CloudFailureNumber(count)));
  }
  return true;
}

bool CCloudClient::RequestRawDataFileContent(const QString& serial, quint64 offset, quint32 count,
                                             const QString& fileName, const QString& localPath, bool append) {
  QByteArray data;
  if (!FetchContent(serial, offset, count, fileName, data)) return false;
  QString reason;
  if (append) {
    // The chunk joins what the file holds, and the whole is saved as every file is: a link in
    // its place is replaced, never written through, and a pipe or a device is refused.
    int error = 0;
    const int fd = OpenFileForReading(localPath, &error);
    if (fd < 0 && error != ENOENT) return FailLocal(localPath, FileReadFailureReason(error));
    if (fd >= 0) {
      QFile old;
      if (!old.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) ::close(fd);
      const QByteArray held = old.readAll();
      if (!old.isOpen() || old.error() != QFileDevice::NoError) return FailLocal(localPath, FileReadFailureReason(EIO));
      data.prepend(held);
    }
  }
  return SaveFileBytes(localPath, data, &reason) || FailLocal(localPath, reason);
}

bool CCloudClient::DownloadRawDataFile(const QString& serial, quint64 size, const QString& fileName,
                                       const QString& localPath) {
  if (size == 0) return true;
  const CCloudTransport::Session session(m_transport);
  // The chunks go to a file beside the target, which replaces the target only at the end.
  CFileSaver file(localPath);
  if (!file.Open()) return FailLocal(localPath, file.Reason());
  quint64 remaining = size;
  while (true) {
    const quint32 chunk = static_cast<quint32>(qMin<quint64>(remaining, kMaxContentBytesPerRequest));
    QByteArray data;
    if (!FetchContent(serial, size - remaining, chunk, fileName, data)) return false;  // the file is discarded
    if (!file.Write(data)) return FailLocal(localPath, file.Reason());
    if (remaining == chunk) break;
    remaining -= chunk;
  }
  if (!file.Commit()) return FailLocal(localPath, file.Reason());
  m_strLastError.clear();
  return true;
}
