/*
 * Turns text fields of the old database into dates, serial bytes and file paths, and fetches the
 * row they come from. The functions are independent and keep no data between calls. Unreadable
 * input gives zero bytes, an invalid date or an empty path rather than an error, so callers must
 * check for these.
 */
#include "nadr/olddb/NadrOldFields.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/DateTextReading.h"
#include "platform/PathNoCase.h"

namespace {

// A part of a calibration date as a byte; a part without a number gives 0.
std::uint8_t OldDatePart(const QString& part) {
  bool ok = false;
  const int value = part.trimmed().toInt(&ok, 10);
  return ok ? static_cast<std::uint8_t>(value & 0xFF) : 0;
}

}  // namespace

std::array<std::uint8_t, 3> OldCalibrationDate(const QString& input) {
  // The shortest slash form, such as "1/2/07", has exactly six characters and so still passes.
  QString text = input.size() < 6 ? QStringLiteral("01.01.01") : input;
  if (text.contains(QLatin1Char('/'))) {
    // Bring "M/D/YY" to "MM/DD/YY".
    if (text.indexOf(QLatin1Char('/')) == 1) text.prepend(QLatin1Char('0'));
    // The month is padded by now, so the day starts at index 3: "1/2/07" became "01/2/07" and now
    // becomes "01/02/07", read as day 2, month 1, year 7.
    if (text.indexOf(QLatin1Char('/'), 3) == 4) text.insert(3, QLatin1Char('0'));
    return {OldDatePart(text.mid(3, 2)), OldDatePart(text.mid(0, 2)), OldDatePart(text.right(2))};
  }
  return {OldDatePart(text.mid(0, 2)), OldDatePart(text.mid(3, 2)), OldDatePart(text.right(2))};
}

std::array<std::uint8_t, 6> OldSensorSerial(const QString& text) {
  std::array<std::uint8_t, 6> serial{};
  // Padding does not shorten a longer text. "1A2B" becomes "000000001A2B", which puts 0x1A and
  // 0x2B into the last two bytes.
  const QString digits = text.rightJustified(12, QLatin1Char('0'), false);
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    const uint value = digits.mid(2 * i, 2).toUInt(&ok, 16);
    if (!ok) break;
    serial[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
  }
  return serial;
}

QDateTime OldMeasurementDate(const QString& title, const QLocale& locale) {
  QString text = title;
  text.remove(QStringLiteral("Lift drive "));
  text.remove(QStringLiteral("Messung "));
  return ReadDateTimeText(text, locale);
}

QString OldRelativePath(const QString& root, const QStringList& relative) {
  static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
  QStringList parts;
  for (const QString& name : relative) {
    if (name.isEmpty()) continue;
    const QStringList pieces = name.split(separators);
    // A leading separator roots the name; a colon names a drive or a stream.
    if (pieces.first().isEmpty() || name.contains(QLatin1Char(':'))) return {};
    for (const QString& piece : pieces) {
      if (piece == QStringLiteral("..")) return {};
      if (piece.isEmpty() || piece == QStringLiteral(".")) continue;
      parts << piece;
    }
  }
  // The parts "Graph\2007" and "a.dat" are joined as "Graph/2007/a.dat"; names made only of "." or
  // empty pieces leave nothing to join.
  if (parts.isEmpty() || root.isEmpty()) return {};
  return JoinPathNoCase(root, parts.join(QLatin1Char('/')));
}

bool SelectOldRowById(QSqlQuery& query, const QString& columns, const char* table, int id) {
  // Qt needs the forward-only mode set before the query is executed.
  query.setForwardOnly(true);
  return query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE DataID = %3").arg(columns, QLatin1String(table)).arg(id)) &&
         query.next();
}
