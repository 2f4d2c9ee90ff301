/*
 * Saves and loads a project's connection settings and points a cloud client at them. Writing
 * formats the fields into one record, encrypts it and saves the bytes; reading decrypts the bytes
 * and parses the record. The formatter and the parser must agree on field order and widths,
 * because the record has no separators. Once read, the stored server decides which endpoint the
 * client uses.
 */
#include "wearmonitor/OstrelSettings.h"

#include <QFile>
#include <QSettings>

#include "core/LanguageStrings.h"
#include "platform/CCrypto.h"
#include "platform/CFileSaver.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "wearmonitor/CCloudClient.h"
#include "platform/ReadableFile.h"

namespace {
// The built-in pass phrase, the default of the setting (32 characters).
constexpr char kOstrelBuiltInPassPhrase[] = "Qv7#Lm2!Rx9$Tw4&Ks8*Pz3@Hn6%Bj5^";
static_assert(sizeof kOstrelBuiltInPassPhrase == 33);

constexpr int kOstrelHeaderField = 8;
// Larger settings files are not ours: four short texts make a few hundred bytes.
constexpr qint64 kOstrelMaxFileBytes = 1 << 20;

// The hexadecimal header field `index` of the record; false when it is missing or not hex.
bool OstrelHeaderField(const QString& record, int index, quint32& value) {
  const qsizetype at = static_cast<qsizetype>(index) * kOstrelHeaderField;
  // For index 3 the field covers characters 24 to 31, so the record needs at least 32.
  if (record.size() < at + kOstrelHeaderField) return false;
  bool ok = false;
  value = record.mid(at, kOstrelHeaderField).toUInt(&ok, 16);
  return ok;
}

// The next `n` characters of the record at `pos`; false when they are not all there.
bool OstrelTakeText(const QString& record, qsizetype& pos, quint32 n, QString& text) {
  // Comparing n with what is left, instead of adding it to pos, lets a length such as FFFFFFFF
  // fail without overflow. It relies on pos not lying past the end, as the difference is taken as
  // unsigned.
  if (static_cast<quint64>(record.size() - pos) < n) return false;
  text = record.mid(pos, static_cast<qsizetype>(n));
  pos += static_cast<qsizetype>(n);
  return true;
}
}  // namespace

QString OstrelSettingsFileName() { return QStringLiteral("qvset.dat"); }

QString OstrelSettingsPassPhrase() {
  return QSettings().value(QStringLiteral("WearMonitor/SettingsKey"), QString::fromLatin1(kOstrelBuiltInPassPhrase)).toString();
}

// The lengths count UTF-16 units, as QString::size does, and the parser cuts the texts by the same
// measure. A server of 26 characters gives the field 0000001A.
QString FormatOstrelSettingsRecord(const OSTRELSETTINGS& s) {
  const auto hex = [](qsizetype v) { return QStringLiteral("%1").arg(static_cast<quint32>(v), 8, 16, QLatin1Char('0')).toUpper(); };
  return hex(kOstrelSettingsVersion) + hex(s.strServer.size()) + hex(s.strSerial.size()) + hex(s.strUser.size()) +
         hex(s.strPassword.size()) + s.strServer + s.strSerial + s.strUser + s.strPassword +
         QStringLiteral("%1").arg(s.nMode, 2, 10, QLatin1Char('0'));
}

