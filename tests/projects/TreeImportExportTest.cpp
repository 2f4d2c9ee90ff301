// Imports into a project's kind folders and the export of one measurement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/UiTextsForTest.h"
#include "platform/PlatformTexts.h"
#include "projects/TreeImportExport.h"

namespace {

// Sample files are found through the QUILLON_TEST_DATA environment variable. When it is unset the
// path starts at "/tml/tav/", the copy made from it fails, and the import assertion reports that.
QString Data(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + name; }

// Each test works in its own temporary folder, which QTemporaryDir removes with the fixture.
// "user" plays the place outside the project and "p" the project with its kind folders, so a test
// can check both sides of a copy: what arrived and what stayed behind.
class TreeImportExport : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the reasons of a failure are texts of the catalogue
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("user"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("p/Load/SINGLE"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("p/Buffer"));
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from
  // an empty one.
  QByteArray Read(const QString& name) {
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Subfolders are left out and the order is by character code, capitals before small letters.
  // Expected lists must follow it: "SINGLE.TML" comes before "SINGLE.snc".
  QStringList Files(const char* folder) { return QDir(m_dir.filePath(folder)).entryList(QDir::Files, QDir::Name); }
  QTemporaryDir m_dir;
};

TEST_F(TreeImportExport, ImportCopiesWithSyncFileUnderFreeNames) {
  QFile::copy(Data("SINGLE.TML"), m_dir.filePath("user/SINGLE.TML"));
  // The sync file's name differs from the measurement's in case on purpose: it must still be found
  // as the partner. Its copy takes the measurement's base name and keeps its own extension, so
  // single.snc arrives as SINGLE.snc.
  Write("user/single.snc", "sync");
  const QByteArray original = Read("user/SINGLE.TML");
  const QString folder = m_dir.filePath("p/Load/SINGLE");
  // The same source goes into the same folder three times. The first copy keeps its name and later
  // ones get _01 and _02, with the sync file following the number of its measurement.
  for (const char* expected : {"SINGLE.TML", "SINGLE_01.TML", "SINGLE_02.TML"}) {
    const MEASFILERESULT r = ImportMeasurementFile(m_dir.filePath("user/SINGLE.TML"), 3, folder);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.path).fileName(), expected);
  }
  EXPECT_EQ(Files("p/Load/SINGLE"), (QStringList{"SINGLE.TML", "SINGLE.snc", "SINGLE_01.TML", "SINGLE_01.snc",
                                                 "SINGLE_02.TML", "SINGLE_02.snc"}));
  // Importing copies and does not move: the source folder still holds its two files under their
  // old names, and the measurement's bytes are unchanged.
  EXPECT_EQ(Files("user"), (QStringList{"SINGLE.TML", "single.snc"}));
  EXPECT_EQ(Read("user/SINGLE.TML"), original);
}

