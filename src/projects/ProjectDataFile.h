#pragma once
// The project data file "JORPATAD.DAT" that travels inside a project archive: one project row
// as text.
//
// UTF-16LE without byte-order mark. One line per column, each
//   <type code>;<COLUMN NAME>;<value>@<LF>
// with no carriage return. The line ends only at the pair '@' + line feed, so a text value may
// hold line feeds and semicolons; the value is everything after the second ';'. A value that
// itself holds '@' directly before a line feed (or before the escape mark U+0001) is written
// with U+0001 inserted after that '@', and the reader drops a U+0001 that follows an '@'.
//
// Type codes: 1 boolean, 2 unsigned byte (one character whose code is the byte), 3 16-bit and
// 4 32-bit integer ("%d"), 5 single and 6 double float (six decimals, '.'), 7 date and time,
// 8 text.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

inline constexpr char kProjectDataFileName[] = "JORPATAD.DAT";

enum PROJECTDATATYPE {
  PROJECTDATA_NONE = 0,
  PROJECTDATA_BOOL = 1,
  PROJECTDATA_BYTE = 2,
  PROJECTDATA_INT16 = 3,
  PROJECTDATA_INT32 = 4,
  PROJECTDATA_FLOAT = 5,
  PROJECTDATA_DOUBLE = 6,
  PROJECTDATA_DATETIME = 7,
  PROJECTDATA_TEXT = 8,
};

struct PROJECTDATALINE {
  int type = 0;
  QString name;   // as written (upper case)
  QString value;  // unescaped, whole
  int line = 0;   // 1-based number of the line in the file
};

// A line of the file that was not taken: its number and why, in the UI language.
struct PROJECTDATASKIP {
  int line = 0;
  QString why;
};

struct PROJECTDATAFILE {
  std::vector<PROJECTDATALINE> lines;    // lines with a type code, a name and a value, in file order
  std::vector<PROJECTDATASKIP> skipped;  // each line that was not taken, in file order
};

// The type code of a database field type; PROJECTDATA_NONE for a type the file cannot carry.
int ProjectDataTypeOf(QMetaType type);

// The value text of a column value for the type code; false when the value does not convert
// (then the column is left out). Dates are written "yyyy-MM-dd HH:mm:ss", an invalid one
// "Invalid DateTime".
bool ProjectDataValueText(int type, const QVariant& value, QString& text);

// One line of the file as UTF-16LE bytes, its value escaped as described above.
QByteArray FormatProjectDataLine(int type, const QString& name, const QString& valueText);

// Splits the file into its lines and takes each apart. A line without ';', with a type code
// that does not read, without a name or without a value is skipped and reported. Bytes after
// the last line end are ignored; an odd last byte too.
PROJECTDATAFILE ParseProjectDataFile(const QByteArray& bytes);

// The value of a line as the database should receive it: qlonglong for codes 1 to 4 (code 2:
// the character's code), double for 5 and 6, QDateTime for 7 (ReadDateTimeText: ISO 8601, the
// UI language's or the system's regional forms, a two-digit year around today), QString for 8. False, with why (in the UI language), when the
// text is no value of that type.
bool ProjectDataValue(const PROJECTDATALINE& line, QVariant& value, QString& why);
