// The record loop of Parse in its two forms: record selection, skipping, the end record,
// and bad input that must answer false without crashing or allocating what a length claims.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestTMLFiles.h"

using namespace tmltest;

namespace {
// Has the bit of every item set. Tests that pass a smaller mask leave some records unselected;
// 0x200 alone also drops the demand for a valid version.
constexpr std::uint32_t kAll = 0xFFFFFFFF;

// The payloads of ID_Index and Comment are two bytes per character, low byte first. Their size is
// given explicitly because the embedded zeros would end a plain C string after "A".
QByteArray CompleteFile() {
  return kVersion100 + Record("DateTime", "240229131415") + Record("ID_Index", QByteArray("A\0B\0", 4)) +
         Record("Measurement", Samples(10)) + Record("Comment", QByteArray("h\0i\0", 4)) + kEndRecord;
}
}  // namespace

TEST(TMLRecordLoop, SmallestDeviceFileLoads) {
  const QByteArray bytes = kVersion100 + kEndRecord;
  // 20 bytes of version record plus 15 of end record. Other tests build on both sizes.
  ASSERT_EQ(bytes.size(), 35);
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  ASSERT_TRUE(WriteFile(path, bytes));
  CTestDeviceFile file;
  EXPECT_TRUE(file.Load(path, kAll)) << file.LastError().toStdString();
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.0f);
  EXPECT_EQ(file.m_strPath, path);
  EXPECT_EQ(file.m_nEndSteps, 1);
}

