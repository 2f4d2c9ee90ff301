// The force-device file and the pressure-sensor file: records, saves, streamed recordings,
// pressure frames and the pressure sensor's record.
#include <gtest/gtest.h>

#include <QTemporaryDir>


#include "TestDOVFiles.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileBRKForce.h"

using namespace tmltest;
using namespace dovtest;

namespace {

// Latin-1 text turned into UTF-16 bytes, the form in which the "Serial", "Comment" and "ID_Index"
// payloads are compared. "Version" holds plain 8-bit text and does not go through here.
QByteArray Wide(const char* text) { return Utf16(QString::fromLatin1(text)); }

// DATE as float64 followed by the int32 status.
QByteArray OleDate(double date, std::int32_t status = 0) {
  // Twelve bytes in all. Status 0 marks a valid date; the sensor test passes 1 to get an invalid
  // one.
  return F64LE({date}) + LE32({status});
}

// 'D', frame word, 20 big-endian samples, CR LF.
QByteArray Frame(std::uint16_t first, std::uint16_t step = 1, const char* tail = "\r\n") {
  // A frame is 1 + 2 + 40 + 2 = 45 bytes, which is where the payload sizes 45 and 90 in the tests
  // come from.
  QByteArray out;
  out.append('D');
  out.append('\x12');
  out.append('\x34');
  for (int i = 0; i < 20; ++i) {
    // Sample i is first + i * step, cut to 16 bits, so Frame(4950, 100) ends with 4950 + 1900 =
    // 6850.
    const auto v = static_cast<std::uint16_t>(first + i * step);
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
  }
  // Exactly two bytes are copied whatever the string length, so a tail must have at least two
  // characters. Another pair, such as LF CR, makes a bad frame.
  out.append(tail, 2);
  return out;
}

// Sets the header fields shared by the save and streaming tests, leaving range, ID and comment
// unset. It returns void because ASSERT macros need that; a failure here leaves only this helper,
// and the calling test runs on.
void FillForceHeader(CTMLFileBRKForce& file) {
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2025, 6, 1, 9, 30, 0)));
  ASSERT_TRUE(file.m_Serial.Set("021500000123"));
  ASSERT_TRUE(file.m_Factor.Set(2.5));
  ASSERT_TRUE(file.m_Tare.Set(-0.25));
}

}  // namespace

TEST(ForceFile, SaveWritesItsOrderAndLoadReadsItBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTMLFileBRKForce file;
  // A new file object already has three constants, all readable, yet having them does not make the
  // record valid for saving.
  EXPECT_EQ(file.m_ConverterConstants.GetCount(), 3);
  EXPECT_DOUBLE_EQ(file.m_ConverterConstants.GetAt(2), 0.0);
  FillForceHeader(file);
  ASSERT_TRUE(file.m_ID.SetID("HALL A"));
  ASSERT_TRUE(file.m_Comment.Set("c"));
  const QByteArray samples = F64LE({1.5, -2.0, 1000.25});
  // Three float64 samples of 8 bytes each give the 24.
  ASSERT_TRUE(file.m_Measurement.SetPayload(samples.constData(), 24));
  ASSERT_TRUE(file.m_Measurement.Decode());
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();

  // No "Range" (never set) and no "ConverterConstants" (never marked valid).
  const QByteArray expected = Record("Version", "V1.00\r\n") + Record("DateTime", Digits("250601093000")) +
                              Record("Serial", Wide("021500000123")) + Record("Factor", F64LE({2.5})) +
                              Record("Tare", F64LE({-0.25})) + Record("Comment", Wide("c")) +
                              Record("ID_Index", Wide("HALL A          ")) + Record("Measurement", samples) +
                              kEndRecord;
  // Comparing the whole file byte for byte pins the record order, the padding of the ID to 16
  // characters and the absence of unset records.
  EXPECT_EQ(ReadFile(path), expected);

  CTMLFileBRKForce reread;
  ASSERT_TRUE(reread.Load(path)) << reread.LastError().toStdString();
  EXPECT_EQ(reread.m_Serial.Get(), "021500000123");
  EXPECT_DOUBLE_EQ(reread.m_Factor.Get(), 2.5);
  EXPECT_FALSE(reread.m_Range.IsValid());
  // The padding spaces written after the ID are gone again once it is read back.
  EXPECT_EQ(reread.m_ID.GetID(), "HALL A");
  ASSERT_EQ(reread.m_Measurement.GetSampleCount(), 3u);
  EXPECT_DOUBLE_EQ(reread.m_Measurement.GetValue(2), 1000.25);
  // Index 3 is one past the last sample and answers 0 instead of failing.
  EXPECT_DOUBLE_EQ(reread.m_Measurement.GetValue(3), 0.0);
  EXPECT_EQ(reread.m_strPath, path);
}

