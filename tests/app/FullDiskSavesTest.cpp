// Every place that saves a file the user keeps, asked to save over an existing file on a full
// disk: the old file stays byte for byte, nothing else is left in its folder, the caller is
// told the disk's reason; with the space freed the same save succeeds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "app/ProgramViews.h"
#include "charts/CsvTextWriter.h"
#include "core/DeviceCharTable.h"
#include "core/UiTextsForTest.h"
#include "devices/TAV/DisplayImageTables.h"
#include "pages/BatchWorkbook.h"
#include "platform/CFile.h"
#include "platform/CFileSaver.h"
#include "platform/FileMove.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "projects/MeasurementComment.h"
#include "reports/CLoadReportPrinter.h"
#include "reports/ReportTemplates.h"
#include "rideanalyser/LimitMatrixFile.h"
#include "support/FullDisk.h"
#include "support/WithoutFileOverride.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "wearmonitor/OstrelSettings.h"

namespace {

// Runs a table of save functions, all brought to one signature, against a disk without space and
// against write-protected files. For each one the bytes of the old file and the listing of its
// folder are taken before the save and compared afterwards, together with the reason handed back.
// Two further tests check the exact wording of such reasons in a loaded language. The file is read
// back through this helper, which gives an empty array for a file that cannot be opened, so a lost
// file shows up as a difference from the old content.
QByteArray DiskBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TavFixturePath(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + name; }

// A saver: writes its file at `path`; false with the reason it was given (empty where the
// saver answers only true or false).
using SAVER = std::function<bool(const QString& path, QString& reason)>;

// One row per saver. Where namesReason is false the tests check only the result and the files,
// since such a saver has no reason to pass on.
struct SAVERCASE {
  const char* name;
  const char* file;     // inside the full disk
  const char* fixture;  // the old file: a measurement fixture, or "" for a few text lines
  bool namesReason;     // the saver hands the reason on
  SAVER save;
};

// The counter gives each call a new text, "comment 1 ..." and then "comment 2 ...", so a repeated
// save has a real change to write. Any outcome other than Saved counts as a failure.
bool SaveComment(const QString& path, QString& reason) {
  static int round = 0;
  const QString text = QStringLiteral("comment %1 of the full-disk test").arg(++round);
  return EditMeasurementComment(path, 3, [&](QString& comment) {
           comment = text;
           return true;
         }, &reason) == COMMENTEDIT::Saved;
}

// A failed load returns before a reason is set, so the check of the reason does not mistake it for
// a failed save.
bool SaveWholeMeasurement(const QString& path, QString& reason) {
  CTMLFileTAVCWBalance file;
  if (!file.Load(path, kTMLAllRecords)) return false;
  file.m_Comment.Set(QStringLiteral("saved whole"));
  const bool saved = file.Save(path);
  reason = file.LastError();
  return saved;
}

bool SaveBinary(const QString& path, QString& reason) {
  CFile file;
  // Closing is part of the result: the save counts only if creating, writing and closing all
  // succeed, and the first failure skips the rest. The error text is read after the chain,
  // whichever step ended it.
  const bool saved = file.OpenCreate(path) && file.Write(QByteArray(5000, 'b')) && file.Close();
  reason = file.ErrorString();
  return saved;
}

// The template lies in a temporary folder of its own, so it neither needs space on the full disk
// nor appears in the listing of the target folder. The report is printed completely before
// WritePdf touches the target. The job is looked up by its number and must stay open until the PDF
// is written, because the document is reached through it.
bool SaveReportPdf(const QString& path, QString& reason) {
  QTemporaryDir dir;
  const QString templatePath = dir.filePath("report.html");
  QFile templateFile(templatePath);
  if (!templateFile.open(QIODevice::WriteOnly)) return false;
  templateFile.write("<!--part record--><p>{{data.project}}</p>");
  templateFile.close();
  const int job = CReportJob::Open();
  CReportJob& report = *CReportJob::Find(job);
  report.PrintStart(templatePath, nullptr, "Printing");
  report.DefineVariable("data.project", "Lift 7");
  report.PrintPageObjects();
  report.PrintFields();
  report.PrintFieldsEnd();
  report.PrintEnd();
  const bool saved = report.Document()->WritePdf(path, "Title", &reason);
  CReportJob::Close(job);
  return saved;
}

// Several rows save straight into the top folder and so share it; the tests therefore list a
// folder anew for each row, after its old file is in place.
const SAVERCASE kSavers[] = {
    {"measurement comment", "Load/SINGLE/S1.TML", "SINGLE.TML", true, SaveComment},
    {"measurement saved whole", "Load/BALANCE/B1.TML", "BALANCE.TML", true, SaveWholeMeasurement},
    {"binary file", "data.bin", "", true, SaveBinary},
    {"wear-monitor settings", "OSTREL/qvset.dat", "", true,
     [](const QString& path, QString& reason) {
       return WriteOstrelSettingsFile(path, {"cloud.example", "QV-1", "tech", "secret", kOstrelModePassword}, &reason);
     }},
    {"limit matrix", "Limits/limits.csv", "", true,
     [](const QString& path, QString& reason) { return WriteLimitMatrixFile(path, QByteArray(3000, 'l'), &reason); }},
    {"chart values (CSV)", "chart.csv", "", true,
     [](const QString& path, QString& reason) {
       return WriteCsvTextFile(path, CSVSEPARATORS{}, [](CCsvTextWriter& writer) {
         for (int row = 0; row < 500; ++row) {
           writer.Number(row * 0.25);
           writer.Text(u"value");
           // A row that cannot be ended stops the writing and makes the callback return false;
           // otherwise 500 rows follow, with numbers from 0 to 124.75.
           if (!writer.End()) return false;
         }
         return true;
       }, reason);
     }},
    {"report PDF", "report.pdf", "", true, SaveReportPdf},
    {"batch workbook", "Batch_Lift.xlsx", "", true,
     [](const QString& path, QString& reason) {
       CBatchWorkbook book;
       const bool saved = book.Create(path) && book.WriteRow(3, {"RIDE0001", "OK"}) && book.Save();
       reason = book.Reason();
       return saved;
     }},
    {"report template copy", "template.html", "", false,
     [](const QString& path, QString&) {
       SetReportTemplateFolder(qEnvironmentVariable("QUILLON_TEST_DATA") + "/../../resources/reports");
       return CLoadReportPrinter().WriteReportResource(164, "REPORT", path);
     }},
    {"display image index", "Dovedi/index.bin", "", false,
     [](const QString& path, QString&) {
       // The index is written into the same folder that is passed for the images; the test creates
       // none of the three named images.
       return WriteImageIndex({"A.BMP", "B.BMP", "C.BMP"}, QFileInfo(path).path(), path);
     }},
};

class FullDiskSaves : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }
  // A fatal failure here keeps the test body from running. Each test has a fixture object of its
  // own and with it a fresh folder.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QTemporaryDir m_dir;
};

