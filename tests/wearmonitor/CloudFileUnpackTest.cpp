/*
 * Checks how a name listed by the cloud becomes a local file name, and what unpacking a download
 * leaves in its folder. The unpack tests write an archive or plain file, run UnpackCloudFile on
 * folder and name, then compare the returned path, the content and the folder's listing. On
 * success an archive gives way to its recording; on failure it stays and nothing new appears.
 * Packed recordings go through an external program named in the profile. Each test has a fresh
 * temporary folder, so the listings show only what that test made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TarGzFixture.h"
#include "core/Profile.h"
#include "wearmonitor/CloudFileUnpack.h"

namespace {

// An empty result means the name is refused. Only the part after the last slash counts, with at
// most 14 characters; one NUL at the end is dropped, but a NUL inside, a blank or a backslash
// refuses the whole name.
TEST(CloudLocalName, TakesThePlainLastPartOnly) {
  struct CASE {
    QString listed;
    QString local;
  } cases[] = {
      {"rec/2024/17.TGZ", "17.TGZ"},
      {"5.RGZ", "5.RGZ"},
      {QStringLiteral("12.TXT") + QChar(0), "12.TXT"},
      {"a_b-c.d", "a_b-c.d"},
      {"12345678901234", "12345678901234"},
      {"123456789012345", ""},  // longer than 14
      {"..", ""},
      {".", ""},
      {"x/..", ""},
      {"dir/", ""},
      {"a b.TML", ""},
      {"a\\b.TML", ""},
      {QStringLiteral("ab") + QChar(0) + "c", ""},
  };
  for (const CASE& c : cases) EXPECT_EQ(CloudLocalName(c.listed), c.local) << c.listed.toStdString();
}

class CloudFileUnpackTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // Hidden and system entries are included so that leftover dot files and broken links show up
  // too; sorting by name makes the list comparable.
  QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name); }
  // A file that cannot be opened reads as empty, so callers compare with text that is not empty.
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir m_dir;
};

// The archive's base name picks the member: 17.TGZ yields 17.TML and 5.rgz yields 5.INV, whatever
// the case of the ending and despite a leading "./". The member other.bin comes first and must be
// passed over.
TEST_F(CloudFileUnpackTest, ArchivesBecomeTheirRecordingAndGo) {
  struct CASE {
    QString download;
    QByteArray member;
    QString result;
  } cases[] = {{"17.TGZ", "17.TML", "17.TML"}, {"5.rgz", "./5.INV", "5.INV"}};
  for (const CASE& c : cases) {
    ASSERT_TRUE(WriteTarGz(Path(c.download), {{"other.bin", "x"}, {c.member, "recording"}}));
    const CLOUDUNPACKRESULT r = UnpackCloudFile(m_dir.path(), c.download);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, Path(c.result));
    EXPECT_EQ(Read(r.path), "recording");
    EXPECT_FALSE(QFile::exists(Path(c.download)));
    EXPECT_EQ(Entries(), QStringList{c.result}) << "nothing else is written";
    // Clears the folder for the next case, whose listing may hold its own recording only.
    QFile::remove(r.path);
  }
}

TEST_F(CloudFileUnpackTest, OtherTypesStayAsDownloaded) {
  QFile file(Path("12.TXT"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("text");
  file.close();
  const CLOUDUNPACKRESULT r = UnpackCloudFile(m_dir.path(), "12.TXT");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.path, Path("12.TXT"));
  EXPECT_EQ(Read(r.path), "text");
}

// Only a regular member with exactly the expected plain name counts as the recording; a path, a
// link or another file name makes the unpacking fail.
TEST_F(CloudFileUnpackTest, HostileArchivesWriteNothing) {
  struct CASE {
    const char* what;
    std::vector<TARMEMBER> members;
  } cases[] = {
      {"climbing out", {{"../17.TML", "evil"}, {"../../qvset.dat", "evil"}}},
      {"absolute", {{"/tmp/17.TML", "evil"}}},
      {"a link as the recording", {{"17.TML", "", "/etc/passwd"}}},
      {"the project's settings", {{"qvset.dat", "evil"}, {"qv.ini", "evil"}}},
      {"in a folder", {{"sub/17.TML", "evil"}}},
  };
  for (const CASE& c : cases) {
    ASSERT_TRUE(WriteTarGz(Path("17.TGZ"), c.members)) << c.what;
    const CLOUDUNPACKRESULT r = UnpackCloudFile(m_dir.path(), "17.TGZ");
    EXPECT_FALSE(r.ok) << c.what;
    // The archive itself is the one entry left, so neither a settings file nor a subfolder was
    // created.
    EXPECT_EQ(Entries(), QStringList{"17.TGZ"}) << c.what;
    // The parent of the temporary folder is where "../17.TML" would have landed.
    EXPECT_FALSE(QFile::exists(QFileInfo(m_dir.path()).dir().filePath("17.TML"))) << c.what;
  }
}

// An earlier 17.TML must outlast three failed attempts, so the target may not be touched before
// the new member is complete.
TEST_F(CloudFileUnpackTest, DamagedOrOversizedArchivesFailAndKeepAGoodCopy) {
  QFile good(Path("17.TML"));
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  good.write("good");
  good.close();
  // Not an archive at all.
  QFile bad(Path("17.TGZ"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not gzip");
  bad.close();
  EXPECT_FALSE(UnpackCloudFile(m_dir.path(), "17.TGZ").ok);
  // Cut short in the middle of the member.
  QByteArray bytes = TarGzBytes(Path("17.TGZ"), {{"17.TML", QByteArray(200000, 'r')}});
  // Opening with WriteOnly truncates the file, so just the first half of the archive's bytes
  // remains.
  QFile cut(Path("17.TGZ"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  EXPECT_FALSE(UnpackCloudFile(m_dir.path(), "17.TGZ").ok);
  // Larger than allowed.
  ASSERT_TRUE(WriteTarGz(Path("17.TGZ"), {{"17.TML", QByteArray(5000, 'r')}}));
  QString error;
  // Calls the extraction directly because it takes the size limit as an argument: 5,000 bytes
  // against 4,096 allowed.
  EXPECT_FALSE(ExtractTarGzMember(Path("17.TGZ"), "17.TML", Path("17.TML"), 4096, error));
  EXPECT_EQ(Read(Path("17.TML")), "good");
  EXPECT_EQ(Entries(), QStringList({"17.TGZ", "17.TML"}));
}

TEST_F(CloudFileUnpackTest, PackedRecordingsGoThroughTheUnpackProgram) {
  const QString script = Path("unpq.sh");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Stands in for the real program: it writes "unpacked" to the path in its first argument, less a
  // ".pq" ending if there is one.
  file.write("#!/bin/sh\nout=\"${1%.pq}\"\nprintf unpacked > \"$out\"\n");
  file.close();
  // Without the execute permission the script could not be started as a program.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  WriteProfileString("WearMonitor", "UnpackProgram", script);
  // A folder of its own keeps the script out of the listing checked at the end.
  const QString folder = Path("OSTREL");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString name : {"9.TPQ", "9.TC1"}) {
    QFile packed(QDir(folder).filePath(name));
    ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
    packed.write("packed");
  }
  const CLOUDUNPACKRESULT tpq = UnpackCloudFile(folder, "9.TPQ");
  ASSERT_TRUE(tpq.ok) << tpq.error.toStdString();
  EXPECT_EQ(tpq.path, QDir(folder).filePath("9.TML"));
  EXPECT_EQ(Read(tpq.path), "unpacked");
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("9.TPQ")));
  const CLOUDUNPACKRESULT tc = UnpackCloudFile(folder, "9.TC1");
  ASSERT_TRUE(tc.ok) << tc.error.toStdString();
  // Unlike 9.TPQ, which becomes 9.TML and disappears, 9.TC1 keeps its name and has its content
  // replaced.
  EXPECT_EQ(tc.path, QDir(folder).filePath("9.TC1"));
  EXPECT_EQ(Read(tc.path), "unpacked");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList({"9.TC1", "9.TML"}));
  // The profile entry would outlive this test's folder, so it must not go on naming a script that
  // is deleted with it.
  WriteProfileString("WearMonitor", "UnpackProgram", "");
}

}  // namespace
