// Buffer simulation file: import of the buffer-calculation program's text export, the
// approach run in front of the stroke, and the file's save and load.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

#include "TestTMLFiles.h"
#include "tml/CTMLFileBufferSimulation.h"

using namespace tmltest;

namespace {
// The import divides the export's force in N by this and multiplies its acceleration in g by it;
// the expected values are computed the same way, so 100 N is looked for as 100 / 9.80665, about
// 10.197.
constexpr double g = 9.80665;

// An export: line 0, the version line 1, the date line 2, header lines 3..13, the column
// line 14, then the data lines.
QByteArray MakeExport(const QByteArray& versionLine, const QByteArray& dateLine, const std::vector<QByteArray>& rows) {
  QByteArray out = "Pufferberechnung Export\r\n";
  out += versionLine + "\r\n";
  out += dateLine + "\r\n";
  for (int i = 3; i <= 13; ++i) out += "Kopfzeile " + QByteArray::number(i) + "\r\n";
  out += "Weg [mm];v [m/s];F [N];a [g];t [s];\r\n";
  for (const QByteArray& row : rows) out += row + "\r\n";
  return out;
}

// The line also holds a house number, a postcode and a date with points, so an import that took
// the first digits it met would not find 1.2.3.
const QByteArray kVersionLine = "Muster Puffertechnik GmbH, Musterweg 1, 12345 Musterstadt      Version 1.2.3 vom 01.02.2007";
const QByteArray kDateLine = "Pufferberechnung am 5.3.2007";

// The first row is at time 0 and only the second row's time varies, which alone decides how long
// the stroke becomes.
QByteArray TwoRows(const char* secondTime) {
  return MakeExport(kVersionLine, kDateLine,
                    {"0.0;1.0;100.0;0.5;0.000;", QByteArray("12.5;0.8;2000.0;-2.0;") + secondTime + ";"});
}

// What a failed import must leave alone: the length, the first stroke sample and the comment. Take
// reads sample 10000, so it is meant for a file that already holds an import.
struct Snapshot {
  int count;
  double first;
  QString comment;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const CTMLFileBufferSimulation& f) {
  return {f.m_Accel.GetCount(), f.m_Distance.GetAt(10000), f.m_Comment.Get()};
}
}  // namespace

TEST(BufferSimulationImport, RowsLandOnePerMillisecondBehindTheApproachRun) {
  struct Case {
    const char* secondTime;
    int samples;
    // The approach run fills samples 0 to 9999. A second row at 0.003 s goes to 10000 + 3 - 1 =
    // 10002, which makes 10003 samples. At 0.001 s the same sum gives 10000, where the first row
    // already stands, so the row moves on to 10001, the same place as for 0.002 s.
    int secondAt;
  } cases[] = {{"0.003", 10003, 10002}, {"0.002", 10002, 10001}, {"0.001", 10002, 10001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondTime);
    CTMLFileBufferSimulation file;
    ASSERT_TRUE(file.ImportTextData(TwoRows(c.secondTime))) << file.LastError().toStdString();
    for (const CTMLItemDoubleArrayEx* a : {&file.m_Distance, &file.m_Speed, &file.m_Force, &file.m_Accel}) {
      EXPECT_EQ(a->GetCount(), c.samples);
      EXPECT_TRUE(a->IsValid());
    }
    // The first row at 10000 and repeated up to the second row.
    for (int k = 10000; k < c.secondAt; ++k) {
      // Distance and speed change sign and distance goes from mm to m (12.5 becomes -0.0125),
      // while force and acceleration keep their sign. The comparison takes -0.0 and 0.0 as equal.
      EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(k), -0.0);
      EXPECT_DOUBLE_EQ(file.m_Speed.GetAt(k), -1.0);
      EXPECT_DOUBLE_EQ(file.m_Force.GetAt(k), 100.0 / g);
      EXPECT_DOUBLE_EQ(file.m_Accel.GetAt(k), 0.5 * g);
    }
    EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(c.secondAt), -0.0125);
    EXPECT_DOUBLE_EQ(file.m_Speed.GetAt(c.secondAt), -0.8);
    EXPECT_DOUBLE_EQ(file.m_Force.GetAt(c.secondAt), 2000.0 / g);
    EXPECT_DOUBLE_EQ(file.m_Accel.GetAt(c.secondAt), -2.0 * g);
    EXPECT_DOUBLE_EQ(file.m_SampleRate.Get(), 1000.0);
    EXPECT_TRUE(file.m_bModified);
  }
}

