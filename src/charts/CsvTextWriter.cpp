/*
 * Writes separated text through a memory buffer that goes to the device in large blocks. Fields
 * are appended one by one, End closes a line, and Flush must follow the last line because End
 * writes only once the buffer is full. A write failure is remembered, and from then on End and
 * Flush report false. WriteCsvTextFile wraps these steps for a whole file and commits it only when
 * all of them succeeded.
 */
#include "charts/CsvTextWriter.h"

#include <QFileDevice>

#include <charconv>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/FileWrite.h"

namespace {

// Written whenever the buffer holds this many bytes.
constexpr std::size_t kCsvTextFlushBytes = 64 * 1024;

// UI text "Time".
constexpr int kCsvTextTime = 190;

}  // namespace

QString CsvHeaderWithUnit(int textId, QStringView unit) {
  return QStringLiteral("%1 [%2]").arg(UiTextOfId(textId), unit);
}

QString CsvTimeHeader() { return CsvHeaderWithUnit(kCsvTextTime, u"s"); }

CSVSEPARATORS CsvSeparatorsFor(const QLocale& locale) {
  CSVSEPARATORS separators;
  separators.strDecimal = locale.decimalPoint();
  if (separators.strDecimal.isEmpty()) separators.strDecimal = QStringLiteral(".");
  // A decimal comma rules out the comma between fields: 1.5 is then written as 1,500000 followed
  // by a semicolon.
  separators.strList = separators.strDecimal == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
  return separators;
}

CCsvTextWriter::CCsvTextWriter(QIODevice& out, const CSVSEPARATORS& separators)
    : m_out(out), m_separators(separators), m_bPlainDecimal(separators.strDecimal == QLatin1String(".")) {
  m_buffer.reserve(kCsvTextFlushBytes + 1024);
}

void CCsvTextWriter::Text(QStringView field) {
  PutText(field);
  PutText(m_separators.strList);
}

// std::to_chars ignores the locale and always writes a point, which is replaced here by the chosen
// decimal sign.
void CCsvTextWriter::Number(double value) {
  // Wide enough for the largest double in fixed notation with six decimals.
  char digits[400];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  const char* last = ec == std::errc() ? end : digits;
  for (const char* p = digits; p != last; ++p) {
    if (*p == '.' && !m_bPlainDecimal)
      PutText(m_separators.strDecimal);
    else
      PutUnit(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  }
  PutText(m_separators.strList);
}

void CCsvTextWriter::Empty() { PutText(m_separators.strList); }

bool CCsvTextWriter::End() {
  PutUnit(u'\n');
  if (m_buffer.size() >= kCsvTextFlushBytes) return Flush();
  return !m_bFailed;
}

bool CCsvTextWriter::Flush() {
  // After a failure the buffered text is dropped, so it cannot grow without limit.
  if (m_bFailed) {
    m_buffer.clear();
    return false;
  }
  const char* data = m_buffer.data();
  const auto size = static_cast<qint64>(m_buffer.size());
  if (auto* file = qobject_cast<QFileDevice*>(&m_out)) {
    m_bFailed = !WriteAll(*file, data, size);
  } else {
    for (qint64 done = 0; done < size && !m_bFailed;) {
      const qint64 written = m_out.write(data + done, size - done);
      // Zero bytes written counts as a failure too, otherwise the loop might never end.
      if (written <= 0) m_bFailed = true;
      done += written;
    }
  }
  m_buffer.clear();
  return !m_bFailed;
}

bool WriteCsvTextFile(const QString& path, const CSVSEPARATORS& separators,
                      const std::function<bool(CCsvTextWriter&)>& lines, QString& error) {
  CFileSaver file(path);
  if (!file.Open()) {
    error = file.Reason();
    return false;
  }
  CCsvTextWriter writer(file, separators);
  // The order matters: the rest of the buffer has to reach the file before Commit.
  if (!lines(writer) || !writer.Flush() || !file.Commit()) {
    error = file.Reason();
    // No reason is set when, for example, the callback itself gave up, so a general text stands
    // in.
    if (error.isEmpty()) error = UiTextOfId(1052);
    file.Cancel();
    return false;
  }
  return true;
}
