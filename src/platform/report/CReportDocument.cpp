#include "platform/report/CReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "platform/CFileSaver.h"
#include "platform/report/CReportTextDocument.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr double kUnitsPerMm = CReportTextDocument::kUnitsPerInch / 25.4;
constexpr double kEdge = 0.5;

// Qt's PDF writer (printers included) compresses every page through two buffers it allocates
// and frees again, one of 16 MiB. glibc maps a block that large afresh and hands it back when it
// is freed, so for every page the kernel maps and zeroes the buffers anew, which costs more than
// compressing the page. Once a process paints its first report, blocks below 32 MiB come from
// the heap and up to 64 MiB freed at its top stay there: the pages reuse the same memory.
// (glibc raises its own limits that far once such a block is freed; this only sets them at once.)
void KeepReportPageBuffersInHeap() {
#if defined(__GLIBC__)
  static const bool kept = [] {
    constexpr int kMiB = 1 << 20;
    return mallopt(M_MMAP_THRESHOLD, 32 * kMiB) == 1 && mallopt(M_TRIM_THRESHOLD, 64 * kMiB) == 1;
  }();
  (void)kept;
#endif
}

}  // namespace

CReportDocument::CReportDocument(std::shared_ptr<const CReportTemplate> tmpl) : m_pTemplate(std::move(tmpl)) {
  const QPageLayout layout(m_pTemplate->PageSize(), m_pTemplate->Orientation(), QMarginsF());
  const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
  m_pageSize = mm * kUnitsPerMm;
  const QMarginsF& margins = m_pTemplate->MarginsMm();
  m_body = QRectF(QPointF(margins.left(), margins.top()) * kUnitsPerMm,
                  QSizeF(mm.width() - margins.left() - margins.right(), mm.height() - margins.top() - margins.bottom()) *
                      kUnitsPerMm);
}

void CReportDocument::SetHeaderFooterHeights(double header, double footer) {
  m_dHeaderHeight = header;
  m_dFooterHeight = footer;
}

double CReportDocument::ContentHeight() const {
  return std::max(1.0, m_body.height() - m_dHeaderHeight - m_dFooterHeight);
}

void CReportDocument::PaintPage(QPainter& painter, int index) const {
  if (index < 0 || index >= PageCount()) return;
  const REPORTPAGE& page = m_pages[static_cast<size_t>(index)];
  const double contentTop = m_body.top() + m_dHeaderHeight;
  for (const REPORTSLICE& slice : page.slices) {
    painter.save();
    painter.translate(m_body.left(), contentTop + slice.dY - slice.dTop);
    // The band is clipped; a line that only touches its edge belongs to the neighbouring band
    // and is not drawn here at all (a clipped line would still be in the PDF's text).
    const QRectF band(0, slice.dTop, m_body.width(), slice.dHeight);
    painter.setClipRect(band, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = band.adjusted(0, kEdge, 0, -kEdge);
    slice.pDocument->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  // Header and footer, with this page's number and the number of pages.
  CReportValues values = page.variables;
  values.Set(QStringLiteral("report.page"), QString::number(index + 1), REPORT_TYPE_NUMBER);
  values.Set(QStringLiteral("report.pages"), QString::number(PageCount()), REPORT_TYPE_NUMBER);
  const auto paintPart = [&](const QString& part, PAINTEDPART& painted, double top, double height) {
    if (height <= 0) return;
    const QString html = m_pTemplate->Render(part, values);
    if (!painted.pDocument || painted.strHtml != html) {
      painted.pDocument = std::make_shared<CReportTextDocument>(html, m_body.width(), m_pTemplate->BaseFolder());
      painted.strHtml = html;
    }
    painter.save();
    painter.translate(m_body.left(), top);
    painted.pDocument->drawContents(&painter, QRectF(0, 0, m_body.width(), height));
    painter.restore();
  };
  paintPart(QStringLiteral("header"), m_paintedHeader, m_body.top(), m_dHeaderHeight);
  paintPart(QStringLiteral("footer"), m_paintedFooter, m_body.bottom() - m_dFooterHeight, m_dFooterHeight);
}

bool CReportDocument::Paint(QPagedPaintDevice& device, int first, int last) const {
  if (first < 1) first = 1;
  if (last < 1 || last > PageCount()) last = PageCount();
  KeepReportPageBuffersInHeap();
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const double scale = device.logicalDpiX() / CReportTextDocument::kUnitsPerInch;
  for (int page = first; page <= last; ++page) {
    if (page > first && !device.newPage()) return false;
    painter.save();
    painter.scale(scale, scale);
    PaintPage(painter, page - 1);
    painter.restore();
  }
  return painter.end();
}

bool CReportDocument::WritePdf(const QString& path, const QString& title, QString* error) const {
  CFileSaver file(path);
  if (!file.Open()) {
    if (error) *error = file.Reason();
    return false;
  }
  {
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(Template().PageSize(), Template().Orientation(), QMarginsF()));
    if (!Paint(writer)) {
      if (error) *error = file.Failed() ? file.Reason() : QStringLiteral("the PDF could not be painted");
      return false;
    }
  }
  if (!file.Commit()) {
    if (error) *error = file.Reason();
    return false;
  }
  return true;
}

QImage CReportDocument::PageImage(int index, int dpi) const {
  const double scale = dpi / CReportTextDocument::kUnitsPerInch;
  QImage image((m_pageSize * scale).toSize(), QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(scale, scale);
  PaintPage(painter, index);
  return image;
}

bool CReportDocument::SaveImages(const QString& folder, const QString& baseName, const QString& format, int dpi,
                                 QStringList* written, QString* error) const {
  for (int i = 0; i < PageCount(); ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral("%1_%2.%3").arg(baseName).arg(i + 1).arg(format));
    QImageWriter writer(path, format.toLatin1());
    if (!writer.write(PageImage(i, dpi))) {
      if (error) *error = QStringLiteral("%1: %2").arg(path, writer.errorString());
      return false;
    }
    if (written) written->append(path);
  }
  return true;
}
