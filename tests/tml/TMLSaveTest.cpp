// Save and the streaming save: record order, the end record, and that a save which does
// not complete never replaces the file that was there.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "TestTMLFiles.h"

using namespace tmltest;

namespace {
constexpr std::uint32_t kSaveAll = 0xFFFFFFFF;

// Fills the header items as a recording would.
void FillHeader(CTestDeviceFile& file, const char* date = "240101120000") {
  // A failing ASSERT leaves only this helper, not the test that called it. The measurement is not
  // set here, so a plain Save after this call alone is refused.
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  // The text is yymmddhhmmss, so "240315083000" is 15 March 2024, 08:30:00. SetPayload only stores
  // the bytes; Decode has to follow before the item can be used.
  ASSERT_TRUE(file.m_DateTime.SetPayload(date, 12));
  ASSERT_TRUE(file.m_DateTime.Decode());
  ASSERT_TRUE(file.m_ID.Set("LIFT-7"));
}

void SetSamples(CTestDeviceFile& file, const QByteArray& bytes) {
  ASSERT_TRUE(file.m_Measurement.SetPayload(bytes.constData(), static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(file.m_Measurement.Decode());
}

QByteArray Ramp(int bytes) {
  QByteArray out(bytes, '\0');
  // The i / 256 term shifts each block of 256 bytes by one against the block before: byte 0 is 0,
  // byte 256 is 1792 + 1, which is 1 in eight bits. A 4096-byte chunk written in the neighbouring
  // place would therefore be noticed.
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(i * 7 + i / 256);
  return out;
}

// Makes writes beyond `bytes` fail for the lifetime of the object (EFBIG instead of SIGXFSZ).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered. Only then
    // does an oversized write come back as an error that Save can handle.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit is lowered. The hard limit keeps its old value, so the destructor can
    // raise the soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so there is no moment in which the low
    // limit could meet the default signal action.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};
}  // namespace

TEST(TMLSave, WritesMandatoryThenValidOptionalRecordsThenTheEndRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTestDeviceFile file;
  FillHeader(file);
  SetSamples(file, Samples(3));
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  // ID_Index is stored as UTF-16 little endian, so six characters take 12 bytes. The literal is
  // split before the 7 because "\07" would be read as one octal escape instead of a zero byte and
  // a digit.
  const QByteArray expected = Record("Version", "V1.00\r\n") + Record("DateTime", "240101120000") +
                              Record("Measurement", Samples(3)) +
                              Record("ID_Index", QByteArray("L\0I\0F\0T\0-\0" "7\0", 12)) + kEndRecord;
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(file.m_strPath, path);

  // Setting the comment makes an optional item valid, so the second Save writes one more record.
  // It also has to replace the file left by the first.
  file.m_Comment.Set("note");
  ASSERT_TRUE(file.Save(path));
  CTestDeviceFile reread;
  ASSERT_TRUE(reread.Load(path, kSaveAll));
  EXPECT_EQ(reread.m_Comment.Get(), "note");
  EXPECT_EQ(reread.m_ID.Get(), "LIFT-7");
}

TEST(TMLSave, MissingMandatoryRecordCreatesNoFileAndKeepsTheOldOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTestDeviceFile file;
  FillHeader(file);
  EXPECT_FALSE(file.Save(path));  // no measurement
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(file.LastError().contains("Measurement"));

  ASSERT_TRUE(WriteFile(path, "recording"));
  // The mandatory records must be checked before the target is touched. Opening it for writing
  // first would already have destroyed the old content.
  EXPECT_FALSE(file.Save(path));
  EXPECT_EQ(ReadFile(path), QByteArray("recording"));
}

TEST(TMLSave, VersionThatDoesNotFitWritesNoFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTestDeviceFile file;
  FillHeader(file);
  SetSamples(file, Samples(1));
  EXPECT_TRUE(file.m_Version.SetVersion(9.99f));
  // The version text has room for one digit before the point, as in "V9.99"; 10.00 would need one
  // more. The refused call also drops the 9.99 set just before, so Save finds no valid version.
  EXPECT_FALSE(file.m_Version.SetVersion(10.0f));
  EXPECT_FALSE(file.m_Version.IsValid());
  EXPECT_FALSE(file.Save(path));
  EXPECT_FALSE(QFile::exists(path));
}

TEST(TMLSave, FailedWriteLeavesTheExistingFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  const QByteArray old = kVersion100 + Record("Measurement", Samples(8)) + kEndRecord;
  ASSERT_TRUE(WriteFile(path, old));
  CTestDeviceFile file;
  FillHeader(file);
  const QByteArray big = Ramp(1 << 20);
  SetSamples(file, big);
  {
    // The megabyte of samples passes the 64 KiB limit, so writing fails partway through. The limit
    // applies to the whole process, hence the narrow block around the one call under test.
    FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(file.Save(path));
  }
  EXPECT_TRUE(file.m_Measurement.IsValid());  // it failed in writing, not for a missing record
  EXPECT_FALSE(file.LastError().isEmpty());
  EXPECT_EQ(ReadFile(path), old);
  // No partial or temporary file may stay behind in the folder either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"00000001.TML"});
}

TEST(TMLStreamingSave, StreamedFileEqualsAPlainSaveOfTheSameContent) {
  QTemporaryDir dir;
  const QByteArray samples = Ramp(1 << 20);

  CTestDeviceFile streamed;
  FillHeader(streamed, "000101000000");  // the start time is only known at the end
  const QString streamPath = dir.filePath("stream.tmp");
  ASSERT_TRUE(streamed.BeginStreamingSave(streamPath)) << streamed.LastError().toStdString();
  std::uint32_t appended = 0;
  for (qsizetype at = 0; at < samples.size(); at += 4096) {
    // The file object is itself the open stream, and samples are appended straight to it. The
    // fixed 4096 does not read past the end because 1 MiB is exactly 256 such chunks.
    ASSERT_TRUE(streamed.Write(samples.constData() + at, 4096));
    appended += 4096;
  }
  ASSERT_TRUE(streamed.m_DateTime.SetPayload("240315083000", 12));
  ASSERT_TRUE(streamed.m_DateTime.Decode());
  // Rewrite goes back to where the record was first written. This works because the new date has
  // the same 12 bytes as the placeholder.
  ASSERT_TRUE(streamed.m_DateTime.Rewrite(streamed));
  ASSERT_TRUE(streamed.EndStreamingSave(appended)) << streamed.LastError().toStdString();
  EXPECT_FALSE(streamed.IsOpen());

  CTestDeviceFile plain;
  FillHeader(plain, "240315083000");
  SetSamples(plain, samples);
  const QString plainPath = dir.filePath("plain.TML");
  ASSERT_TRUE(plain.Save(plainPath));

  // The header records come before the data record in a stream, so the files differ in
  // record order only; what they load is the same.
  CTestDeviceFile fromStream;
  CTestDeviceFile fromPlain;
  ASSERT_TRUE(fromStream.Load(streamPath, kSaveAll)) << fromStream.LastError().toStdString();
  ASSERT_TRUE(fromPlain.Load(plainPath, kSaveAll));
  EXPECT_EQ(ReadFile(streamPath).size(), ReadFile(plainPath).size());
  // Copies the item's bytes, so that payloads of two files can be compared by content and length.
  const auto payload = [](const CTMLItem& item) {
    return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
  };
  EXPECT_EQ(payload(fromStream.m_Measurement), samples);
  EXPECT_EQ(payload(fromStream.m_Measurement), payload(fromPlain.m_Measurement));
  EXPECT_EQ(fromStream.m_Version.m_fVersion, fromPlain.m_Version.m_fVersion);
  EXPECT_EQ(fromStream.m_ID.Get(), fromPlain.m_ID.Get());
  EXPECT_EQ(fromStream.m_DateTime.GetDateTime().ToQDateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 30)));
  EXPECT_EQ(fromStream.m_DateTime.GetDateTime(), fromPlain.m_DateTime.GetDateTime());
}

