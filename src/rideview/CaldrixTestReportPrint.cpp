// Starting the test report: load the recording (a file that does not load ends the command
// without a word), put our pass and fail pictures in the job's folder and print to the preview.
#include <QDir>
#include <QFile>

#include "rideview/CaldrixTestReport.h"

namespace {

// Copies our pictures into the job's private folder; a picture that cannot be written is
// left out of the report.
void CopyCaldrixVerdictPictures(const QString& folder) {
  const struct {
    const char* resource;
    const char* name;
  } pictures[] = {{":/rideview/verdict_passed.png", "thump_up.png"}, {":/rideview/verdict_failed.png", "thump_down.png"}};
  for (const auto& p : pictures) {
    const QString target = QDir(folder).filePath(QLatin1String(p.name));
    QFile::remove(target);
    QFile::copy(QLatin1String(p.resource), target);
  }
}

}  // namespace

bool PrintCaldrixTestReport(QWidget* view, const MEASUREMENTREF& entry, const CReportPrinter::PREVIEW& preview) {
  CALDRIXTESTREPORT report(entry.path, view, entry);
  if (!report.file.Load(report.path)) return false;
  CReportPrinter printer(view, &report, CaldrixReportDefineRecord, CaldrixReportRecordCount,
                         CaldrixReportDefineVariables);
  if (preview) printer.SetPreview(preview);
  report.pictureFolder = printer.JobFolder();
  if (!report.pictureFolder.isEmpty()) CopyCaldrixVerdictPictures(report.pictureFolder);
  return printer.Print();
}