// The measurement comes before version and date here, so loading must not depend on the header
// being read first. A missing "Factor" leaves that item invalid without failing the load.
TEST(ForceFile, RecordsInAnyOrderWithConverterConstantsLoad) {
  // Records are matched by tag; an unknown record is skipped.
  const QByteArray bytes = Record("Measurement", F64LE({7.0})) + Record("ConverterConstants", F64LE({1, 2, 3})) +
                           Record("Other", "xyz") + Record("DateTime", Digits("250601093000")) +
                           Record("Version", "V1.10\r\n") + Record("Range", F64LE({50.0})) + kEndRecord;
  CTMLFileBRKForce file;
  ASSERT_TRUE(file.ParseBytes(bytes, 0)) << file.LastError().toStdString();
  EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 1.1f);
  EXPECT_DOUBLE_EQ(file.m_ConverterConstants.GetAt(1), 2.0);
  EXPECT_DOUBLE_EQ(file.m_Range.Get(), 50.0);
  EXPECT_FALSE(file.m_Factor.IsValid());
  EXPECT_DOUBLE_EQ(file.m_Measurement.GetValue(0), 7.0);
}

TEST(ForceFile, FilesThatDoNotLoad) {
  // Version and date together are enough of a header, so the cases that use it fail only through
  // their own defect.
  const QByteArray header = Record("Version", "V1.00\r\n") + Record("DateTime", Digits("250601093000"));
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The third argument of Record replaces the stated length: 0 imitates a recording whose length
  // was never patched, and 4000 claims far more than the 8 bytes that follow.
  const Case cases[] = {
      {"no end record (recording cut off)", header + Record("Measurement", F64LE({1.0}), 0) + F64LE({1.0})},
      {"no version", Record("DateTime", Digits("250601093000")) + kEndRecord},
      {"length past the end", header + Record("Measurement", F64LE({1.0}), 4000) + kEndRecord},
  };
  for (const Case& c : cases) {
    CTMLFileBRKForce file;
    EXPECT_FALSE(file.ParseBytes(c.bytes, 0xFFFFFFFF)) << c.name;
  }
}

// The version alone is not enough to save. The refusal must also leave no empty or partial file at
// the path.
TEST(ForceFile, SaveWithoutDateWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.TML");
  CTMLFileBRKForce file;
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  EXPECT_FALSE(file.Save(path));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(file.WriteEndOfFile());  // nothing open
}

TEST(ForceFile, StreamedRecordingFinishedByTheCaller) {
  QTemporaryDir dir;
  const QString path = dir.filePath("force.tmp");
  // The existing content makes it visible when the target is replaced.
  ASSERT_TRUE(WriteFile(path, "older file"));
  CTMLFileBRKForce file;
  FillForceHeader(file);
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  std::uint32_t bytes = 0;
  QByteArray appended;
  for (int i = 0; i < 100; ++i) {
    const QByteArray one = F64LE({i * 0.5});
    ASSERT_TRUE(file.Write(one));
    appended += one;
    // The caller keeps the byte count itself, since PatchLength needs it at the end: 100 samples
    // of 8 bytes give 800.
    bytes += 8;
  }
  // Until the file is closed the target keeps what it held.
  EXPECT_EQ(ReadFile(path), "older file");
  // The date moves from 09:30:00 to 09:31:40 after the header has been written. Its 12 digits keep
  // their length, so the record can be rewritten in place without shifting what follows.
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2025, 6, 1, 9, 31, 40)));
  ASSERT_TRUE(file.m_DateTime.Rewrite(file));
  ASSERT_TRUE(file.m_Measurement.PatchLength(file, bytes));
  // The date rewrite and the length patch touch earlier parts of the file, yet the end record must
  // still land behind the last sample. Close comes last because only then does the target take the
  // new content.
  ASSERT_TRUE(file.WriteEndOfFile());
  ASSERT_TRUE(file.Close());

  const QByteArray expected = Record("Version", "V1.00\r\n") + Record("DateTime", Digits("250601093140")) +
                              Record("Serial", Wide("021500000123")) + Record("Factor", F64LE({2.5})) +
                              Record("Tare", F64LE({-0.25})) + Record("Measurement", appended) + kEndRecord;
  EXPECT_EQ(ReadFile(path), expected);
  CTMLFileBRKForce reread;
  ASSERT_TRUE(reread.Load(path));
  EXPECT_EQ(reread.m_Measurement.GetSampleCount(), 100u);
  EXPECT_DOUBLE_EQ(reread.m_Measurement.GetValue(99), 49.5);
}

