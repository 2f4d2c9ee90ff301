/*
 * Turns database values into lines of UTF-16LE text, "type;name;value@\n", and reads such lines
 * back. On the way out a column's Qt type gives the type code, the value becomes text under that
 * code, and the line is formatted with its value escaped. On the way in the bytes are split into
 * entries, unreadable lines are noted with their number and reason, and each entry's text is then
 * converted by its type code. Both directions have to agree on the escaping and on the text form
 * of each type.
 */
#include "projects/ProjectDataFile.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

#include "core/DateTextReading.h"
#include "core/LanguageStrings.h"
#include "platform/LocalZoneOfThread.h"

namespace {
// Why a line is not taken, in the UI language: "no ';'", "the type code does not read", "no
// value", "no column name", "not a whole number", "not a byte", "not a number", "not a date",
// "unknown type code".
constexpr int kDataLineNoSemicolonText = 1642;
constexpr int kDataLineTypeCodeText = 1643;
constexpr int kDataLineNoValueText = 1644;
constexpr int kDataLineNoNameText = 1645;
constexpr int kDataValueNotWholeText = 1646;
constexpr int kDataValueNotByteText = 1647;
constexpr int kDataValueNotNumberText = 1648;
constexpr int kDataValueNotDateText = 1649;
constexpr int kDataValueUnknownTypeText = 1650;
constexpr char16_t kEscape = 0x0001;
constexpr char16_t kAt = u'@';
constexpr char16_t kLineFeed = 0x000A;
// A column name longer than this cannot be a column; it is cut (and then matches none).
constexpr qsizetype kMaxNameLength = 1023;

// Writes the low byte first whatever the machine's byte order, and no byte order mark: "A" becomes
// 41 00. ParseProjectDataFile joins the pairs the same way.
void AppendUtf16LE(QByteArray& out, const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    out.append(static_cast<char>(u & 0xFF));
    out.append(static_cast<char>(u >> 8));
  }
}

// Keeps the line end "@\n" out of a value by putting 0x0001 between the two characters. An "@"
// already followed by 0x0001 gets a second one, so that UnescapeValue can tell it from an inserted
// one. A final "@" needs nothing: "a@" is written as "a@@\n", where the first "@\n" found starts
// at the second "@".
QString EscapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    out.append(value.at(i));
    if (value.at(i) == QChar(kAt) && i + 1 < value.size() &&
        (value.at(i + 1) == QChar(kLineFeed) || value.at(i + 1) == QChar(kEscape)))
      out.append(QChar(kEscape));
  }
  return out;
}

// Drops exactly one 0x0001 after an "@"; the extra step of the index passes over it, so "@" with
// two of them keeps one.
QString UnescapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    out.append(value.at(i));
    if (value.at(i) == QChar(kAt) && i + 1 < value.size() && value.at(i + 1) == QChar(kEscape)) ++i;
  }
  return out;
}

// Accepts the range of int although the result is wider: "2147483647" reads, "2147483648" does
// not. `out` is left untouched on failure.
bool ReadInteger(const QString& text, qlonglong& out) {
  bool ok = false;
  const qlonglong value = QLocale::c().toLongLong(text.trimmed(), &ok);
  if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  out = value;
  return true;
}

}  // namespace

int ProjectDataTypeOf(QMetaType type) {
  switch (type.id()) {
    case QMetaType::Bool: return PROJECTDATA_BOOL;
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar: return PROJECTDATA_BYTE;
    case QMetaType::Short:
    case QMetaType::UShort: return PROJECTDATA_INT16;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return PROJECTDATA_INT32;
    case QMetaType::Float: return PROJECTDATA_FLOAT;
    case QMetaType::Double: return PROJECTDATA_DOUBLE;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return PROJECTDATA_DATETIME;
    case QMetaType::QString: return PROJECTDATA_TEXT;
    default: return PROJECTDATA_NONE;
  }
}

bool ProjectDataValueText(int type, const QVariant& value, QString& text) {
  bool ok = false;
  switch (type) {
    case PROJECTDATA_BOOL:
    case PROJECTDATA_INT16:
    case PROJECTDATA_INT32: {
      // Written as a digit because the way back goes through ReadInteger, which refuses "true" and
      // "false".
      if (value.metaType().id() == QMetaType::Bool) {
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
      }
      const qlonglong number = value.toLongLong(&ok);
      if (ok) {
        text = QString::number(number);
        return true;
      }
      // A whole number held as a floating-point value (SQLite keeps what it was given).
      const double real = value.toDouble(&ok);
      if (!ok || !std::isfinite(real) || std::trunc(real) != real) return false;
      text = QString::number(static_cast<qlonglong>(real));
      return true;
    }
    case PROJECTDATA_BYTE: {
      const qlonglong number = value.toLongLong(&ok);
      if (!ok || number < 0 || number > 255) return false;
      // The byte is stored as the one character with that code, not as digits: 65 gives "A".
      text = QString(QChar(static_cast<char16_t>(number)));
      return true;
    }
    case PROJECTDATA_FLOAT:
    case PROJECTDATA_DOUBLE: {
      const double number = value.toDouble(&ok);
      if (!ok || !std::isfinite(number)) return false;
      // Fixed notation with a point in every UI language, as the C locale in ProjectDataValue
      // expects: 1.5 gives "1.500000".
      text = QString::number(number, 'f', 6);
      return true;
    }
    case PROJECTDATA_DATETIME: {
      // A date is its own midnight (Qt would take a midnight the zone skips as the day's first hour).
      const QDateTime dt = value.metaType().id() == QMetaType::QDate ? LocalMidnight(value.toDate()) : value.toDateTime();
      // An invalid date does not fail the call; it yields this fixed text and still returns true.
      text = dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("Invalid DateTime");
      return true;
    }
    case PROJECTDATA_TEXT:
      text = value.toString();
      return true;
    default:
      return false;
  }
}

