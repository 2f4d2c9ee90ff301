#pragma once
// The laid-out pages of a report and their output: painted on a printer or PDF writer, or
// saved as page pictures. Sizes are layout units (CReportTextDocument::kUnitsPerInch).
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/report/CReportTemplate.h"
#include "platform/report/CReportValues.h"

class QPagedPaintDevice;
class QPainter;
class QImage;
class QTextDocument;
class CReportTextDocument;

// A piece of one part's laid-out content: the band [dTop, dTop + dHeight) of the document,
// painted at dY below the top of the page's content area.
struct REPORTSLICE {
  std::shared_ptr<QTextDocument> pDocument;
  double dTop = 0;
  double dHeight = 0;
  double dY = 0;
};

// One page: its slices and the variables as they were when the page began (the header and
// footer show those).
struct REPORTPAGE {
  std::vector<REPORTSLICE> slices;
  CReportValues variables;
};

class CReportDocument {
public:
  explicit CReportDocument(std::shared_ptr<const CReportTemplate> tmpl);

  const CReportTemplate& Template() const { return *m_pTemplate; }
  QSizeF PageSize() const { return m_pageSize; }
  // The page less its margins; the header and footer take their heights from it.
  QRectF BodyRect() const { return m_body; }
  void SetHeaderFooterHeights(double header, double footer);
  double HeaderHeight() const { return m_dHeaderHeight; }
  double FooterHeight() const { return m_dFooterHeight; }
  // The height left for the content of a page.
  double ContentHeight() const;

  std::vector<REPORTPAGE>& Pages() { return m_pages; }
  const std::vector<REPORTPAGE>& Pages() const { return m_pages; }
  int PageCount() const { return static_cast<int>(m_pages.size()); }

  // Paints page index (from 0) with the painter scaled to layout units.
  void PaintPage(QPainter& painter, int index) const;
  // Paints the pages first..last (from 1; 0 and 0 for all) on a printer or PDF writer; the
  // device's page layout must be the report's. False when the device does not paint.
  bool Paint(QPagedPaintDevice& device, int first = 0, int last = 0) const;
  // Writes the report as a PDF file (through a temporary file, so a failure leaves any
  // earlier file as it was). False with the reason in *error.
  bool WritePdf(const QString& path, const QString& title, QString* error = nullptr) const;
  // One page as a picture at dpi dots per inch.
  QImage PageImage(int index, int dpi) const;
  // Saves every page as a picture "<baseName>_<n>.<format>" in folder (format "png", "jpg",
  // "tif"); the written paths in *written. False at the first page that cannot be written.
  bool SaveImages(const QString& folder, const QString& baseName, const QString& format, int dpi,
                  QStringList* written = nullptr, QString* error = nullptr) const;

private:
  std::shared_ptr<const CReportTemplate> m_pTemplate;
  QSizeF m_pageSize;
  QRectF m_body;
  double m_dHeaderHeight = 0;
  double m_dFooterHeight = 0;
  std::vector<REPORTPAGE> m_pages;
  // The header and the footer last painted, by their text: a part that reads the same on
  // every page is laid out once.
  struct PAINTEDPART {
    QString strHtml;
    std::shared_ptr<CReportTextDocument> pDocument;
  };
  mutable PAINTEDPART m_paintedHeader;
  mutable PAINTEDPART m_paintedFooter;
};
