/*
 * Dresses the small widgets of the device pages and estimates a transfer's remaining time from its
 * average rate since the CTransferTimeLeft was constructed, so that object must be created as the
 * transfer starts.
 */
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

// The normal colours are read from the application palette on each call, so passing false undoes
// an earlier highlight.
void SetFieldHighlight(CColorStatic* field, bool on) {
  const QPalette palette = QApplication::palette();
  field->SetTextColor(on ? kDevicePageHighlightText : palette.color(QPalette::WindowText));
  field->SetBackgroundColor(on ? kDevicePageHighlightBackground : palette.color(QPalette::Button));
  field->update();
}

CTransferTimeLeft::CTransferTimeLeft(uint64_t total) : m_total(total), m_startMs(CClock::Get().TickMs()) {}

double CTransferTimeLeft::SecondsLeft(uint64_t done) const {
  const int64_t elapsedMs = CClock::Get().TickMs() - m_startMs;
  if (elapsedMs <= 0 || done == 0) return 0.0;
  // Bytes per second: 2000 bytes in 4000 ms give 500, so 8000 bytes left take 16 s.
  const double rate = static_cast<double>(done) / static_cast<double>(elapsedMs) * 1000.0;
  // Capping done at m_total keeps the unsigned subtraction from wrapping.
  return static_cast<double>(m_total - std::min(done, m_total)) / rate;
}