bool ParseOstrelSettingsRecord(const QString& record, OSTRELSETTINGS& s) {
  quint32 version = 0, l1 = 0, l2 = 0, l3 = 0, l4 = 0;
  if (!OstrelHeaderField(record, 0, version) || !OstrelHeaderField(record, 1, l1) || !OstrelHeaderField(record, 2, l2) ||
      !OstrelHeaderField(record, 3, l3))
    return false;
  qsizetype pos = 4 * kOstrelHeaderField;
  // The password length is a fifth header field, so the texts start at character 40 instead of 32.
  if (version > 1) {
    if (!OstrelHeaderField(record, 4, l4)) return false;
    pos += kOstrelHeaderField;
  }
  if (!OstrelTakeText(record, pos, l1, s.strServer)) return false;
  if (l2 < 1 || !OstrelTakeText(record, pos, l2, s.strSerial)) return false;
  // Version 1 has no password length and is never accepted.
  if (version < 2 || !OstrelTakeText(record, pos, l3, s.strUser)) return false;
  if (l4 < 1 || !OstrelTakeText(record, pos, l4, s.strPassword)) return false;
  s.nMode = kOstrelModePassword;
  // A version above 3 is read like version 3. Version 2 skips this block and keeps the mode set
  // just before.
  if (version >= 3) {
    QString mode;
    if (!OstrelTakeText(record, pos, 2, mode)) return false;
    bool ok = false;
    const int value = mode.toInt(&ok, 10);
    // Two characters can also spell a negative number: "-1" converts without error, so the sign
    // needs its own test.
    if (!ok || value < 0) return false;
    s.nMode = value;
  }
  return true;
}

constexpr int kNotEncryptedText = 1310;  // the settings could not be encrypted

bool WriteOstrelSettingsFile(const QString& path, const OSTRELSETTINGS& s, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  MFC::CCrypto crypto;
  QByteArray bytes;
  QString record = FormatOstrelSettingsRecord(s);
  // Encrypt runs only after the key has been derived; if either step fails, nothing is written and
  // an existing file stays as it was.
  const bool encrypted = crypto.DeriveKey(OstrelSettingsPassPhrase()) && crypto.Encrypt(record, bytes);
  // The plain record holds the password, so it is overwritten before both the failure and the
  // success path go on.
  record.fill(QLatin1Char(' '));
  if (!encrypted) return fail(UiTextOfId(kNotEncryptedText));
  // The password is only obscured, so the file is kept private as well.
  QString reason;
  if (!SaveFileBytes(path, bytes, &reason, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return fail(FileNotWrittenText(path, reason));
  return true;
}

bool ReadOstrelSettingsFile(const QString& path, OSTRELSETTINGS& s) {
  MFC::CCrypto crypto;
  if (!crypto.DeriveKey(OstrelSettingsPassPhrase())) return false;
  QFile file(path);
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (!OpenFileForReading(file) || file.size() > kOstrelMaxFileBytes) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  QString record;
  return crypto.Decrypt(bytes, record) && ParseOstrelSettingsRecord(record, s);
}

QString OstrelSettingsPath(int DataID) {
  const QString folder = ProjectKindFolder(MEASKIND_OSTREL, DataID, QString());
  // ReadOstrelSettings takes the empty path as its sign to stop before opening a file.
  return folder.isEmpty() ? QString() : JoinPathNoCase(folder, OstrelSettingsFileName());
}

int PointClientAtServer(CCloudClient& client, const OSTRELSETTINGS& s, bool withAppKey) {
  int endpoint = -1;
  for (int i = 0; i < client.GetEndpointCount(); ++i) {
    if (s.strServer.isEmpty() || client.GetEndpointHost(i) != s.strServer) continue;
    client.SelectEndpoint(i);
    client.SetDeviceSerial(s.strSerial);  // an unusable serial shows when the device is asked
    client.SetCredentials(s.strUser, s.strPassword);
    if (withAppKey && s.nMode == kOstrelModeAppKey) client.SetAppKey(s.strPassword);
    endpoint = i;
  }
  return endpoint;
}

bool ReadOstrelSettings(int DataID, CCloudClient& client, OSTRELSETTINGS& s) {
  const QString path = OstrelSettingsPath(DataID);
  if (path.isEmpty() || !ReadOstrelSettingsFile(path, s)) return false;
  // Passing false leaves the client's AppKey untouched even in mode 1, unlike the connection test,
  // which passes true.
  const bool matched = PointClientAtServer(client, s, false) >= 0;
  if (!matched) s.strServer.clear();
  return matched;
}