TEST(BufferSimulationImport, RowsWithinOneMillisecondKeepOnlyTheFirst) {
  CTMLFileBufferSimulation file;
  // The rows at 0.0004 and 0.0009 s share millisecond 0 with the first row, and 0.0015 s shares
  // millisecond 1 with 0.001 s, so distances 1, 2 and 4 must not appear anywhere.
  ASSERT_TRUE(file.ImportTextData(MakeExport(kVersionLine, kDateLine,
                                             {"0;1;0;0;0.000;", "1;1;0;0;0.0004;", "2;1;0;0;0.0009;",
                                              "3;1;0;0;0.001;", "4;1;0;0;0.0015;", "5;1;0;0;1.001;"})));
  // A row of millisecond n lands at sample n - 1 of the stroke.
  EXPECT_EQ(file.m_Distance.GetCount(), 10000 + 1001);
  EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(10000), -0.0);
  EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(10001), -0.003);
  // The value of millisecond 1 is held up to the sample before the next row, so a gap of a second
  // in the export is filled with steps, not with interpolated values.
  EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(10999), -0.003);
  // 1.001 s is millisecond 1001, although 1.001 x 1000 falls just short of 1001 in binary.
  EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(11000), -0.005);
}

TEST(BufferSimulationImport, ApproachRunStandsOneSecondThenAcceleratesToTheFirstRowsSpeed) {
  CTMLFileBufferSimulation file;
  ASSERT_TRUE(file.ImportTextData(TwoRows("0.003")));
  // Exact zeros are expected here, as nothing has been summed up yet. ASSERT ends the test at the
  // first wrong sample instead of printing up to a thousand failures.
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(file.m_Distance.GetAt(k), 0.0) << k;
    ASSERT_EQ(file.m_Speed.GetAt(k), 0.0) << k;
    ASSERT_EQ(file.m_Force.GetAt(k), 0.0) << k;
    ASSERT_EQ(file.m_Accel.GetAt(k), 0.0) << k;
  }
  // The acceleration is ramped over 100 samples, from -0.01 at sample 1000 to -1.0 at 1099. The
  // ramp sums to 50.5, which gives 50.5 / 1000 = 0.0505 m/s of speed before the constant part
  // begins.
  for (int k = 1000; k < 1100; ++k) EXPECT_DOUBLE_EQ(file.m_Accel.GetAt(k), -(k - 999) / 100.0) << k;
  EXPECT_EQ(file.m_Accel.GetAt(1099), -1.0);
  EXPECT_EQ(file.m_Accel.GetAt(1100), -1.0);
  EXPECT_EQ(file.m_Accel.GetAt(1500), -1.0);

  // v grows by a / 1000 per sample and s by v / 1000: the distance is in metres.
  for (int k = 1; k < 10000; ++k) {
    // Speed uses the acceleration of the same sample, and distance the speed just reached, not the
    // one before. Taking the previous sample's value would miss the tolerance during the ramp.
    ASSERT_NEAR(file.m_Speed.GetAt(k) - file.m_Speed.GetAt(k - 1), file.m_Accel.GetAt(k) / 1000.0, 1e-12) << k;
    ASSERT_NEAR(file.m_Distance.GetAt(k) - file.m_Distance.GetAt(k - 1), file.m_Speed.GetAt(k) / 1000.0, 1e-12) << k;
  }
  // It reaches the first row's speed (1 m/s downwards) and coasts.
  EXPECT_NEAR(file.m_Speed.GetAt(9999), -1.0, 0.01);
  EXPECT_EQ(file.m_Accel.GetAt(9999), 0.0);
  // About 2 s to reach 1 m/s, then 7 s at 1 m/s: several metres, not millimetres.
  EXPECT_LT(file.m_Distance.GetAt(9999), -7.0);
  EXPECT_GT(file.m_Distance.GetAt(9999), -9.0);
}

