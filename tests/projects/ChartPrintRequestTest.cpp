// Printing a chart for the chart window: which kinds print, and that the report file, its
// job's private folder and the chart picture are deleted in every case.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "projects/ChartPrintRequest.h"

namespace {
// Stands in for the real printer and records its arguments, so the tests can check them after the
// request has deleted its files.
class FakePrinter : public IChartReportPrinter {
public:
  bool WriteReportResource(int id, const QString& type, const QString& path) override {
    // The arguments are stored before the failure switch is read, so a refused call leaves its
    // traces too.
    templateId = id;
    resourceType = type;
    reportFile = path;
    if (!writes) return false;
    QFile file(path);
    // The text "template" has eight bytes, and write returns the number written, so a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write("template") == 8;
  }
  void PrintLoadReport(int kind, const PROJECTRECORD& project, const QString& report, const QString& measurement,
                       const QString& bitmap) override {
    printedKind = kind;
    projectName = project.Name;
    // This has to be looked up during the call, because the report file is gone once
    // PrintChartRequest returns.
    reportExisted = QFileInfo::exists(report);
    measurementPath = measurement;
    bitmapPath = bitmap;
  }
  bool writes = true;
  int templateId = 0, printedKind = 0;
  bool reportExisted = false;
  QString resourceType, reportFile, projectName, measurementPath, bitmapPath;
};

class ChartPrint : public ::testing::Test {
protected:
  // Creates an empty file at the same path each time; a request deletes it, so every request needs
  // a new call.
  QString Bitmap() {
    const QString path = m_dir.filePath("chart.bmp");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  MEASUREMENTREF Ref(int kind) {
    MEASUREMENTREF ref;
    ref.kind = kind;
    ref.path = "/p/Load/MEAS/00000001.TML";
    ref.project.Name = "Tower";
    return ref;
  }
  QTemporaryDir m_dir;
  FakePrinter m_printer;
};

TEST_F(ChartPrint, LoadSoundAndForceChartsPrintWithTheirTemplate) {
  QStringList folders;
  for (int kind : {6, 8, 16}) {
    FakePrinter printer;
    const QString bitmap = Bitmap();
    EXPECT_TRUE(PrintChartRequest(bitmap, Ref(kind), printer)) << kind;
    EXPECT_EQ(printer.templateId, 168);
    EXPECT_EQ(printer.resourceType, "REPORT");
    EXPECT_TRUE(printer.reportFile.endsWith("/temp.lst"));
    EXPECT_EQ(printer.printedKind, kind);
    EXPECT_TRUE(printer.reportExisted);
    EXPECT_EQ(printer.projectName, "Tower");
    EXPECT_EQ(printer.measurementPath, "/p/Load/MEAS/00000001.TML");
    EXPECT_EQ(printer.bitmapPath, bitmap);
    EXPECT_FALSE(QFileInfo::exists(bitmap));
    EXPECT_FALSE(QFileInfo::exists(printer.reportFile));
    // The report file's parent is the job's folder; it must be gone as well, not just emptied.
    const QString folder = QFileInfo(printer.reportFile).path();
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    EXPECT_FALSE(folders.contains(folder));  // every job has a folder of its own
    folders << folder;
  }
}

TEST_F(ChartPrint, OtherKindsAndAMissingTemplatePrintNothingButDeleteTheFiles) {
  const QString bitmap = Bitmap();
  // Kind 7 is turned down before the template is requested, which is why templateId is still 0.
  EXPECT_FALSE(PrintChartRequest(bitmap, Ref(7), m_printer));
  EXPECT_EQ(m_printer.templateId, 0);
  EXPECT_FALSE(QFileInfo::exists(bitmap));

  // Kind 6 does print, so here the failed template alone stops the job; printedKind stays 0 after
  // both requests.
  m_printer.writes = false;
  const QString second = Bitmap();
  EXPECT_FALSE(PrintChartRequest(second, Ref(6), m_printer));
  EXPECT_EQ(m_printer.printedKind, 0);
  EXPECT_FALSE(QFileInfo::exists(second));
}
}  // namespace
