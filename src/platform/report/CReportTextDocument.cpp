#include "platform/report/CReportTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <QTextTable>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ReadableFile.h"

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
  // Lines break between words only: a table column narrower than its longest word grows to
  // hold it (the other columns give way) instead of cutting the word in two.
  QTextOption option = defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  setDefaultTextOption(option);
  setTextWidth(width);
  setHtml(html);
}

double CReportTextDocument::Height() const { return documentLayout()->documentSize().height(); }

namespace {

// The outermost table that holds a text position, or null.
QTextTable* OutermostTableAt(const QTextDocument& doc, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&doc));
  cursor.setPosition(position);
  QTextTable* table = cursor.currentTable();
  while (table)
    if (auto* outer = qobject_cast<QTextTable*>(table->parentFrame())) table = outer;
    else break;
  return table;
}

}  // namespace

double CReportTextDocument::ContentBottom() const {
  double bottom = 0;
  auto* layout = documentLayout();
  for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
    if (QTextTable* table = OutermostTableAt(*this, block.position()))
      bottom = std::max(bottom, layout->frameBoundingRect(table).bottom());
    else if (!block.text().trimmed().isEmpty())
      bottom = std::max(bottom, layout->blockBoundingRect(block).bottom());
  }
  return bottom;
}

namespace {

// A picture file's identity: a file written anew, or changed, no longer matches.
struct REPORTPICTUREKEY {
  QString strPath;
  qint64 nSize;
  QDateTime modified;
  QDateTime changed;
  bool operator==(const REPORTPICTUREKEY&) const = default;
};

// A picture in the form a pixmap holds it on a 32-bit screen: with alpha premultiplied if any
// pixel is not opaque, else without alpha. Qt draws a document's pictures as pixmaps made from
// them, and a pixmap made from an image of another form is a converted copy, a new picture to a
// PDF writer every time (written again for every page) where the same one is written once.
QImage AsPixmapHoldsIt(const QImage& image) {
  if (image.isNull()) return image;
  bool opaque = true;
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && opaque; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width() && opaque; ++x) opaque = qAlpha(line[x]) == 255;
    }
  }
  return image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

// The picture in a file, read once while the file stays as it was: a report shows the same
// pictures on many pages, and one image, written once into a PDF, then serves them all.
QImage ReadReportPicture(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return QImage();
  const REPORTPICTUREKEY key{info.absoluteFilePath(), info.size(), info.lastModified(), info.metadataChangeTime()};
  constexpr std::size_t kKept = 64;
  static std::mutex mutex;
  static std::vector<std::pair<REPORTPICTUREKEY, QImage>> kept;
  {
    const std::lock_guard lock(mutex);
    for (const auto& [k, image] : kept)
      if (k == key) return image;
  }
  QFile file(path);
  if (!OpenFileForReading(file)) return QImage();
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QImage image = AsPixmapHoldsIt(reader.read());
  const std::lock_guard lock(mutex);
  std::erase_if(kept, [&](const auto& entry) { return entry.first.strPath == key.strPath; });
  if (kept.size() >= kKept) kept.erase(kept.begin());
  kept.emplace_back(key, image);
  return image;
}

// A place where a page may end: the top of a line of text or of a table row.
struct REPORTBREAK {
  double dY;
  int nPosition;
  bool bHeading;  // the line or row holds a heading
};

// The lines a heading keeps with it on its page.
constexpr int kLinesKeptWithHeading = 2;

}  // namespace

std::vector<CReportTextDocument::CUT> CReportTextDocument::CutPositions() const {
  // Every line outside tables is a place to break; inside a table only the top of a row of the
  // outermost table is, so a row never runs over two pages.
  std::vector<REPORTBREAK> breaks;
  std::map<std::pair<const QTextTable*, int>, size_t> rows;
  auto* layout = documentLayout();
  for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
    const QTextLayout* lines = block.layout();
    if (!lines || lines->lineCount() == 0) continue;
    const QRectF box = layout->blockBoundingRect(block);
    const bool heading = block.blockFormat().headingLevel() > 0;
    if (QTextTable* table = OutermostTableAt(*this, block.position())) {
      const QTextTableCell cell = table->cellAt(block.position());
      const double top = box.top() + lines->lineAt(0).y();
      const auto key = std::make_pair(static_cast<const QTextTable*>(table), cell.row());
      const auto found = rows.find(key);
      if (found == rows.end()) {
        rows.emplace(key, breaks.size());
        breaks.push_back({top, table->cellAt(cell.row(), 0).firstPosition(), heading});
      } else {
        REPORTBREAK& row = breaks[found->second];
        row.dY = std::min(row.dY, top);
        row.bHeading = row.bHeading || heading;
      }
      continue;
    }
    // A heading of several lines is not cut either.
    for (int i = 0; i < (heading ? 1 : lines->lineCount()); ++i)
      breaks.push_back({box.top() + lines->lineAt(i).y(), block.position() + lines->lineAt(i).textStart(), heading});
  }
  std::stable_sort(breaks.begin(), breaks.end(), [](const REPORTBREAK& a, const REPORTBREAK& b) { return a.dY < b.dY; });
  // A heading stays with its first lines: no break right after it, nor within the lines it keeps.
  std::vector<CUT> cuts;
  int keep = 0;
  for (const REPORTBREAK& b : breaks) {
    if (keep == 0) cuts.push_back({b.dY, b.nPosition});
    else --keep;
    if (b.bHeading) keep = kLinesKeptWithHeading;
  }
  return cuts;
}

namespace {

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
  if (QTextTable* table = OutermostTableAt(*copy, position)) {
    const int row = table->cellAt(position).row();
    if (keepHead && row == 0) {
      // A cut above the first row keeps nothing of the table (removing all its rows would
      // delete the table object under our hands).
      QTextCursor end(copy.get());
      end.movePosition(QTextCursor::End);
      RemoveText(*copy, table->firstPosition() - 1, end.position());
    } else if (keepHead) {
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
  if (local && !path.isEmpty()) image = ReadReportPicture(QFileInfo(path).isRelative() ? QDir(m_strPictureFolder).filePath(path) : path);
  // Nothing to show, and no "broken picture" symbol either: always the same image, so that a
  // PDF holds it once (see AsPixmapHoldsIt), not once a page for a logo that is missing.
  static const QImage nothing = [] {
    QImage transparent(1, 1, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    return transparent;
  }();
  return image.isNull() ? nothing : image;
}