TEST(TMLStreamingSave, UnfinishedStreamLeavesNothingLoadable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("stream.tmp");
  {
    CTestDeviceFile file;
    FillHeader(file);
    ASSERT_TRUE(file.BeginStreamingSave(path));
    ASSERT_TRUE(file.Write(Samples(100)));
  }  // the recording thread went away without ending the stream
  CTestDeviceFile reread;
  // The test leaves open whether the abandoned file is gone or merely incomplete; it must not load
  // in either case.
  EXPECT_FALSE(reread.Load(path, kSaveAll));

  // What a cut-off recording leaves on disk: everything but the end record.
  CTestDeviceFile file;
  FillHeader(file);
  ASSERT_TRUE(file.BeginStreamingSave(path));
  ASSERT_TRUE(file.Write(Samples(100)));
  ASSERT_TRUE(file.EndStreamingSave(200));
  QByteArray bytes = ReadFile(path);
  // The end record is 15 bytes long. Without it a file is taken as cut off, even though the length
  // of its data record is already right.
  bytes.chop(15);
  ASSERT_TRUE(WriteFile(path, bytes));
  EXPECT_FALSE(reread.Load(path, kSaveAll));
}

TEST(TMLStreamingSave, WrongByteCountIsRefusedAndWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("stream.tmp");
  CTestDeviceFile file;
  FillHeader(file);
  ASSERT_TRUE(file.BeginStreamingSave(path));
  ASSERT_TRUE(file.Write(Samples(100)));
  // 100 samples are 200 bytes, and the argument counts bytes. A total that differs from what was
  // written makes the call fail, close the stream and leave no file.
  EXPECT_FALSE(file.EndStreamingSave(100));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(file.EndStreamingSave(200));  // nothing open any more
}

