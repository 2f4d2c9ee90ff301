// The layout of the device pages: rows that shrink into a narrow pane and grow with a wide
// one, the move button's caption broken over lines where the page is narrow.
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "pages/CDevicePage.h"
#include "platform/DialogUnits.h"

namespace {
// Widths in dialog units, each the least: the move button, the connect and update buttons,
// the value fields and the progress bar.
constexpr double kMoveButtonUnits = 126;
constexpr double kCommandButtonUnits = 72;
constexpr double kValueFieldUnits = 70;
constexpr double kVersionFieldUnits = 42;
constexpr double kProgressUnits = 100;

int DevicePageUnitsWide(const QWidget* widget, double units) {
  return static_cast<int>(std::lround(units * DialogUnits(widget->font()).x));
}

// `text` broken between words into lines of at most `width` pixels (a word longer than that
// stands alone on its line).
QString DevicePageWrappedText(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}
}  // namespace

QGridLayout* CDevicePage::MakeInfoGrid(QWidget* idLabel, QWidget* calibLabel, QWidget* versionLabel,
                                       QWidget* memoryLabel, QWidget* batteryLabel) {
  auto* grid = new QGridLayout(m_pInfoGroup);
  const std::pair<QWidget*, QLabel*> rows[] = {
      {idLabel, m_pId}, {calibLabel, m_pCalib}, {memoryLabel, m_pMemory}, {batteryLabel, m_pBattery}};
  for (int row = 0; row < 4; ++row) {
    grid->addWidget(rows[row].first, row, 0);
    grid->addWidget(rows[row].second, row, 1);
    rows[row].second->setMinimumWidth(DevicePageUnitsWide(this, kValueFieldUnits));
  }
  grid->addWidget(versionLabel, 0, 2);
  grid->addWidget(m_pVersion, 0, 3);
  m_pVersion->setMinimumWidth(DevicePageUnitsWide(this, kVersionFieldUnits));
  // The fields keep their width on a wide page; the room left stays at the right.
  grid->setColumnStretch(4, 1);
  return grid;
}

void CDevicePage::LayOutPage(QWidget* besideIcon) {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_pLink);
  buttons->addStretch(1);
  buttons->addWidget(m_pConnect);
  buttons->addWidget(m_pUpdate);
  for (QPushButton* button : {m_pConnect, m_pUpdate})
    button->setMinimumWidth(DevicePageUnitsWide(this, kCommandButtonUnits));

  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(m_pIcon, 0, Qt::AlignLeft | Qt::AlignTop);
  iconRow->addStretch(1);
  if (besideIcon != nullptr) iconRow->addWidget(besideIcon);

  auto* moveRow = new QHBoxLayout;
  moveRow->addStretch(1);
  moveRow->addWidget(m_pMoveToProject);
  m_pMoveToProject->setMinimumWidth(DevicePageUnitsWide(this, kMoveButtonUnits));

  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(m_pStatus, 1);
  bottomRow->addWidget(m_pProgress, 0, Qt::AlignBottom);
  m_pProgress->setMinimumWidth(DevicePageUnitsWide(this, kProgressUnits));
  m_pProgress->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* page = new QVBoxLayout(this);
  page->addLayout(buttons);
  page->addLayout(iconRow);
  page->addWidget(m_pInfoGroup);
  page->addLayout(moveRow);
  page->addWidget(m_pList, 1);
  page->addLayout(bottomRow);
}

void CDevicePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitMoveCaption();
}

void CDevicePage::LayoutControls() {
  FitMoveCaption();
  if (QLayout* page = layout()) {
    page->invalidate();
    page->activate();
  }
}

void CDevicePage::FitMoveCaption() {
  const QMargins margins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
  const int room = std::max(DevicePageUnitsWide(this, kMoveButtonUnits), width() - margins.left() - margins.right());
  QString caption = m_strMoveCaption;
  m_pMoveToProject->setText(caption);
  const int oneLine = m_pMoveToProject->sizeHint().width();
  if (oneLine > room) {
    // The frame and margins around the text stay what they are for one line.
    const QFontMetrics metrics = m_pMoveToProject->fontMetrics();
    const int frame = oneLine - metrics.horizontalAdvance(caption);
    caption = DevicePageWrappedText(caption, metrics, room - frame);
  }
  if (m_pMoveToProject->text() != caption) m_pMoveToProject->setText(caption);
}
