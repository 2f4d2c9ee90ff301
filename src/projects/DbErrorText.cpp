#include "projects/DbErrorText.h"

#include "core/LanguageStrings.h"

namespace {
// "the project database is locked by another program", "the project database failed".
constexpr int kDbLockedText = 1657;
constexpr int kDbFailedText = 1658;
// SQLite's primary result codes for a database held by another connection.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
}  // namespace

bool IsDatabaseLocked(const QSqlError& error) {
  if (!error.isValid()) return false;
  bool numeric = false;
  const int code = error.nativeErrorCode().toInt(&numeric);
  // Extended SQLite codes keep the primary code in their low byte.
  if (numeric && ((code & 0xFF) == kSqliteBusy || (code & 0xFF) == kSqliteLocked)) return true;
  return error.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

QString DbErrorText(const QSqlError& error) {
  const QString detail = error.text().trimmed();
  const QString what = UiTextOfId(IsDatabaseLocked(error) ? kDbLockedText : kDbFailedText);
  return detail.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, detail);
}