TEST_F(TreeImportExport, AnUnreadableImportLeavesNoCopy) {
  Write("user/bad.TML", "not a measurement");
  // The sync partner is there so that an import which copied it before rejecting the measurement
  // would show up in the folder check below.
  Write("user/bad.SNC", "sync");
  const MEASFILERESULT wrongKind = ImportMeasurementFile(m_dir.filePath("user/bad.TML"), 3, m_dir.filePath("p/Load/SINGLE"));
  EXPECT_FALSE(wrongKind.ok);
  EXPECT_EQ(wrongKind.error, "Invalid file format!");
  const MEASFILERESULT missing = ImportMeasurementFile(m_dir.filePath("user/none.TML"), 3, m_dir.filePath("p/Load/SINGLE"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(Files("p/Load/SINGLE").isEmpty());
  EXPECT_EQ(Files("user"), (QStringList{"bad.SNC", "bad.TML"}));
}

// A source that is no file is named with the reason, in the UI language.
TEST_F(TreeImportExport, ASourceThatIsNoFileIsNamedWithItsReasonInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  // The reason inside the message is a text of the platform layer, which has to be pointed at the
  // same catalogue for the whole sentence to be German.
  SetPlatformTextSource([](int id) { return UiTextOfId(id); });
  const QString missing = m_dir.filePath("user/none.TML");
  const QString folder = m_dir.filePath("user");
  const MEASFILERESULT gone = ImportMeasurementFile(missing, 3, m_dir.filePath("p/Load/SINGLE"));
  const MEASFILERESULT dir = ImportMeasurementFile(folder, 3, m_dir.filePath("p/Load/SINGLE"));
  // Taken back before the first expectation, so the lookup does not stay behind for later tests.
  // The language needs no such step, as SetUp loads the English texts before each test of this
  // fixture.
  SetPlatformTextSource({});
  EXPECT_EQ(gone.error, QString::fromUtf8("%1 konnte nicht gelesen werden: die Datei ist nicht vorhanden").arg(missing));
  EXPECT_EQ(dir.error, QString::fromUtf8("%1 konnte nicht gelesen werden: es ist ein Ordner, keine Datei").arg(folder));
  EXPECT_FALSE(gone.ok || dir.ok);
  EXPECT_TRUE(Files("p/Load/SINGLE").isEmpty());
}

TEST_F(TreeImportExport, BufferTextBecomesASimulationInTheBufferFolder) {
  QByteArray text = "Export\r\nBuffer Version 1.2.3 vom x\r\nBerechnung am 5.3.2007\r\n";
  for (int i = 3; i <= 14; ++i) text += "line\r\n";
  text += "0;1;0;0;0;\r\n0;1;0;0;0.001;\r\n";
  Write("user/Puffer 1.txt", text);
  const MEASFILERESULT r = ImportBufferText(m_dir.filePath("user/Puffer 1.txt"), m_dir.filePath("p/Buffer"));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The source's whole name is kept, extension included, and ".tml" is added. The number for a
  // second import goes in front of that last extension, giving "Puffer 1.txt_01.tml".
  EXPECT_EQ(r.path, m_dir.filePath("p/Buffer/Puffer 1.txt.tml"));
  EXPECT_EQ(ImportBufferText(m_dir.filePath("user/Puffer 1.txt"), m_dir.filePath("p/Buffer")).path,
            m_dir.filePath("p/Buffer/Puffer 1.txt_01.tml"));

  Write("user/bad.txt", "nothing of a buffer export");
  EXPECT_FALSE(ImportBufferText(m_dir.filePath("user/bad.txt"), m_dir.filePath("p/Buffer")).ok);
  // Still the two simulations from before: the rejected text added nothing.
  EXPECT_EQ(Files("p/Buffer").size(), 2);
  EXPECT_EQ(Files("user").size(), 2);
}

TEST_F(TreeImportExport, ExportReplacesOnlyWhenConfirmedAndWritesSyncOnlyAfterTheMeasurement) {
  Write("p/Load/SINGLE/00000001.TML", "meas");
  Write("p/Load/SINGLE/00000001.SNC", "sync");
  Write("user/out.tml", "old");
  Write("user/out.SNC", "old sync");
  const QString meas = m_dir.filePath("p/Load/SINGLE/00000001.TML");

  // The target exists and the last argument withholds the confirmation, so the export must fail
  // before it touches either the measurement or its sync file.
  const MEASFILERESULT refused = ExportMeasurementCopy(meas, m_dir.filePath("user/out.tml"), false);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(Read("user/out.tml"), "old");
  EXPECT_EQ(Read("user/out.SNC"), "old sync");

  ASSERT_TRUE(ExportMeasurementCopy(meas, m_dir.filePath("user/out.tml"), true).ok);
  EXPECT_EQ(Read("user/out.tml"), "meas");
  EXPECT_EQ(Read("user/out.SNC"), "sync");
  // Without a file at the target there is nothing to replace, so the export succeeds unconfirmed.
  // The sync file is named after the target, not the source: new.SNC.
  ASSERT_TRUE(ExportMeasurementCopy(meas, m_dir.filePath("user/new.tml"), false).ok);
  EXPECT_EQ(Read("user/new.SNC"), "sync");
  EXPECT_EQ(Files("user"), (QStringList{"new.SNC", "new.tml", "out.SNC", "out.tml"}));

  // Confirmation covers replacing a file, not a target folder that does not exist. The source must
  // survive that failure too.
  EXPECT_FALSE(ExportMeasurementCopy(meas, m_dir.filePath("nowhere/x.tml"), true).ok);
  EXPECT_EQ(Read("p/Load/SINGLE/00000001.TML"), "meas");
}

}  // namespace
