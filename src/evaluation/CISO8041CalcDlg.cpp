/*
 * Builds a fixed grid with one acceleration entry, a frequency band list and two result labels,
 * and refreshes both labels whenever either input changes. The inputs themselves are the only
 * state: each refresh reads them again and hands them to Iso8041ResultTexts, which supplies both
 * texts.
 */
#include "evaluation/CISO8041CalcDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "evaluation/Iso8041Levels.h"

CISO8041CalcDlg::CISO8041CalcDlg(QWidget* parent)
    : QDialog(parent),
      m_pMeasured(new QLineEdit(this)),
      m_pBand(new QComboBox(this)),
      m_pResultWd(new QLabel(QStringLiteral("-"), this)),
      m_pResultWk(new QLabel(QStringLiteral("-"), this)) {
  setWindowTitle(UiTextOfId(770));
  for (double hz : g_dIso8041BandHz) m_pBand->addItem(PrintfFixed(hz, 3));
  // Filling an empty combo box selects its first entry, so the selection is cleared here. The
  // change signal is connected only further down, so neither step triggers a recalculation.
  m_pBand->setCurrentIndex(-1);
  m_pResultWd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pResultWk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(UiTextOfId(102));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pMeasured, &QLineEdit::textChanged, this, [this] { Recalculate(); });
  connect(m_pBand, &QComboBox::currentIndexChanged, this, [this] { Recalculate(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(UiTextOfId(771), this), 0, 0);
  grid->addWidget(m_pMeasured, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("m/s²"), this), 0, 2);
  grid->addWidget(new QLabel(UiTextOfId(304), this), 1, 0);
  grid->addWidget(m_pBand, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Hz"), this), 1, 2);
  grid->addWidget(new QLabel(UiTextOfId(772), this), 2, 0);
  grid->addWidget(m_pResultWd, 3, 1);
  grid->addWidget(new QLabel(UiTextOfId(921), this), 3, 2);
  grid->addWidget(m_pResultWk, 4, 1);
  grid->addWidget(new QLabel(UiTextOfId(922), this), 4, 2);
  grid->addWidget(buttons, 5, 0, 1, 3);
}

void CISO8041CalcDlg::Recalculate() {
  QString wd, wk;
  // Items were added in table order, so the combo index is also the index into g_dIso8041BandHz;
  // sorting the list would break that. It is -1 while no band is chosen.
  Iso8041ResultTexts(m_pMeasured->text(), m_pBand->currentIndex(), wd, wk);
  m_pResultWd->setText(wd);
  m_pResultWk->setText(wk);
}
