#include "pages/DevicePageParts.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "core/NumericHelpers.h"
#include "platform/CClock.h"

namespace {
const QColor kDevicePageHighlightText(255, 255, 255);
const QColor kDevicePageHighlightBackground(127, 0, 0);

int DialogPixels(double units, double scale) { return static_cast<int>(std::lround(units * scale)); }
}  // namespace

QLabel* MakeDeviceValueField(QLabel* field) {
  field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  field->setAlignment(Qt::AlignCenter);
  return field;
}

CLedButton* MakeStatusLamp(QWidget* parent, int bitmapId) {
  auto* lamp = new CLedButton(parent);
  lamp->setFocusPolicy(Qt::NoFocus);
  QPalette palette = lamp->palette();
  palette.setColor(QPalette::Button, Qt::transparent);
  lamp->setPalette(palette);
  lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
  lamp->SetImage(GetDpiBitmapId(bitmapId), ScaleForDpi(16));
  return lamp;
}

void SetFieldHighlight(CColorStatic* field, bool on) {
  const QPalette palette = QApplication::palette();
  field->SetTextColor(on ? kDevicePageHighlightText : palette.color(QPalette::WindowText));
  field->SetBackgroundColor(on ? kDevicePageHighlightBackground : palette.color(QPalette::Button));
  field->update();
}

void PlaceDesignedControls(std::span<const DESIGNRECT> design, const std::function<QWidget*(int)>& control,
                           const DIALOGUNITS& du) {
  for (const DESIGNRECT& d : design) {
    if (QWidget* widget = control(d.id)) {
      widget->setGeometry(DialogPixels(d.left, du.x), DialogPixels(d.top, du.y), DialogPixels(d.width, du.x),
                          DialogPixels(d.height, du.y));
    }
  }
}

void AnchorBottomRow(const QSize& page, const DIALOGUNITS& du, const BOTTOMROWGAPS& gaps, QWidget* progress,
                     QWidget* status, QWidget* list) {
  QRect bar = progress->geometry();
  bar.moveRight(page.width() - DialogPixels(gaps.progressRight, du.x) - 1);
  bar.moveBottom(page.height() - DialogPixels(gaps.progressBottom, du.y) - 1);
  bar.moveLeft(std::max(bar.left(), DialogPixels(7, du.x)));
  progress->setGeometry(bar);

  QRect line = status->geometry();
  line.moveBottom(bar.bottom());
  line.setRight(std::max(line.left(), bar.left() - DialogPixels(gaps.statusToProgress, du.x)));
  // A status text longer than the line wraps: the line grows upwards and the list gives way.
  if (const auto* label = qobject_cast<const QLabel*>(status); label != nullptr && label->wordWrap())
    line.setTop(std::min(line.top(), line.bottom() + 1 - label->heightForWidth(line.width())));
  status->setGeometry(line);

  QRect rows = list->geometry();
  rows.setRight(std::max(rows.left() + 1, bar.right()));
  rows.setBottom(std::max(rows.top() + 1, line.top() - DialogPixels(gaps.listToStatus, du.y)));
  list->setGeometry(rows);
}

CTransferTimeLeft::CTransferTimeLeft(uint64_t total) : m_total(total), m_startMs(CClock::Get().TickMs()) {}

double CTransferTimeLeft::SecondsLeft(uint64_t done) const {
  const int64_t elapsedMs = CClock::Get().TickMs() - m_startMs;
  if (elapsedMs <= 0 || done == 0) return 0.0;
  const double rate = static_cast<double>(done) / static_cast<double>(elapsedMs) * 1000.0;
  return static_cast<double>(m_total - std::min(done, m_total)) / rate;
}