TEST(TMLStreamingSave, BeginRefusesMissingHeaderRecords) {
  QTemporaryDir dir;
  CTestDeviceFile file;
  EXPECT_FALSE(file.BeginStreamingSave(dir.filePath("stream.tmp")));
  EXPECT_FALSE(file.IsOpen());
}

TEST(TMLItemWrite, RewriteAndPatchLengthOnlyTouchTheirOwnRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.TML");
  CFile out;
  ASSERT_TRUE(out.OpenCreate(path));
  CTMLItemStringEx id("ID_Index", true);
  CTMLItemStringEx never("Never", true);
  EXPECT_FALSE(never.PatchLength(out, 5));  // never written: no length field to patch
  EXPECT_FALSE(never.Rewrite(out));         // not valid
  ASSERT_TRUE(id.Set("AB"));
  ASSERT_TRUE(id.Write(out));
  ASSERT_TRUE(out.Write(kEndRecord));
  ASSERT_TRUE(id.Set("CD"));
  EXPECT_TRUE(id.Rewrite(out));
  ASSERT_TRUE(id.Set("EFG"));
  EXPECT_FALSE(id.Rewrite(out));  // a longer record would run into the end record
  // The ID record takes 1 + 4 + 8 + 1 + 4 = 18 bytes for '<', length, tag, '>' and payload, and
  // the end record 15, together 33. Both Rewrite calls must leave the position at the end, or
  // later appends would overwrite records.
  EXPECT_EQ(out.GetPosition(), 33);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(path), Record("ID_Index", QByteArray("C\0D\0", 4)) + kEndRecord);
}

TEST(TMLItemWrite, ItemWithoutBufferWritesNothingAndEndRecordNeedsAFile) {
  QTemporaryDir dir;
  CFile out;
  CTMLItemStringEx empty("Comment", true);
  EXPECT_FALSE(TMLWriteEndOfFile(out));
  ASSERT_TRUE(out.OpenCreate(dir.filePath("a.TML")));
  // Writing an item without a buffer counts as success and adds no bytes, so an unset optional
  // item does not make a save fail.
  EXPECT_TRUE(empty.Write(out));
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_TRUE(TMLWriteEndOfFile(out));
  EXPECT_EQ(out.GetLength(), 15);
  EXPECT_TRUE(out.Close());
}
