#include "projects/DbErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"

namespace {
// "the project database is locked by another program", "the project database failed",
// "the project database failed: %1".
constexpr int kDbLockedText = 1657;
constexpr int kDbFailedText = 1658;
constexpr int kDbFailedBecauseText = 1635;
// "the folder %1 is write-protected", "the folder of the project database is write-protected".
constexpr int kDbFolderWriteProtectedText = 1770;
constexpr int kDbSomeFolderWriteProtectedText = 1771;
// SQLite's primary result codes (extended codes keep them in their low byte).
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteFull = 13;
// The extended code of a database that is read-only because its folder takes no new file
// (the journal SQLite makes beside it for every change).
constexpr int kSqliteReadOnlyDirectory = kSqliteReadOnly | (6 << 8);

// The driver's numeric code, or nothing when it gave none.
std::optional<int> NativeCode(const QSqlError& error) {
  bool numeric = false;
  const int code = error.nativeErrorCode().toInt(&numeric);
  return numeric ? std::optional<int>(code) : std::nullopt;
}

// The reason of a failure the saver names as well, in the UI language; empty for the others.
// `database`: the database file, whose folder a write-protected folder names; may be empty.
QString SqliteReason(int code, const QString& database) {
  if (code == kSqliteReadOnlyDirectory)
    return database.isEmpty() ? UiTextOfId(kDbSomeFolderWriteProtectedText)
                              : UiTextOfId(kDbFolderWriteProtectedText)
                                    .arg(QDir::toNativeSeparators(QFileInfo(database).absolutePath()));
  switch (code & 0xFF) {
    case kSqliteFull: return SaveFailureReason(ENOSPC);
    case kSqliteIoErr: return SaveFailureReason(EIO);
    case kSqliteReadOnly: return WriteProtectedReason();
    case kSqlitePerm: return SaveFailureReason(EACCES);
    default: return {};
  }
}
}  // namespace

bool IsDatabaseLocked(const QSqlError& error) {
  if (!error.isValid()) return false;
  const std::optional<int> code = NativeCode(error);
  if (code && ((*code & 0xFF) == kSqliteBusy || (*code & 0xFF) == kSqliteLocked)) return true;
  return error.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

QString DbErrorText(const QSqlError& error, const QString& database) {
  if (IsDatabaseLocked(error)) return UiTextOfId(kDbLockedText);
  const QString failed = UiTextOfId(kDbFailedText);
  // SQLite's texts are English: its code is named in the UI language instead.
  if (const std::optional<int> code = NativeCode(error)) {
    const QString reason = SqliteReason(*code, database);
    return reason.isEmpty() ? QStringLiteral("%1 (%2)").arg(failed).arg(*code)
                            : UiTextOfId(kDbFailedBecauseText).arg(reason);
  }
  // A driver that gives no code (a server's own text, which may be in the UI language).
  const QString detail = error.text().trimmed();
  return detail.isEmpty() ? failed : QStringLiteral("%1 (%2)").arg(failed, detail);
}

QString DbFailureText(int textId, const QString& database, const QSqlError& error) {
  return UiTextOfId(textId).arg(QDir::toNativeSeparators(database), DbErrorText(error, database));
}