TEST_F(FullDiskSaves, EverySaverKeepsTheOldFileAndSaysWhyThenSavesOnceThereIsSpace) {
  CFullDisk disk(m_dir.filePath("Quillon"));
  for (const SAVERCASE& c : kSavers) {
    SCOPED_TRACE(c.name);
    const QString path = disk.Folder() + '/' + c.file;
    const QString folder = QFileInfo(path).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (*c.fixture) {
      ASSERT_TRUE(QFile::copy(TavFixturePath(c.fixture), path));
      // QFile::copy takes over the permissions of the fixture, which may be read-only. The owner
      // gets write access, so that the lack of space is the only thing in the way of the save.
      QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
      // The file object ends with this block, which closes the file and writes its buffer out
      // before the bytes are read back.
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the user's old file\r\n");
    }
    const QByteArray before = DiskBytes(path);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    disk.Fill();
    QString reason;
    // A non-fatal check, so one failing saver does not keep the rows after it from being tested.
    EXPECT_FALSE(c.save(path, reason));
    EXPECT_EQ(DiskBytes(path), before);
    QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The filler belongs to the full disk and not to the saver. Any other new name, such as a
    // temporary file left over, makes the listings differ.
    after.removeAll(".filler");
    EXPECT_EQ(after, entries);
    // The expected text follows from the error number the disk reports, and it need only be
    // contained, since a saver may put the file's name around it.
    if (c.namesReason) EXPECT_TRUE(reason.contains(SaveFailureReason(disk.FullErrno()))) << reason.toStdString();

    disk.Free();
    EXPECT_TRUE(c.save(path, reason)) << reason.toStdString();
    // A saver that reports success without replacing the old content is caught here.
    EXPECT_NE(DiskBytes(path), before);
  }
}