TEST(BufferSimulationImport, HeaderLinesGiveVersionDateAndComment) {
  // A version a.b.c becomes a.bbcc, so 2.3.1 gives V2.0301. A line without three parts, or with
  // nothing after "vom", still gives a valid record, V0.0000, but a two-digit first part leaves
  // the version invalid. A date without a year or with day 32 falls back to 0.0 and stays valid,
  // and none of this makes the import fail.
  struct Case {
    QByteArray versionLine;
    QByteArray dateLine;
    const char* payload;
    bool versionValid;
    COleDateTime date;
  } cases[] = {
      {kVersionLine, kDateLine, "Buffer V1.0203", true, COleDateTime(2007, 3, 5, 0, 0, 0)},
      {"Muster GmbH   Version 2.3.1 vom 1.1.2000", "Titel am 31.12.1999", "Buffer V2.0301", true,
       COleDateTime(1999, 12, 31, 0, 0, 0)},
      {"Muster GmbH   Version 2.3 vom 1.1.2000", "Titel am 31.12.", "Buffer V0.0000", true, COleDateTime(0.0)},
      {"Muster GmbH   Version 1.2.3 vom", "Titel am 32.1.2000", "Buffer V0.0000", true, COleDateTime(0.0)},
      {"Muster GmbH   Version 12.0.0 vom heute", "", "", false, COleDateTime(0.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.versionLine.toStdString());
    CTMLFileBufferSimulation file;
    ASSERT_TRUE(file.ImportTextData(MakeExport(c.versionLine, c.dateLine, {"0;1;0;0;0;", "0;1;0;0;0.001;"})));
    EXPECT_EQ(file.m_Version.IsValid(), c.versionValid);
    // The payload is compared only for a valid version; the last case has none to read.
    if (c.versionValid) {
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.m_Version.GetData()), file.m_Version.GetLength()), c.payload);
    }
    EXPECT_TRUE(file.m_Date.IsValid());
    EXPECT_EQ(file.m_Date.Get(), c.date);
    EXPECT_TRUE(file.m_Comment.Get().startsWith(QString::fromLatin1(c.versionLine) + "\r\n" +
                                                QString::fromLatin1(c.dateLine) + "\r\nKopfzeile 3\r\n"));
    EXPECT_TRUE(file.m_Comment.Get().endsWith("Kopfzeile 13\r\n"));
    EXPECT_FALSE(file.m_Comment.Get().contains("Export"));  // line 0
    // The search is case-sensitive, so the "Musterweg" of the first version line does not count as
    // the column line's "Weg".
    EXPECT_FALSE(file.m_Comment.Get().contains("Weg"));     // line 14
  }
}

TEST(BufferSimulationImport, HeaderTextIsWindows1252) {
  CTMLFileBufferSimulation file;
  // The literal is split after \xFC because the following "f" is a hex digit and would otherwise
  // become part of the escape.
  ASSERT_TRUE(file.ImportTextData(MakeExport("Pr\xFC" "fstelle Version 1.0.0 vom x", kDateLine, {"0;1;0;0;0;", "0;1;0;0;0.001;"})));
  EXPECT_TRUE(file.m_Comment.Get().startsWith(QString::fromUtf8("Prüfstelle")));
}

TEST(BufferSimulationImport, LinesWithoutFiveNumbersAreSkipped) {
  CTMLFileBufferSimulation file;
  // Skipped are a line of four numbers, plain text, a decimal comma and an empty line. Blanks
  // around numbers and a missing last semicolon are accepted, so the row at 0.002 s counts and
  // lands at 10001.
  ASSERT_TRUE(file.ImportTextData(MakeExport(kVersionLine, kDateLine,
                                             {"0;1;0;0;0;", "1;2;3;4;", "Ende der Tabelle", "1,5;1;0;0;0.001;",
                                              "", "  7; 1;0;0; 0.002"})));
  ASSERT_EQ(file.m_Distance.GetCount(), 10002);
  EXPECT_DOUBLE_EQ(file.m_Distance.GetAt(10001), -0.007);
}

TEST(BufferSimulationImport, BadExportsFailAndChangeNothing) {
  struct Case {
    const char* name;
    std::vector<QByteArray> rows;
  } cases[] = {
      {"one row", {"0;1;0;0;0;"}},
      {"no rows", {}},
      {"not a number", {"0;1;0;0;0;", "nan;1;0;0;0.001;"}},
      {"infinite time", {"0;1;0;0;0;", "0;1;0;0;inf;"}},
      {"negative time", {"0;1;0;0;-0.001;", "0;1;0;0;0.001;"}},
      {"decreasing time", {"0;1;0;0;0.005;", "0;1;0;0;0.004;"}},
      {"absurd duration", {"0;1;0;0;0;", "0;1;0;0;1e9;"}},
  };
  CTMLFileBufferSimulation file;
  ASSERT_TRUE(file.ImportTextData(TwoRows("0.003")));
  // The successful import above set the flag; it is cleared so that a failed import that sets it
  // again shows up.
  file.m_bModified = false;
  const Snapshot before = Take(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The date line differs from the first import's, so a date written before the rows were
    // checked would be noticed below.
    EXPECT_FALSE(file.ImportTextData(MakeExport(kVersionLine, "Titel am 1.1.2001", c.rows)));
    EXPECT_FALSE(file.LastError().isEmpty());
    EXPECT_TRUE(Take(file) == before);
    EXPECT_EQ(file.m_Date.Get(), COleDateTime(2007, 3, 5, 0, 0, 0));
    EXPECT_FALSE(file.m_bModified);
  }
  EXPECT_FALSE(file.ImportText("/nonexistent/export.txt"));
  EXPECT_FALSE(file.LastError().isEmpty());
  EXPECT_TRUE(Take(file) == before);
  EXPECT_FALSE(file.ImportTextData(QByteArray(100000, 'x')));  // one overlong line
}

