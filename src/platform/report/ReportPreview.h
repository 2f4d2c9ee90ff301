#pragma once
// The preview window of a report: the pages as they will print, with printing and export to
// PDF or page pictures (PNG, JPEG, TIFF) from its tool bar. Returns when the user closes it.
// The printer's choices are restored from and saved to the profile group settingsGroup.
#include <QString>

class CReportDocument;
class QWidget;

void ShowReportPreview(const CReportDocument& document, QWidget* parent, const QString& title,
                       const QString& settingsGroup);

// The preview's export commands, also for callers that export without a window.
bool ExportReportPdf(const CReportDocument& document, QWidget* parent, const QString& title);
bool ExportReportPictures(const CReportDocument& document, QWidget* parent);