TEST(PressureFile, RawCountsToKilopascal) {
  struct Case {
    std::uint16_t raw;
    double kPa;
  };
  // kPa = (raw - 4950) * 250 / 52624 * 100. Raw 4950 is the zero point and 57574 lies 52624 counts
  // above it, giving 25000. Raw 0 gives about -2351.6 and 65535 about 28782, so results outside 0
  // to 25000 are not clamped.
  const Case cases[] = {{4950, 0.0}, {57574, 25000.0}, {0, -4950.0 * 250.0 / 52624.0 * 100.0}, {65535, 60585.0 * 250.0 / 52624.0 * 100.0}};
  for (const Case& c : cases) {
    CTMLBQ1ItemContinousData item;
    // Step 0 makes all 20 samples equal, so index 7 reads exactly the raw value of the case.
    QByteArray frame = Frame(c.raw, 0);
    ASSERT_TRUE(item.SetPayload(frame.constData(), 45));
    ASSERT_TRUE(item.Decode());
    EXPECT_DOUBLE_EQ(item.GetValue(7), c.kPa) << c.raw;
  }
}

TEST(PressureFile, SamplesOfWholeGoodFramesOnly) {
  // Frame 0 good, frame 1 with LF CR, frame 2 good, then 10 bytes of a cut frame.
  const QByteArray payload = Frame(4950, 100) + Frame(4950, 100, "\n\r") + Frame(5000) + Frame(6000).left(10);
  CTMLBQ1ItemContinousData item;
  ASSERT_TRUE(item.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
  // After decoding, sample 1 is 5050 counts and no longer 0, so this zero can only come from the
  // missing Decode.
  EXPECT_DOUBLE_EQ(item.GetValue(1), 0.0);  // not decoded yet
  ASSERT_TRUE(item.Decode());
  // The bad frame still counts: 3 whole frames of 20 samples. Only the 10 cut bytes are dropped.
  EXPECT_EQ(item.GetSampleCount(), 60u);
  EXPECT_DOUBLE_EQ(item.GetValue(0), 0.0);
  EXPECT_DOUBLE_EQ(item.GetValue(19), 1900.0 * 250.0 / 52624.0 * 100.0);
  // Samples of the bad frame answer 0 but keep their indexes, so later samples do not move forward
  // in time.
  for (std::uint32_t i = 20; i < 40; ++i) EXPECT_DOUBLE_EQ(item.GetValue(i), 0.0) << i;
  // Index 41 is sample 1 of frame 2, raw 5001, which is 51 counts above the zero point.
  EXPECT_DOUBLE_EQ(item.GetValue(41), 51.0 * 250.0 / 52624.0 * 100.0);
  EXPECT_DOUBLE_EQ(item.GetValue(60), 0.0);
  // The largest index must be refused too, not wrapped round into the payload by the offset
  // arithmetic.
  EXPECT_DOUBLE_EQ(item.GetValue(0xFFFFFFFFu), 0.0);

  // 100 bytes: two frames; samples from 40 on answer 0.
  CTMLBQ1ItemContinousData two;
  const QByteArray hundred = (Frame(5000) + Frame(5000) + Frame(5000)).left(100);
  ASSERT_TRUE(two.SetPayload(hundred.constData(), 100));
  ASSERT_TRUE(two.Decode());
  // Index 39 is the last sample of the second frame, raw 5019, so it cannot be 0 by value. Index
  // 40 would fall in the 10 leftover bytes.
  EXPECT_NE(two.GetValue(39), 0.0);
  EXPECT_DOUBLE_EQ(two.GetValue(40), 0.0);
}

namespace {
// Builds a loadable file in which the calibration date and the serial can be left out and the
// production date made invalid, one condition at a time.
QByteArray PressureFile(bool calib, bool serial, std::int32_t prodStatus = 0) {
  QByteArray out = Record("Version", "V2.00\r\n") + Record("DateTime", Digits("250301120000"));
  if (calib) out += Record("CalibDate", OleDate(45000.0));
  out += Record("ProdDate", OleDate(44000.0, prodStatus));
  if (serial) out += Record("Serial", Wide("011600ABCDEF"));
  // The explicit size 8 is needed because the bytes contain zeros, at which a plain C string would
  // end. They read as two little-endian 32-bit values, 1 and 0xFFFFFFFF.
  out += Record("Measurement", Frame(5000)) + Record("Ombr4", QByteArray("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8)) +
         kEndRecord;
  return out;
}
}  // namespace

TEST(PressureFile, SensorRecordNeedsSerialVersionAndValidDates) {
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.ParseBytes(PressureFile(true, true), 0xFFFFFFFF)) << file.LastError().toStdString();
  ASSERT_TRUE(file.m_bSensorAdded);
  ASSERT_EQ(file.m_arrSensorItems.GetSize(), 1);
  SENSORREPORTITEM s = *file.m_arrSensorItems.GetAt(0);
  EXPECT_EQ(s.serial, "011600ABCDEF");
  EXPECT_EQ(s.version, "2.00");
  // Day 45000 counted from 1899-12-30 is 2023-03-15. The last use date is taken from the file's
  // own "DateTime".
  EXPECT_EQ(s.calibDate, QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
  EXPECT_EQ(s.lastUseDate, QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
  EXPECT_EQ(file.m_Ombr4.GetCount(), 2);
  EXPECT_EQ(file.m_Ombr4.GetAt(1), 0xFFFFFFFFu);

  // Without "CalibDate": the zero date.
  ASSERT_TRUE(file.ParseBytes(PressureFile(false, true), 0xFFFFFFFF));
  // The same object is parsed again and still holds one sensor, so each parse replaces the list
  // instead of adding to it.
  ASSERT_EQ(file.m_arrSensorItems.GetSize(), 1);
  EXPECT_EQ(file.m_arrSensorItems.GetAt(0)->calibDate, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

  // Without "Serial", or with an invalid production date: the file loads, no sensor.
  for (const QByteArray& bytes : {PressureFile(true, false), PressureFile(true, true, 1)}) {
    ASSERT_TRUE(file.ParseBytes(bytes, 0xFFFFFFFF));
    // The object held a sensor from the previous parse, so the flag and the list must both be
    // reset.
    EXPECT_FALSE(file.m_bSensorAdded);
    EXPECT_EQ(file.m_arrSensorItems.GetSize(), 0);
  }
}

TEST(PressureFile, SaveAndStreamedRecording) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.TML");
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.m_Version.SetVersion(2.0f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2025, 3, 1, 12, 0, 0)));
  ASSERT_TRUE(file.m_ID.SetID("H1"));
  EXPECT_FALSE(file.Save(path));  // no measurement
  ASSERT_TRUE(file.m_Serial.Set("011600ABCDEF"));
  ASSERT_TRUE(file.m_ProdDate.Set(44000.0, 0));
  const QByteArray frames = Frame(5000) + Frame(6000);
  ASSERT_TRUE(file.m_Measurement.SetPayload(frames.constData(), 90));
  ASSERT_TRUE(file.m_Measurement.Decode());
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  const QByteArray id = Wide("H1              ");
  // Here "ID_Index" follows the measurement, unlike in the force file.
  EXPECT_EQ(ReadFile(path), Record("Version", "V2.00\r\n") + Record("DateTime", Digits("250301120000")) +
                                Record("ProdDate", OleDate(44000.0)) + Record("Serial", Wide("011600ABCDEF")) +
                                Record("Measurement", frames) + Record("ID_Index", id) + kEndRecord);

  ASSERT_TRUE(file.m_Comment.Set("x"));
  // The object still holds the payload of the earlier save. The expected bytes contain the frames
  // once, so only what Write appends ends up in the measurement.
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  ASSERT_TRUE(file.Write(frames));
  // One call with the byte count, 2 * 45 = 90, does what the force test does in separate steps:
  // length, end record and close.
  ASSERT_TRUE(file.EndStreamingSave(90)) << file.LastError().toStdString();
  // When streaming, "ID_Index" moves ahead of the measurement, which has to be the last record
  // before the end so that it can grow.
  EXPECT_EQ(ReadFile(path), Record("Version", "V2.00\r\n") + Record("DateTime", Digits("250301120000")) +
                                Record("ID_Index", id) + Record("ProdDate", OleDate(44000.0)) +
                                Record("Serial", Wide("011600ABCDEF")) + Record("Comment", Wide("x")) +
                                Record("Measurement", frames) + kEndRecord);
  CTMLFileBQ1 reread;
  ASSERT_TRUE(reread.Load(path, 0xFFFFFFFF));
  EXPECT_TRUE(reread.m_bSensorAdded);
  // Index 20 is the first sample of the second frame: 6000 - 4950 = 1050 counts.
  EXPECT_DOUBLE_EQ(reread.m_Measurement.GetValue(20), 1050.0 * 250.0 / 52624.0 * 100.0);
}