TEST(BufferSimulationFile, SavesRecordsInOrderAndLoadsThemBack) {
  QTemporaryDir dir;
  const QString exportPath = dir.filePath("export.txt");
  ASSERT_TRUE(WriteFile(exportPath, TwoRows("0.003")));
  CTMLFileBufferSimulation file;
  ASSERT_TRUE(file.ImportText(exportPath));
  const QString path = dir.filePath("buffer.tml");
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();

  const QByteArray bytes = ReadFile(path);
  qsizetype last = -1;
  for (const char* tag : {"<\x0E\x00\x00\x00Version>Buffer V1.0203", "Date>", "Comment>", "Samplerate>", "Distance>",
                          "Speed>", "Force>", "Accel>", "EndOfFile>"}) {
    // The first tag holds NUL bytes, at which a plain C string would end. Its first five bytes,
    // "<" and the four length bytes, are therefore taken by count and the rest as text; 0x0E is
    // 14, the length of "Buffer V1.0203".
    const QByteArray want = tag[0] == '<' ? QByteArray(tag, 5) + (tag + 5) : QByteArray(tag);
    const qsizetype at = bytes.indexOf(want);
    // A missing tag gives -1, which is never above `last`, so this one check covers both presence
    // and order.
    ASSERT_GT(at, last) << tag;
    last = at;
  }
  EXPECT_TRUE(bytes.endsWith(QByteArray("<\0\0\0\0EndOfFile>", 15)));
  // 10003 samples of 8 bytes each.
  EXPECT_NE(bytes.indexOf(QByteArray("<\x98\x38\x01\x00" "Accel>", 11)), -1);

  CTMLFileBufferSimulation loaded;
  ASSERT_TRUE(loaded.Load(path)) << loaded.LastError().toStdString();
  EXPECT_FLOAT_EQ(loaded.m_Version.GetVersion(), 1.0203f);
  EXPECT_EQ(loaded.m_Date.Get(), COleDateTime(2007, 3, 5, 0, 0, 0));
  EXPECT_EQ(loaded.m_Comment.Get(), file.m_Comment.Get());
  EXPECT_DOUBLE_EQ(loaded.m_SampleRate.Get(), 1000.0);
  for (auto [a, b] : {std::pair{&loaded.m_Distance, &file.m_Distance}, std::pair{&loaded.m_Speed, &file.m_Speed},
                      std::pair{&loaded.m_Force, &file.m_Force}, std::pair{&loaded.m_Accel, &file.m_Accel}}) {
    ASSERT_EQ(a->GetCount(), 10003);
    // The comparison is exact, because the samples must come back from the file without any
    // rounding.
    for (int k = 0; k < a->GetCount(); ++k) ASSERT_EQ(a->GetAt(k), b->GetAt(k)) << k;
  }
  EXPECT_FALSE(loaded.m_bModified);
}

TEST(BufferSimulationFile, SaveNeedsVersionAndDate) {
  QTemporaryDir dir;
  CTMLFileBufferSimulation file;
  EXPECT_FALSE(file.Save(dir.filePath("empty.tml")));
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.tml")));

  // The import succeeds and the date is good, so it is the invalid version alone that must stop
  // the save, and no file may be left behind.
  ASSERT_TRUE(file.ImportTextData(MakeExport("X Version 10.0.0 vom heute", kDateLine, {"0;1;0;0;0;", "0;1;0;0;0.001;"})));
  EXPECT_FALSE(file.m_Version.IsValid());
  EXPECT_FALSE(file.Save(dir.filePath("v10.tml")));
  EXPECT_FALSE(QFile::exists(dir.filePath("v10.tml")));
}

TEST(BufferSimulationFile, LoadNeedsTheVersionRecordAndTheEndRecord) {
  const QByteArray version = Record("Version", "Buffer V1.5000");
  const QByteArray date = Record("Date", QByteArray(12, '\0'));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool loads;
  } cases[] = {
      {"complete", version + date + Record("Unknown", "x") + kEndRecord, true},
      {"records in another order", date + Record("Samplerate", QByteArray("\0\0\0\0\0\x40\x8F\x40", 8)) + version + kEndRecord, true},
      {"no version", date + kEndRecord, false},
      {"short version", Record("Version", "Buffer V1.50") + kEndRecord, false},
      {"no end record", version + date, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("b.tml");
    ASSERT_TRUE(WriteFile(path, c.bytes));
    CTMLFileBufferSimulation file;
    EXPECT_EQ(file.Load(path), c.loads);
    if (c.loads) {
      EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 1.5f);
    }
  }
}