TEST(TMLRecordLoop, CompleteFileReadsEveryRecord) {
  CTestDeviceFile file;
  ASSERT_TRUE(file.ParseBytes(CompleteFile(), kAll)) << file.LastError().toStdString();
  // The twelve digits are two each for year, month, day, hour, minute and second: 24 02 29 13 14
  // 15. The date is a leap day, so a decoder that gives February 28 days fails here.
  EXPECT_EQ(file.m_DateTime.GetDateTime().ToQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
  EXPECT_EQ(file.m_ID.Get(), "AB");
  EXPECT_EQ(file.m_Measurement.GetCount(), 10);
  // Samples counts up from 0, so the tenth value is 9; a wrong sample width or start offset would
  // show here.
  EXPECT_EQ(file.m_Measurement.GetAt(9), 9);
  EXPECT_EQ(file.m_Comment.Get(), "hi");
}

// The device form needs an end record, so empty input fails whatever the flags. The open form
// takes the end of the data as a normal end, and its answer then depends on the version alone:
// demanded with kAll, not with 0x200.
TEST(TMLRecordLoop, EmptyFileAnswersPerForm) {
  CTestDeviceFile device;
  EXPECT_FALSE(device.ParseBytes(QByteArray(), kAll));
  EXPECT_FALSE(device.ParseBytes(QByteArray(), 0x200));
  CTestOpenFile open;
  EXPECT_FALSE(open.ParseBytes(QByteArray(), kAll));
  EXPECT_TRUE(open.ParseBytes(QByteArray(), 0x200));
}

TEST(TMLRecordLoop, FileWithoutEndRecordLoadsOnlyInTheOpenForm) {
  QByteArray bytes = CompleteFile();
  // Removes exactly the 15-byte end record, so the data stops on a record boundary and nothing but
  // the end record is missing.
  bytes.chop(15);
  CTestDeviceFile device;
  EXPECT_FALSE(device.ParseBytes(bytes, kAll));
  EXPECT_TRUE(device.m_Measurement.IsValid());  // records before the cut were read
  CTestOpenFile open;
  EXPECT_TRUE(open.ParseBytes(bytes, kAll));
  EXPECT_EQ(open.m_Comment.Get(), "hi");
}

TEST(TMLRecordLoop, OpenFormSkipsTheEndRecordAndReadsOn) {
  const QByteArray bytes = kVersion100 + kEndRecord + Record("Comment", QByteArray("x\0", 2));
  CTestOpenFile open;
  ASSERT_TRUE(open.ParseBytes(bytes, kAll));
  EXPECT_EQ(open.m_Comment.Get(), "x");
  CTestDeviceFile device;
  ASSERT_TRUE(device.ParseBytes(bytes, kAll));
  EXPECT_FALSE(device.m_Comment.IsValid());  // reading stopped at the end record
}

// Skipping relies on the length field alone. ID_Index stands last, so it is read correctly only if
// each skip before it, including the one over the empty tag, lands on the next '<'.
TEST(TMLRecordLoop, UnselectedAndUnknownRecordsAreSkipped) {
  const QByteArray bytes = kVersion100 + Record("Unknown", "payload") + Record("Measurement", Samples(4)) +
                           Record("", "empty tag") + Record("ID_Index", QByteArray("Z\0", 2)) + kEndRecord;
  CTestOpenFile file;
  ASSERT_TRUE(file.ParseBytes(bytes, 0x1 | 0x200));
  EXPECT_EQ(file.m_ID.Get(), "Z");
  EXPECT_FALSE(file.m_Measurement.IsValid());
  EXPECT_EQ(file.m_Measurement.GetLength(), 0u);  // as Clear left it
}

TEST(TMLRecordLoop, EndRecordNeedsAValidVersionOnlyWhenItsBitIsSet) {
  const QByteArray noVersion = Record("Comment", QByteArray("x\0", 2)) + kEndRecord;
  // The payload has the usual length but starts with X instead of V, so the record is present and
  // still gives no valid version.
  const QByteArray badVersion = Record("Version", "X1.00\r\n") + kEndRecord;
  CTestDeviceFile file;
  EXPECT_FALSE(file.ParseBytes(noVersion, kAll));
  EXPECT_TRUE(file.ParseBytes(noVersion, 0x200));
  EXPECT_FALSE(file.ParseBytes(badVersion, kAll));
  EXPECT_TRUE(file.ParseBytes(badVersion, 0x200));
  CTestOpenFile open;
  EXPECT_FALSE(open.ParseBytes(badVersion, kAll));
  EXPECT_TRUE(open.ParseBytes(badVersion, 0x200));
}

// Both objects are used twice on purpose. Each parse has to drop the version state of the one
// before, or the second input would pass on a version it does not contain.
TEST(TMLRecordLoop, VersionOfThePreviousFileDoesNotCount) {
  const QByteArray noVersion = Record("Comment", QByteArray("x\0", 2)) + kEndRecord;
  CTestDeviceFile device;
  ASSERT_TRUE(device.ParseBytes(kVersion100 + kEndRecord, kAll));
  EXPECT_FALSE(device.ParseBytes(noVersion, kAll));
  CTestOpenFile open;
  ASSERT_TRUE(open.ParseBytes(kVersion100, kAll));
  EXPECT_FALSE(open.ParseBytes(noVersion, kAll));
}

// An empty payload is valid for Measurement, which then has no samples, but not for DateTime,
// which has no digits to decode. The load still succeeds: an item that fails to decode does not
// fail the file.
TEST(TMLRecordLoop, ZeroLengthRecordIsReadAndDecoded) {
  CTestDeviceFile file;
  ASSERT_TRUE(file.ParseBytes(kVersion100 + Record("Measurement", QByteArray()) + Record("DateTime", "") + kEndRecord,
                              kAll));
  EXPECT_TRUE(file.m_Measurement.IsValid());
  EXPECT_EQ(file.m_Measurement.GetCount(), 0);
  EXPECT_FALSE(file.m_DateTime.IsValid());
}

TEST(TMLRecordLoop, BadInputAnswersFalseInBothForms) {
  // One tag on each side of the length limit. The longer one fails in the open form too, since it
  // is a malformed header and not a record cut off by the end of the data.
  const QByteArray tag255(255, 'T');
  const QByteArray tag256(256, 'T');
  struct Case {
    const char* name;
    QByteArray bytes;
    std::uint32_t flags;
    bool openForm;  // what the open form answers: a record cut off by the end of the file,
                    // in its header or its payload, ends its loop, which answers as at the
                    // end of the file
  };
  // The third argument of Record is the length written in the header, whatever the payload really
  // holds: Samples(4) is 8 bytes, so a claim of 9 is one too many. 0xFFFFFFF0 also tests for
  // overflow: the payload starts at 20 + 17 = 37, and 37 + 0xFFFFFFF0 in 32 bits wraps to 21,
  // which would seem to lie inside the file.
  const Case cases[] = {
      {"selected payload longer than the file", kVersion100 + Record("Measurement", Samples(4), 0xFFFFFFF0), kAll, true},
      {"skipped payload longer than the file", kVersion100 + Record("Measurement", Samples(4), 0xFFFFFFF0), 0x1, true},
      {"unknown payload longer than the file", kVersion100 + Record("Other", "abc", 4), kAll, true},
      {"selected record cut short by one byte", kVersion100 + Record("Measurement", Samples(4), 9), kAll, true},
      {"cut-off record and no version", Record("Measurement", Samples(4), 9), kAll, false},
      {"tag of 256 characters", kVersion100 + Record(std::string_view(tag256.constData(), 256), "x"), kAll, false},
      {"tag without '>'", kVersion100 + QByteArray("<\x01\x00\x00\x00Measurement", 16), kAll, true},
      {"length cut short", kVersion100 + QByteArray("<\x01\x00", 3), kAll, true},
      {"nothing after the length", kVersion100 + QByteArray("<\x01\x00\x00\x00", 5), kAll, true},
      {"header cut short and no version", QByteArray("<\x01\x00", 3), kAll, false},
  };
  for (const Case& c : cases) {
    // New objects for each case, so that HasBuffer cannot answer true because of an earlier parse.
    CTestDeviceFile device;
    EXPECT_FALSE(device.ParseBytes(c.bytes, c.flags)) << c.name;
    EXPECT_FALSE(device.LastError().isEmpty()) << c.name;
    EXPECT_FALSE(device.m_Measurement.IsValid()) << c.name;
    EXPECT_FALSE(device.m_Measurement.HasBuffer()) << c.name << ": nothing allocated for the claimed length";
    CTestOpenFile open;
    EXPECT_EQ(open.ParseBytes(c.bytes, c.flags), c.openForm) << c.name;
    // The open form reports the cut-off record here even when it answers true, so a caller must
    // judge by the return value and not by an empty error text.
    EXPECT_FALSE(open.LastError().isEmpty()) << c.name;
    EXPECT_FALSE(open.m_Measurement.IsValid()) << c.name;
    EXPECT_FALSE(open.m_Measurement.HasBuffer()) << c.name;
  }
  // The longest tag a reader accepts is 255 characters.
  CTestDeviceFile device;
  EXPECT_TRUE(device.ParseBytes(kVersion100 + Record(std::string_view(tag255.constData(), 255), "x") + kEndRecord, kAll));
}

TEST(TMLRecordLoop, ErrorNamesTheRecordAndItsOffset) {
  CTestDeviceFile file;
  ASSERT_FALSE(file.ParseBytes(kVersion100 + Record("Measurement", Samples(4), 1000), kAll));
  // The offset is that of the record's opening '<', right behind the 20-byte version record.
  EXPECT_TRUE(file.LastError().contains("offset 20")) << file.LastError().toStdString();
  EXPECT_TRUE(file.LastError().contains("Measurement")) << file.LastError().toStdString();
}

TEST(TMLRecordLoop, DeviceFormNeedsARecordAtEveryStep) {
  CTestDeviceFile file;
  EXPECT_FALSE(file.ParseBytes(kVersion100 + QByteArray("garbage"), kAll));
  EXPECT_FALSE(file.ParseBytes(QByteArray("garbage"), kAll));
  CTestOpenFile open;
  // The version was already read and the open form does not insist on an end record, so trailing
  // bytes without any '<' do not make it fail.
  EXPECT_TRUE(open.ParseBytes(kVersion100 + QByteArray("garbage"), kAll));
}

TEST(TMLRecordLoop, EveryCutOfACompleteDeviceFileFailsToLoad) {
  const QByteArray bytes = CompleteFile();
  // The cuts run from the empty file to one lacking just its last byte. They include those that
  // fall between two records, where no record is damaged and the missing end record is the sole
  // sign.
  for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
    CTestDeviceFile file;
    EXPECT_FALSE(file.ParseBytes(bytes.left(cut), kAll)) << "cut at " << cut;
  }
}

