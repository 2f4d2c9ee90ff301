// A page with one text that bypasses the catalogue, beside lawful ones.
#include "pages/CPlantedPage.h"

CPlantedPage::CPlantedPage(QWidget* parent) : QWidget(parent) {
  m_pStart = new QPushButton(UiTextOfId(872), this);
  m_pUnit = new QLabel(QStringLiteral("kN"), this);
  m_pValue = new QLabel(QStringLiteral("- %1"), this);
  m_pState->setText(QStringLiteral("Planted text"));
  m_pHint->setToolTip(tr("Press to start"));
}
