// Unpacking compressed wear-monitoring files with the outside program of the profile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "UiTextsForTest.h"
#include "core/Profile.h"
#include "projects/WearMonitorUnpack.h"

namespace {

// Each test has a packed recording beside an empty "work" folder, and a shell script entered in
// the profile as the unpack program. UnpackWearMonitorFile finds the program through that entry,
// so Program or a direct profile write has to come before the call.
class WearMonitorUnpack : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(m_dir.filePath("work"));
    Write("1718454600.tc2", "packed");
  }
  // The profile entry is not part of the temporary folder and would otherwise go on naming a
  // script that is deleted with it.
  void TearDown() override { WriteProfileString("WearMonitor", "UnpackProgram", ""); }
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(m_dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  // An unpack program made of the shell lines `body`.
  void Program(const QByteArray& body) {
    // Write closes the file when it returns, so the script is complete on disk before anything
    // starts it.
    const QString script = Write("unpq.sh", "#!/bin/sh\n" + body + "\n");
    // A newly written file has no execute permission, and without it the script could not be
    // started as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteProfileString("WearMonitor", "UnpackProgram", script);
  }
  QStringList Work() const { return QDir(m_dir.filePath("work")).entryList(QDir::Files, QDir::Name); }
  QTemporaryDir m_dir;
};

// An empty expected name means that the file does not count as packed: the extension must be one
// of the known ones and must be there as an extension, so "/a/tc2" fails although its name reads
// like one.
TEST(WearMonitorUnpackNames, PackedNamesAndTheirUnpackedName) {
  struct CASE {
    const char* path;
    const char* unpacked;
  } cases[] = {
      {"/a/1718454600.tc2", "17184546.TML"},  // longer than 12: first 8 and last 4
      {"/a/ride.TC1", "RIDE.TML"},
      {"/a/ride.tpq", "RIDE.TML"},
      {"/a/xTC3y.tc3", "XY.TML"},            // every TC1..TC3 taken out
      {"/a/ride.tml", ""},
      {"/a/ride.tc4", ""},
      {"/a/tc2", ""},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(UnpackedWearMonitorName(c.path), c.unpacked) << c.path;
    // Ties the two functions together: a file is packed exactly when it has an unpacked name.
    EXPECT_EQ(IsPackedWearMonitorFile(c.path), *c.unpacked != 0) << c.path;
  }
}

TEST_F(WearMonitorUnpack, TheProgramGetsACopyAndLeavesTheRecording) {
  // The script notes the path it was given, then writes its output under that path without ".pq":
  // work/1718454600.tml.pq becomes work/1718454600.tml. The caller then has to bring that file to
  // its final short name.
  Program("echo \"$1\" > \"$(dirname \"$1\")/argument\"; cp \"$1\" \"${1%.pq}\"");
  const MEASFILERESULT r = UnpackWearMonitorFile(m_dir.filePath("1718454600.tc2"), m_dir.filePath("work"));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.path, m_dir.filePath("work/17184546.TML"));
  // Neither the packed copy nor the output under its long name remains; "argument" is the script's
  // own note.
  EXPECT_EQ(Work(), (QStringList{"17184546.TML", "argument"}));
  QFile argument(m_dir.filePath("work/argument"));
  ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
  // echo ends the line with a newline, which trimmed() removes before the comparison.
  EXPECT_EQ(argument.readAll().trimmed(), m_dir.filePath("work/1718454600.tml.pq").toUtf8());
  EXPECT_TRUE(QFile::exists(m_dir.filePath("1718454600.tc2")));
}

TEST_F(WearMonitorUnpack, FailuresSayWhyAndLeaveNoWork) {
  // "exec" makes sleep take the place of the shell, so ending the program at the timeout ends the
  // sleep itself and leaves no child running. Its 10 seconds are far above the 300 ms allowed.
  struct CASE {
    const char* body;
    const char* why;
    int timeoutMs;  // only the hanging program's is short
  } cases[] = {
      {"exit 3", "exit code 3", 60000},
      {"exit 0", "no unpacked file", 60000},
      {"exec sleep 10", "did not finish in time", 300},
  };
  for (const CASE& c : cases) {
    Program(c.body);
    const MEASFILERESULT r = UnpackWearMonitorFile(m_dir.filePath("1718454600.tc2"), m_dir.filePath("work"), c.timeoutMs);
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_TRUE(r.error.contains(c.why)) << r.error.toStdString();
    EXPECT_TRUE(Work().isEmpty()) << c.body;
  }
  // No file of that name exists, so the failure is in starting the program and must read
  // differently from a program that ran and failed.
  WriteProfileString("WearMonitor", "UnpackProgram", m_dir.filePath("none"));
  const MEASFILERESULT missing = UnpackWearMonitorFile(m_dir.filePath("1718454600.tc2"), m_dir.filePath("work"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains("cannot be started")) << missing.error.toStdString();
  EXPECT_TRUE(Work().isEmpty());
}

}  // namespace
