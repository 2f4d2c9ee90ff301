/*
 * Builds a balloon from three linked plot items: an invisible tracer on the data point, the text
 * placed relative to the tracer, and a line joining the two. Zooming moves the tracer, and the
 * others follow through their parent anchors. After each layout FollowRoom chooses the side and
 * the sideways shift again, so what the setters place holds until then. The plot owns the items,
 * and the guarded pointers turn null if it deletes them first.
 */
#include "charts/CChartBalloonLabel.h"

#include <qcustomplot.h>

#include "charts/CChartCtrl.h"
#include "charts/CChartFont.h"

CChartBalloonLabel::CChartBalloonLabel(QCPGraph* series, int index, const QString& text) : m_pSeries(series) {
  QCustomPlot* plot = series->parentPlot();
  m_pAnchor = new QCPItemTracer(plot);
  m_pAnchor->setStyle(QCPItemTracer::tsNone);
  m_pAnchor->position->setAxes(series->keyAxis(), series->valueAxis());
  SetPointIndex(index);
  m_pAnchor->setClipToAxisRect(false);

  m_pText = new QCPItemText(plot);
  m_pText->position->setParentAnchor(m_pAnchor->position);
  // With a parent anchor the coordinates are pixel offsets, and y grows downwards, so -30 stands
  // above the point.
  m_pText->position->setCoords(0, -30);
  m_pText->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  m_pText->setPadding(QMargins(4, 2, 4, 2));
  m_pText->setText(text);
  m_pText->setClipToAxisRect(false);

  m_pPointer = new QCPItemLine(plot);
  m_pPointer->start->setParentAnchor(m_pText->bottom);
  m_pPointer->end->setParentAnchor(m_pAnchor->position);
  m_pPointer->setClipToAxisRect(false);
  // The signal comes after the axis rectangles are set and before drawing, so the new place shows
  // in the same replot.
  m_layoutConnection = QObject::connect(plot, &QCustomPlot::afterLayout, plot, [this] { FollowRoom(); });
}

void CChartBalloonLabel::FollowRoom() {
  if (!m_pSeries || !m_pAnchor || !m_pText || !m_pPointer) return;
  // The plot, less a little room for the frame's pen and rounding.
  const QRect area = m_pSeries->valueAxis()->axisRect()->rect().adjusted(3, 3, -3, -3);
  const QPointF point = m_pAnchor->position->pixelPosition();
  const QMargins padding = m_pText->padding();
  const QRect textRect = QFontMetrics(m_pText->font()).boundingRect(QRect(), Qt::AlignLeft, m_pText->text());
  const double width = textRect.width() + padding.left() + padding.right();
  const double height = textRect.height() + padding.top() + padding.bottom();
  // Below is chosen only if the text fits there; otherwise it stays above. With the area from 13
  // to 200, a point at y 40, distance 30 and text height 20, the top would be at -10 and the lower
  // edge below at 90, so it goes below.
  const bool below = point.y() - m_nHeight - height < area.top() && point.y() + m_nHeight + height <= area.bottom();
  // The text's centre moves in by what would pass a side, as far as the plot is wide.
  double shift = 0.0;
  // A point at x 20 with a text 80 wide starts at -20; with the left side at 13 the shift is 33.
  // If the text passes both sides, the right side decides.
  if (point.x() - width / 2 < area.left()) shift = area.left() - (point.x() - width / 2);
  if (point.x() + width / 2 > area.right()) shift = area.right() - (point.x() + width / 2);
  m_pText->setPositionAlignment(Qt::AlignHCenter | (below ? Qt::AlignTop : Qt::AlignBottom));
  m_pText->position->setCoords(shift, below ? m_nHeight : -m_nHeight);
  m_pPointer->start->setParentAnchor(below ? m_pText->top : m_pText->bottom);
}

CChartBalloonLabel::~CChartBalloonLabel() {
  // The connected lambda holds this object, so it must not be called once the label is gone.
  QObject::disconnect(m_layoutConnection);
  // The pointer line hangs on the text and the text on the anchor: they go in that order.
  for (QCPAbstractItem* item : {static_cast<QCPAbstractItem*>(m_pPointer.data()), static_cast<QCPAbstractItem*>(m_pText.data()),
                                static_cast<QCPAbstractItem*>(m_pAnchor.data())})
    if (item) item->parentPlot()->removeItem(item);
}

void CChartBalloonLabel::SetPointIndex(int index) {
  // The index is kept as given, while the anchor uses the clamped one: index 9 of 5 points anchors
  // at point 4. An empty series leaves the anchor where it was.
  m_nIndex = index;
  if (!m_pSeries || !m_pAnchor) return;
  const int count = m_pSeries->dataCount();
  if (count <= 0) return;
  const auto point = m_pSeries->data()->at(std::clamp(index, 0, count - 1));
  m_pAnchor->position->setCoords(point->key, point->value);
}

void CChartBalloonLabel::SetHeightAbovePoint(int pixels) {
  m_nHeight = pixels;
  if (m_pText) m_pText->position->setCoords(0, -pixels);
}

void CChartBalloonLabel::SetText(const QString& text) {
  if (m_pText) m_pText->setText(text);
}

QString CChartBalloonLabel::GetText() const { return m_pText ? m_pText->text() : QString(); }

void CChartBalloonLabel::SetFont(const CChartFont& font) { m_pText->setFont(font.GetFont()); }

void CChartBalloonLabel::SetColours(COLORREF line, COLORREF background) {
  m_pText->setPen(QPen(ChartColor(line)));
  m_pText->setBrush(QBrush(ChartColor(background)));
  m_pPointer->setPen(QPen(ChartColor(line)));
}

void CChartBalloonLabel::SetVisible(bool visible) {
  m_pText->setVisible(visible);
  m_pPointer->setVisible(visible);
}

bool CChartBalloonLabel::IsVisible() const { return m_pText->visible(); }
