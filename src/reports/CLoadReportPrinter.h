#pragma once
// The printer of the project page's load-measurement reports and chart pictures
// (IChartReportPrinter): writes a report template into the file the page names, and runs one
// report job for a measurement: the records counted from the file, the variables and one
// record per active sensor defined, printed page by page behind a progress box, then shown in
// the preview, from which the user prints or exports. The printer's choices are kept under
// their own profile group.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "projects/ChartPrintRequest.h"

class CReportDocument;

class CLoadReportPrinter : public IChartReportPrinter {
public:
  // The profile group that keeps the printer's choices of these reports.
  static constexpr const char* kSettingsGroup = "LoadReportPrinter";

  // parent: the owner of message boxes, progress box and preview; null for the active window.
  explicit CLoadReportPrinter(QWidget* parent = nullptr) : m_pParent(parent) {}

  // Copies the template of report `id` (resource type "REPORT") from the templates folder to
  // path, replacing a file there. False when there is no such template or it cannot be copied.
  bool WriteReportResource(int id, const QString& type, const QString& path) override;
  void PrintLoadReport(int kind, const PROJECTRECORD& project, const QString& reportFile,
                       const QString& measurementPath, const QString& bitmapPath) override;
  // The job itself; true when the preview was shown.
  bool Print(int kind, const PROJECTRECORD& project, const QString& reportFile, const QString& measurementPath,
             const QString* picturePath);

  // What happens with the printed pages; the preview unless set (tests write them elsewhere).
  using PREVIEW = std::function<void(const CReportDocument&, QWidget* parent)>;
  void SetPreview(PREVIEW preview) { m_preview = std::move(preview); }

private:
  QWidget* Parent() const;
  bool Fail(int job, const QString& text, const QString& caption, unsigned icon) const;

  QPointer<QWidget> m_pParent;
  PREVIEW m_preview;
};

// Installs the program's load report printer for the project page (SetChartReportPrinter).
void RegisterLoadReportPrinter();
