#include "platform/report/CReportTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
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

namespace {

// The outermost table that holds a text position, or null.
QTextTable* OutermostTable(QTextDocument& doc, int position) {
  QTextCursor cursor(&doc);
  cursor.setPosition(position);
  QTextTable* table = cursor.currentTable();
  while (table)
    if (auto* outer = qobject_cast<QTextTable*>(table->parentFrame())) table = outer;
    else break;
  return table;
}

void RemoveText(QTextDocument& doc, int from, int to) {
  if (to <= from) return;
  QTextCursor cursor(&doc);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

// Keeps the content before (keepHead) or from a position. Inside a table the cut goes between
// rows, since a text selection that reaches into a table takes all of it.
QString Cut(const QTextDocument& doc, int position, bool keepHead) {
  std::unique_ptr<QTextDocument> copy(doc.clone());
  if (QTextTable* table = OutermostTable(*copy, position)) {
    const int row = table->cellAt(position).row();
    if (keepHead) {
      table->removeRows(row, table->rows() - row);
      QTextCursor end(copy.get());
      end.movePosition(QTextCursor::End);
      RemoveText(*copy, table->lastPosition() + 1, end.position());
    } else {
      table->removeRows(0, row);
      RemoveText(*copy, 0, table->firstPosition() - 1);
    }
  } else {
    QTextCursor end(copy.get());
    end.movePosition(QTextCursor::End);
    if (keepHead) RemoveText(*copy, position, end.position());
    else RemoveText(*copy, 0, position);
  }
  return copy->toHtml();
}

}  // namespace

QString CReportTextDocument::HtmlBefore(int position) const { return Cut(*this, position, true); }

QString CReportTextDocument::HtmlFrom(int position) const { return Cut(*this, position, false); }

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