TEST(TMLRecordLoop, SelectiveLoadOfALargeFileReadsOnlyItsHeaders) {
  QTemporaryDir dir;
  const QString path = dir.filePath("0000ABCD.TML");
  constexpr std::uint32_t kDataBytes = 50u * 1024 * 1024;
  {
    // The inner block destroys the QFile before the load, so all buffered bytes are on disk by
    // then.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kVersion100 + Record("DateTime", "240101000000") + Record("ID_Index", QByteArray("I\0D\0", 4)));
    // Writes just the header, with a claimed length of 52,428,800 bytes; resize supplies the
    // payload afterwards.
    out.write(Record("Measurement", QByteArray(), kDataBytes));
    const qint64 dataStart = out.pos();
    out.close();
    ASSERT_TRUE(out.resize(dataStart + kDataBytes));  // a sparse 50 MB payload
    // Append puts the last records behind the gap. Opening with WriteOnly again would truncate the
    // file.
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(Record("Comment", QByteArray("c\0", 2)) + kEndRecord);
  }
  CTestDeviceFile file;
  // This mask leaves Measurement out. Comment lies behind the 50 MB, so reading it within the
  // 2048-byte limit proves that the payload was jumped over and not read through.
  ASSERT_TRUE(file.Load(path, 0x1 | 0x8 | 0x200)) << file.LastError().toStdString();
  EXPECT_EQ(file.m_ID.Get(), "ID");
  EXPECT_EQ(file.m_Comment.Get(), "c");
  EXPECT_LT(file.BytesRead(), 2048u);

  ASSERT_TRUE(file.Load(path, kAll));
  EXPECT_EQ(file.m_Measurement.GetLength(), kDataBytes);
  EXPECT_GT(file.BytesRead(), kDataBytes);
}

