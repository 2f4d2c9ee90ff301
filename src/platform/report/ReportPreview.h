#pragma once
// The preview window of a report: the pages as they will print, with printing and export to
// PDF or page pictures (PNG, JPEG, TIFF) from its tool bar. Returns when the user closes it.
// The printer's choices are restored from and saved to the profile group settingsGroup.
#include <QString>

#include <functional>

class CReportDocument;
class QWidget;

void ShowReportPreview(const CReportDocument& document, QWidget* parent, const QString& title,
                       const QString& settingsGroup);

// The preview's own texts, in the UI language; the program registers where they come from.
struct REPORTPREVIEWTEXTS {
  QString strPdf = QStringLiteral("PDF…");
  QString strExportPdf = QStringLiteral("Export as PDF");
  QString strPictures = QStringLiteral("Pictures…");
  QString strExportPictures = QStringLiteral("Export as pictures");
};
void SetReportPreviewTexts(std::function<REPORTPREVIEWTEXTS()> texts);
REPORTPREVIEWTEXTS ReportPreviewTexts();

// The preview's export commands, also for callers that export without a window.
bool ExportReportPdf(const CReportDocument& document, QWidget* parent, const QString& title);
bool ExportReportPictures(const CReportDocument& document, QWidget* parent);