// Only the value is escaped, so `name` must contain neither ';' nor the line end.
QByteArray FormatProjectDataLine(int type, const QString& name, const QString& valueText) {
  QByteArray out;
  AppendUtf16LE(out, QString::number(type) + QLatin1Char(';') + name + QLatin1Char(';') + EscapeValue(valueText) +
                         QChar(kAt) + QChar(kLineFeed));
  return out;
}

PROJECTDATAFILE ParseProjectDataFile(const QByteArray& bytes) {
  PROJECTDATAFILE file;
  QString text;
  text.reserve(bytes.size() / 2);
  // Takes whole byte pairs; an odd last byte is left out. The casts to unsigned char keep bytes
  // from 0x80 up from being sign-extended into the other half.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8))));

  static const QString kLineEnd = QStringLiteral("@\n");
  int lineNo = 0;
  qsizetype start = 0;
  // Lines end at "@\n", not at a bare line feed, so a value may span several text lines and still
  // count as one. The step of 2 passes over both end characters. Text after the last "@\n" gives
  // neither an entry nor a skipped line.
  for (qsizetype end = text.indexOf(kLineEnd); end >= 0; start = end + 2, end = text.indexOf(kLineEnd, start)) {
    // Counted before any check, so skipped lines have numbers too and the first line is 1.
    ++lineNo;
    const QStringView line = QStringView(text).mid(start, end - start);
    const auto skip = [&](int whyText) { file.skipped.push_back({lineNo, UiTextOfId(whyText)}); };
    const qsizetype first = line.indexOf(QLatin1Char(';'));
    if (first < 0) {
      skip(kDataLineNoSemicolonText);
      continue;
    }
    bool ok = false;
    // Only has to be a number here; a code without a meaning is refused later by ProjectDataValue.
    const int type = line.left(first).trimmed().toInt(&ok);
    if (!ok) {
      skip(kDataLineTypeCodeText);
      continue;
    }
    // Just the first two ';' separate fields, so those inside the value stay part of it: "1;A;b;c"
    // has the value "b;c".
    const qsizetype second = line.indexOf(QLatin1Char(';'), first + 1);
    if (second < 0) {
      skip(kDataLineNoValueText);
      continue;
    }
    PROJECTDATALINE entry;
    entry.type = type;
    entry.line = lineNo;
    entry.name = line.mid(first + 1, second - first - 1).left(kMaxNameLength).toString();
    entry.value = UnescapeValue(line.mid(second + 1).toString());
    // Tested before the value, so a line lacking both is reported once, as having no name.
    if (entry.name.isEmpty()) {
      skip(kDataLineNoNameText);
      continue;
    }
    // An empty text therefore never arrives as an entry, though ProjectDataValueText and
    // FormatProjectDataLine can produce such a line.
    if (entry.value.isEmpty()) {
      skip(kDataLineNoValueText);
      continue;
    }
    file.lines.push_back(std::move(entry));
  }
  return file;
}

// Sets `value` on success and `why` on failure, leaving the other one as it was.
bool ProjectDataValue(const PROJECTDATALINE& line, QVariant& value, QString& why) {
  switch (line.type) {
    case PROJECTDATA_BOOL:
    case PROJECTDATA_INT16:
    case PROJECTDATA_INT32: {
      qlonglong number = 0;
      if (!ReadInteger(line.value, number)) {
        why = UiTextOfId(kDataValueNotWholeText);
        return false;
      }
      value = number;
      return true;
    }
    case PROJECTDATA_BYTE:
      // Not trimmed, unlike the numbers: a single blank is itself the byte 32.
      if (line.value.size() != 1 || line.value.at(0).unicode() > 255) {
        why = UiTextOfId(kDataValueNotByteText);
        return false;
      }
      value = static_cast<qlonglong>(line.value.at(0).unicode());
      return true;
    case PROJECTDATA_FLOAT:
    case PROJECTDATA_DOUBLE: {
      bool ok = false;
      const double number = QLocale::c().toDouble(line.value.trimmed(), &ok);
      // The finite test also refuses texts such as "inf" and "nan", which Qt reads as numbers.
      if (!ok || !std::isfinite(number)) {
        why = UiTextOfId(kDataValueNotNumberText);
        return false;
      }
      value = number;
      return true;
    }
    case PROJECTDATA_DATETIME: {
      const QDateTime dt = ReadDateTimeText(line.value);
      if (!dt.isValid()) {
        why = UiTextOfId(kDataValueNotDateText);
        return false;
      }
      value = dt;
      return true;
    }
    case PROJECTDATA_TEXT:
      value = line.value;
      return true;
    default:
      why = UiTextOfId(kDataValueUnknownTypeText);
      return false;
  }
}