TEST(TMLRecordLoop, LoadOfAMissingPathKeepsThePreviousPath) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.TML");
  ASSERT_TRUE(WriteFile(path, kVersion100 + kEndRecord));
  CTestDeviceFile file;
  ASSERT_TRUE(file.Load(path, kAll));
  // Set by hand, to show below that a successful load clears it.
  file.m_bModified = true;
  EXPECT_FALSE(file.Load(dir.filePath("missing.TML"), kAll));
  EXPECT_EQ(file.m_strPath, path);
  ASSERT_TRUE(file.Load(path, kAll));
  EXPECT_FALSE(file.m_bModified);
}

TEST(TMLRecordLoop, PayloadBufferIsReusedAcrossLoads) {
  CTestDeviceFile file;
  ASSERT_TRUE(file.ParseBytes(kVersion100 + Record("Measurement", Samples(100)) + kEndRecord, kAll));
  const std::uint8_t* buffer = file.m_Measurement.GetData();
  // 50 samples need 100 bytes and the buffer already holds 200, so the address must stay the same.
  // The start value 7 and the new count show that no samples of the first load remain visible.
  ASSERT_TRUE(file.ParseBytes(kVersion100 + Record("Measurement", Samples(50, 7)) + kEndRecord, kAll));
  EXPECT_EQ(file.m_Measurement.GetData(), buffer);
  EXPECT_EQ(file.m_Measurement.GetCount(), 50);
  EXPECT_EQ(file.m_Measurement.GetAt(0), 7);
}