// Every saver asked to save over a file of the user's that is write-protected: the file stays
// byte for byte and write-protected, nothing else is left in its folder, the caller is told
// why. The saves run as a user does, without the capability that lets root write any file.
TEST_F(FullDiskSaves, EverySaverKeepsAWriteProtectedFileAndSaysWhy) {
  for (const SAVERCASE& c : kSavers) {
    SCOPED_TRACE(c.name);
    const QString path = m_dir.filePath(c.file);
    const QString folder = QFileInfo(path).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (*c.fixture) {
      ASSERT_TRUE(QFile::copy(TavFixturePath(c.fixture), path));
    } else {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the user's old file\r\n");
    }
    const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile(path).setPermissions(readOnly));
    const QByteArray before = DiskBytes(path);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QString reason;
    {
      // The capability is given up only inside this block, around the save itself. The skip leaves
      // the whole test, not just this row.
      const CWithoutFileOverride user;
      if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
      EXPECT_FALSE(c.save(path, reason));
    }
    EXPECT_EQ(DiskBytes(path), before);
    // Qt also reports the rights of the current user, which were not set above. A file with mode
    // 0444 reads as 0x4444; without the user bits it is 0x4044, the owner, group and other bits in
    // readOnly.
    EXPECT_EQ(QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), readOnly);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    if (c.namesReason) EXPECT_TRUE(reason.contains(WriteProtectedReason())) << reason.toStdString();
  }
}

// The reason speaks the UI language: in the German UI a full disk is named in German.
TEST_F(FullDiskSaves, TheReasonSpeaksTheUiLanguage) {
  RegisterProgramViews();
  const QString catalogues = qEnvironmentVariable("QUILLON_TEST_DATA") + "/../../resources/lang/";
  ASSERT_TRUE(LoadUiTextsFromCatalogue(catalogues + "Quillon.de.txt"));
  CFullDisk disk(m_dir.filePath("Quillon"));
  const QString path = disk.Folder() + "/qvset.dat";
  // The old file has to be written while there is still space.
  ASSERT_TRUE(SaveFileBytes(path, "old"));
  disk.Fill();
  QString reason;
  const bool saved = WriteOstrelSettingsFile(path, {"cloud.example", "QV-1", "tech", "secret", kOstrelModePassword}, &reason);
  EXPECT_FALSE(saved);
  // A mounted disk runs out of space, while the substitute for it hits a limit on file size, so
  // the system gives a different error and the user a different sentence.
  const QString german = disk.IsMounted() ? QString::fromUtf8("auf dem Datenträger ist kein Platz mehr frei")
                                          : QString::fromUtf8("die Datei ist größer, als dieses System zulässt");
  EXPECT_EQ(reason, QDir::toNativeSeparators(path) + " konnte nicht geschrieben werden: " + german);
  // The loaded texts are shared by the whole program, so English is put back for the tests that
  // follow.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(catalogues + "Quillon.en.txt"));
}

// A copy or move that fails names the file and the reason in the UI language: onto a full
// disk, across file systems, and from a file that is gone.
TEST_F(FullDiskSaves, CopiesAndMovesNameFileAndReasonInTheUiLanguage) {
  RegisterProgramViews();
  const QString catalogues = qEnvironmentVariable("QUILLON_TEST_DATA") + "/../../resources/lang/";
  CFullDisk disk(m_dir.filePath("Quillon"));
  const QString source = m_dir.filePath("big-ride.TML");
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300000, 'r'));
  }
  const QString target = disk.Folder() + "/big-ride.TML";
  const QString gone = m_dir.filePath("gone.TML");
  // The sentences are spelled out here instead of being taken from the catalogue, so a missing or
  // changed translation is noticed. In "written", %1 is the file and %2 the reason.
  const struct {
    const char* language;
    QString written;
    QString full;
    QString read;
  } cases[] = {
      {"en", "%1 could not be written: %2", "no space is left on the disk", "%1 could not be read: the file does not exist"},
      {"de", "%1 konnte nicht geschrieben werden: %2", QString::fromUtf8("auf dem Datenträger ist kein Platz mehr frei"),
       "%1 konnte nicht gelesen werden: die Datei ist nicht vorhanden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(LoadUiTextsFromCatalogue(catalogues + "Quillon." + c.language + ".txt"));
    disk.Fill();
    // Looked up after the catalogue is loaded, because the text depends on the current language.
    const QString full = disk.IsMounted() ? c.full : SaveFailureReason(EFBIG);
    const FILEPLACERESULT copied = CopyFileNoReplace(source, target);
    const FILEPLACERESULT moved = MoveFileNoReplace(source, target, true);
    // Both results are kept and the space is freed before the checks, so the attempt with the
    // missing file below cannot fail for lack of space.
    disk.Free();
    EXPECT_EQ(copied.error, c.written.arg(QDir::toNativeSeparators(target), full));
    EXPECT_EQ(moved.error, c.written.arg(QDir::toNativeSeparators(target), full));
    // A failed write names the target, a failed read the source.
    EXPECT_EQ(MoveFileNoReplace(gone, target).error, c.read.arg(QDir::toNativeSeparators(gone)));
    EXPECT_EQ(disk.Entries(), QStringList{});
    // The failed move must leave its source in place; the next language uses the same file again.
    EXPECT_TRUE(QFileInfo(source).isFile());
  }
}

}  // namespace
