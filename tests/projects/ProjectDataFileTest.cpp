// The project data file: its line format, the reader's handling of odd lines, and a mutation
// test of the reader.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <random>

#include "Utf16Bytes.h"
#include "projects/ProjectDataFile.h"

TEST(ProjectDataFile, LinesAreUtf16LEWithoutBomEndingInAtAndLineFeed) {
  // The expected bytes are the 15 characters of 4;ROPECOUNT;0@ plus line feed, two bytes each,
  // hence the length 30. It must be given because the text contains zero bytes. The literal is
  // split before the digit 0, since \00 would be read as a single octal escape and lose a byte.
  EXPECT_EQ(FormatProjectDataLine(4, "ROPECOUNT", "0"), QByteArray("4\0;\0R\0O\0P\0E\0C\0O\0U\0N\0T\0;\0" "0\0@\0\n\0", 30));
  EXPECT_EQ(FormatProjectDataLine(8, "NAME", QString::fromUtf8("Tür")), Utf16LE(QString::fromUtf8("8;NAME;Tür@\n")));
}

TEST(ProjectDataFile, ValueTextsFollowTheTypeCodes) {
  struct CASE {
    int type;
    QVariant value;
    const char* text;
  };
  // Floating-point values of types 5 and 6 are written with six decimals and a point, so 1.6
  // becomes 1.600000. A null date still succeeds and gives the text Invalid DateTime, which the
  // value check further down refuses on reading.
  const CASE cases[] = {
      {4, QVariant(0), "0"},
      {4, QVariant(qlonglong(-17)), "-17"},
      {1, QVariant(true), "1"},
      {6, QVariant(1.6), "1.600000"},
      {5, QVariant(2.5f), "2.500000"},
      {6, QVariant(-1234567.25), "-1234567.250000"},
      {8, QVariant(QString("Tower A")), "Tower A"},
      {7, QVariant(QDateTime(QDate(2024, 5, 17), QTime(8, 30, 5))), "2024-05-17 08:30:05"},
      {7, QVariant(QDateTime()), "Invalid DateTime"},
  };
  for (const CASE& c : cases) {
    QString text;
    ASSERT_TRUE(ProjectDataValueText(c.type, c.value, text)) << c.text;
    EXPECT_EQ(text, c.text);
  }
  QString text;
  // Type 2 holds a character given by its code: 65 becomes A, while 300 is refused, as is text
  // that is no number for type 4.
  EXPECT_TRUE(ProjectDataValueText(2, QVariant(65), text));
  EXPECT_EQ(text, "A");
  EXPECT_FALSE(ProjectDataValueText(4, QVariant(QString("abc")), text));
  EXPECT_FALSE(ProjectDataValueText(2, QVariant(300), text));
}

TEST(ProjectDataFile, ReaderTakesTheWholeValueAndSkipsBrokenLines) {
  // A line ends only where '@' is directly followed by a line feed, so the bare line feed in the
  // first value does not end it. The value is everything after the second semicolon, later
  // semicolons included.
  const QString file = QString::fromUtf8(
      "8;NAME;Tower; A's\nsecond line@\n"  // 1: ';' and a line break inside the value
      "no semicolon here@\n"                // 2: skipped
      "x;NAME;1@\n"                          // 3: bad type code
      "4;ROPECOUNT@\n"                       // 4: no value
      "4;;5@\n"                              // 5: no name
      "8;AORT;@\n"                           // 6: empty value
      " 6;RATEDSPEED;1.123456789@\n"         // 7
      "4;SUSPIN;2@\n"                        // 8
      "trailing text without end");
  const PROJECTDATAFILE parsed = ParseProjectDataFile(Utf16LE(file));
  // Of the eight ended lines, 1, 7 and 8 are kept and 2 to 6 are skipped. The trailing text has no
  // end mark and counts in neither list.
  ASSERT_EQ(parsed.lines.size(), 3u);
  EXPECT_EQ(parsed.lines[0].type, 8);
  EXPECT_EQ(parsed.lines[0].name, "NAME");
  EXPECT_EQ(parsed.lines[0].value, "Tower; A's\nsecond line");
  EXPECT_EQ(parsed.lines[0].line, 1);
  EXPECT_EQ(parsed.lines[1].name, "RATEDSPEED");
  // Line numbers count ended lines, not line feeds: RATEDSPEED is 7 although the first value adds
  // a line feed before it. The blank before its type code is tolerated.
  EXPECT_EQ(parsed.lines[1].line, 7);
  EXPECT_EQ(parsed.lines[2].name, "SUSPIN");
  ASSERT_EQ(parsed.skipped.size(), 5u);
  EXPECT_EQ(parsed.skipped[0].line, 2);
  EXPECT_EQ(parsed.skipped[4].line, 6);
}

