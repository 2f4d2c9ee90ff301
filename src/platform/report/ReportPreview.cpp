/*
 * Shows a finished report in a modal Qt preview and writes it to PDF or picture files. The dialog
 * asks for its pages through a paint callback that draws the document on the printer it is handed,
 * while the added tool bar buttons run the same export functions that callers can use without a
 * window. One printer object carries the choices through: saved ones go in before the dialog
 * opens, and the final ones are stored after it closes.
 */
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PlatformTexts.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/PreviewZoomField.h"
#include "platform/report/ReportPrinterSettings.h"

namespace {

constexpr int kPictureDpi = 150;

void ShowExportError(QWidget* parent, const QString& text) {
  ShowMessageBox(parent, text, PlatformText(282, "Export"), MB_OK | MB_ICONWARNING);
}

// Asks where to save; an empty text when the user cancelled.
QString AskSavePath(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix) {
  FILEDIALOGREQUEST request;
  request.pOwner = parent;
  request.bSave = true;
  request.strCaption = caption;
  request.strFilter = filter;
  request.strDefaultSuffix = suffix;
  return ShowFileDialog(request);
}

}  // namespace

// False means either cancelled or failed; only a failure has already been shown to the user, so
// callers need no message of their own.
bool ExportReportPdf(const CReportDocument& document, QWidget* parent, const QString& title) {
  const QString path = AskSavePath(parent, PlatformText(1062, "Export as PDF"), PlatformText(1296, "PDF files (*.pdf)"),
                                  QStringLiteral("pdf"));
  if (path.isEmpty()) return false;
  QString error;
  if (document.WritePdf(path, title, &error)) return true;
  // Both texts go in with one arg call, so a "%2" inside the path is not mistaken for a
  // placeholder.
  ShowExportError(parent, PlatformText(1216, "The report could not be written to %1:\n%2").arg(path, error));
  return false;
}

bool ExportReportPictures(const CReportDocument& document, QWidget* parent) {
  const QString path =
      AskSavePath(parent, PlatformText(1064, "Export as pictures"),
                  PlatformText(1297, "PNG pictures (*.png);;JPEG pictures (*.jpg);;TIFF pictures (*.tif)"), QStringLiteral("png"));
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // The typed suffix picks the format: "plan.JPEG" gives jpg, while "plan.bmp" or a name without a
  // suffix falls back to png.
  QString format = info.suffix().toLower();
  if (format == QLatin1String("jpeg")) format = QStringLiteral("jpg");
  if (format == QLatin1String("tiff")) format = QStringLiteral("tif");
  if (format != QLatin1String("png") && format != QLatin1String("jpg") && format != QLatin1String("tif"))
    format = QStringLiteral("png");
  QString error;
  // The base name keeps inner dots: "site.v2.png" passes "site.v2".
  if (document.SaveImages(info.absolutePath(), info.completeBaseName(), format, kPictureDpi, nullptr, &error))
    return true;
  ShowExportError(parent, PlatformText(1217, "The pictures could not be written:\n%1").arg(error));
  return false;
}

void ShowReportPreview(const CReportDocument& document, QWidget* parent, const QString& title,
                       const QString& settingsGroup) {
  QPrinter printer(QPrinter::HighResolution);
  RestorePrinterSettings(printer, settingsGroup);
  printer.setFullPage(true);
  // Set after the restore, so the template's paper applies whichever printer was chosen last time.
  printer.setPageLayout(QPageLayout(document.Template().PageSize(), document.Template().Orientation(), QMarginsF()));
  printer.setDocName(title);

  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  ShowPreviewZoomInUiLanguage(dialog);
  // The page range is read at each request, because printing from the dialog may have changed it;
  // both ends are 0 while no range is set.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&document](QPrinter* target) {
    document.Paint(*target, target->fromPage(), target->toPage());
  });
  if (auto* bar = dialog.findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(PlatformText(1061, "PDF…"), &dialog, [&] { ExportReportPdf(document, &dialog, title); })
        ->setToolTip(PlatformText(1062, "Export as PDF"));
    bar->addAction(PlatformText(1063, "Pictures…"), &dialog, [&] { ExportReportPictures(document, &dialog); })
        ->setToolTip(PlatformText(1064, "Export as pictures"));
  }
  dialog.exec();
  // Reached however the dialog was closed, so choices are kept even when nothing was printed.
  SavePrinterSettings(printer, settingsGroup);
}
