#include "platform/report/CReportTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// The paint device every report layout measures fonts against: 96 dots per inch.
QPaintDevice* LayoutDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(CReportTextDocument::kUnitsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return &device;
}

}  // namespace

CReportTextDocument::CReportTextDocument(const QString& html, double width, const QString& pictureFolder)
    : m_strPictureFolder(pictureFolder) {
  documentLayout()->setPaintDevice(LayoutDevice());
  setDocumentMargin(0);
  // No ligatures: with them "fi" becomes one glyph, and the PDF's text no longer reads (and
  // searches) as written. A letter spacing other than 0 turns them off; this one is too
  // small to see.
  QFont font = defaultFont();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
  setDefaultFont(font);
  setTextWidth(width);
  setHtml(html);
}

double CReportTextDocument::Height() const { return documentLayout()->documentSize().height(); }

std::vector<CReportTextDocument::CUT> CReportTextDocument::CutPositions() const {
  std::vector<CUT> cuts;
  auto* layout = documentLayout();
  for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
    const QRectF box = layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (!lines) continue;
    for (int i = 0; i < lines->lineCount(); ++i)
      cuts.push_back({box.top() + lines->lineAt(i).y(), block.position() + lines->lineAt(i).textStart()});
  }
  std::sort(cuts.begin(), cuts.end(), [](const CUT& a, const CUT& b) { return a.dY < b.dY; });
  return cuts;
}

QString CReportTextDocument::HtmlBefore(int position) const {
  std::unique_ptr<QTextDocument> copy(clone());
  QTextCursor cursor(copy.get());
  cursor.setPosition(position);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  return copy->toHtml();
}

QString CReportTextDocument::HtmlFrom(int position) const {
  std::unique_ptr<QTextDocument> copy(clone());
  QTextCursor cursor(copy.get());
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  return copy->toHtml();
}

QVariant CReportTextDocument::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource) return QVariant();
  // Only local files: a path, or a file URL. Network and other schemes give nothing.
  const bool local = name.scheme().isEmpty() || name.isLocalFile();
  const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
  QImage image;
  if (local && !path.isEmpty()) {
    QImageReader reader(QFileInfo(path).isRelative() ? QDir(m_strPictureFolder).filePath(path) : path);
    reader.setDecideFormatFromContent(true);
    image = reader.read();
  }
  if (image.isNull()) {
    // Nothing to show, and no "broken picture" symbol either.
    image = QImage(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  }
  return image;
}