TEST(ProjectDataFile, ValuesAreTypeChecked) {
  struct CASE {
    int type;
    const char* value;
    bool ok;
    QVariant expected;
  };
  // Integers, and the character of type 2, come back as qlonglong, yet 99999999999 is refused
  // because it does not fit 32 bits. Blanks around a number are accepted, trailing letters are
  // not. A date without a time means midnight.
  const CASE cases[] = {
      {4, "42", true, QVariant(qlonglong(42))},
      {4, " -3 ", true, QVariant(qlonglong(-3))},
      {4, "12abc", false, {}},
      {4, "99999999999", false, {}},
      {3, "1.5", false, {}},
      {6, "1.123456789", true, QVariant(1.123456789)},  // read in double precision
      {5, "2,5", false, {}},                            // the file's decimal point is '.'
      {6, "nan", false, {}},
      {6, "1e400", false, {}},
      {2, "A", true, QVariant(qlonglong(65))},
      {2, "AB", false, {}},
      {7, "2024-05-17 08:30:00", true, QVariant(QDateTime(QDate(2024, 5, 17), QTime(8, 30)))},
      {7, "2024-05-17T08:30:00", true, QVariant(QDateTime(QDate(2024, 5, 17), QTime(8, 30)))},
      // An older program's regional forms: a two-digit year lies around today, a four-digit one
      // reads in the short form too.
      {7, "17.12.26 14:05", true, QVariant(QDateTime(QDate(2026, 12, 17), QTime(14, 5)))},
      {7, "17.12.2026 14:05:00", true, QVariant(QDateTime(QDate(2026, 12, 17), QTime(14, 5)))},
      {7, "17.12.99", true, QVariant(QDateTime(QDate(1999, 12, 17), QTime(0, 0)))},
      {7, "Invalid DateTime", false, {}},
      {8, "it's", true, QVariant(QString("it's"))},
      {9, "1", false, {}},
  };
  for (const CASE& c : cases) {
    PROJECTDATALINE line;
    line.type = c.type;
    line.name = "X";
    line.value = QString::fromUtf8(c.value);
    QVariant value;
    QString why;
    EXPECT_EQ(ProjectDataValue(line, value, why), c.ok) << c.type << " " << c.value;
    // Refused rows have no expected value, so only the return value is checked for them.
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.value;
    }
  }
}

TEST(ProjectDataFile, AnyTextValueComesBackUnchanged) {
  // Texts from an alphabet rich in the characters that matter to the format.
  const char16_t alphabet[] = {u'@', u'\n', u';', 0x0001, u'a', u'\r', u'\'', 0x00FC, 0xD83D, u' '};
  // A fixed seed makes each run produce the same texts, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    QString value;
    // Lengths run from 1 to 12. Zero is left out because the reader skips a line with an empty
    // value.
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) value.append(QChar(alphabet[random() % std::size(alphabet)]));
    // The second line shows that the reader finds the next line start even if the text before it
    // contains '@' and a line feed side by side, or ends in '@'. A value cut in two or swallowing
    // its neighbour would change the count of two.
    QByteArray file = FormatProjectDataLine(8, "NAME", value) + FormatProjectDataLine(4, "SUSPIN", "2");
    const PROJECTDATAFILE parsed = ParseProjectDataFile(file);
    ASSERT_EQ(parsed.lines.size(), 2u) << round;
    EXPECT_EQ(parsed.lines[0].value, value) << round;
    EXPECT_EQ(parsed.lines[1].value, "2");
  }
}

TEST(ProjectDataFile, MutatedFilesNeverYieldHalfLines) {
  // The name holds a line feed before an '@', the end mark in reverse, so a small edit can turn it
  // into a real line end.
  QByteArray seed = FormatProjectDataLine(8, "NAME", "Tower A\n@x") + FormatProjectDataLine(4, "ROPECOUNT", "0") +
                    FormatProjectDataLine(6, "RATEDSPEED", "1.600000") + FormatProjectDataLine(7, "D", "2024-01-02");
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    QByteArray bytes = seed;
    // The bound is drawn again on each pass: a round makes at least one edit and at most six, with
    // two or three the most frequent.
    for (int edit = 0; edit < 1 + static_cast<int>(random() % 6); ++edit) {
      // An empty buffer gets position 0, as the remainder by a size of zero is undefined.
      const qsizetype at = bytes.isEmpty() ? 0 : static_cast<qsizetype>(random() % bytes.size());
      switch (random() % 4) {
        case 0: if (!bytes.isEmpty()) bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.remove(at, 1 + random() % 5); break;
        // Inserts the tail of '@', line feed and ';' from a random byte on. An odd start such as 1
        // inserts five bytes and shifts all that follows by half a character.
        case 2: bytes.insert(at, QByteArray("@\0\n\0;\0", 6).mid(static_cast<qsizetype>(random() % 6))); break;
        case 3: bytes.truncate(at); break;
      }
    }
    const PROJECTDATAFILE parsed = ParseProjectDataFile(bytes);
    for (const PROJECTDATALINE& line : parsed.lines) {
      // Whatever the damage, a line that is reported has a name and a value, and its name stops at
      // the first semicolon.
      EXPECT_FALSE(line.name.isEmpty());
      EXPECT_FALSE(line.value.isEmpty());
      EXPECT_FALSE(line.name.contains(';'));
      QVariant value;
      QString why;
      // The outcome is ignored: damaged values may be refused, but the call has to return for any
      // of them.
      ProjectDataValue(line, value, why);
    }
  }
}
