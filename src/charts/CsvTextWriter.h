#pragma once
// The program's separated-values text files (chart, ride and test exports):
//   - UTF-16 little-endian code units without a byte-order mark;
//   - every line ends in a single LF;
//   - every field, the last of a line too, is followed by the list separator;
//   - numbers are written with six decimals ("%f") and the locale's decimal separator.
// Lines are built into a small buffer and written as it fills, so a file of any length
// takes the same memory.
#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct CSVSEPARATORS {
  QString strList = QStringLiteral(",");
  QString strDecimal = QStringLiteral(".");
};

// The locale's decimal separator, and ";" as list separator where the decimal separator is a
// comma, else "," (Qt knows no list separator of its own).
CSVSEPARATORS CsvSeparatorsFor(const QLocale& locale);

// "Time [s]" with the UI text of "Time": the first header field of every export.
QString CsvTimeHeader();
// A header field "<UI text> [<unit>]", the quantity's name in the UI language.
QString CsvHeaderWithUnit(int textId, QStringView unit);

class CCsvTextWriter {
public:
  CCsvTextWriter(QIODevice& out, const CSVSEPARATORS& separators);

  // A text field and its separator.
  void Text(QStringView field);
  // A number as "%f" with the decimal separator, and its separator.
  void Number(double value);
  // An empty field: the separator alone.
  void Empty();
  // Ends the line (LF). False once any write has failed; nothing more is written then.
  bool End();
  // Writes what is buffered. False once any write has failed.
  bool Flush();
  bool Failed() const noexcept { return m_bFailed; }

private:
  void PutUnit(char16_t unit) {
    m_buffer.push_back(static_cast<char>(unit & 0xFF));
    m_buffer.push_back(static_cast<char>(unit >> 8));
  }
  void PutText(QStringView text) {
    for (const QChar c : text) PutUnit(c.unicode());
  }

  QIODevice& m_out;
  CSVSEPARATORS m_separators;
  bool m_bPlainDecimal = true;  // the decimal separator is '.'
  bool m_bFailed = false;
  std::vector<char> m_buffer;
};

// Writes the text file at `path` through a temporary file that takes its place only when
// `lines` answered true and every byte was written. False, with the system's reason in
// `error`, when the file cannot be created or written; an existing file then stays as it was.
// `lines` answers false when a write failed (CCsvTextWriter::End) to stop early.
bool WriteCsvTextFile(const QString& path, const CSVSEPARATORS& separators,
                      const std::function<bool(CCsvTextWriter&)>& lines, QString& error);
