/*
 * Runs a modal tip with a link and an opt-out box. Data passes through the public members: exec
 * copies them into the controls and accept copies the box back, so they must be set before exec is
 * called.
 */
#include "app/CTODLinkDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/LanguageStrings.h"

CTODLinkDlg::CTODLinkDlg(QWidget* parent)
    : QDialog(parent),
      m_pHeading(new QLabel(this)),
      m_pBody(new QLabel(this)),
      m_pLink(new QLabel(this)),
      m_pDontShow(new QCheckBox(this)) {
  QFont heading = m_pHeading->font();
  heading.setBold(true);
  m_pHeading->setFont(heading);
  m_pBody->setWordWrap(true);
  m_pLink->setOpenExternalLinks(true);
  m_pLink->setTextFormat(Qt::RichText);
  auto* ok = new QPushButton(UiTextOfId(102), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pHeading, 0, 0, 1, 2);
  grid->addWidget(m_pBody, 1, 0, 1, 2);
  grid->addWidget(m_pLink, 2, 0, 1, 2);
  grid->addWidget(m_pDontShow, 3, 0);
  grid->addWidget(ok, 3, 1, Qt::AlignRight);
}

int CTODLinkDlg::exec() {
  // The members go to the controls when the dialog starts.
  setWindowTitle(UiTextOfId(511));
  m_pDontShow->setText(UiTextOfId(512));
  m_pDontShow->setChecked(m_bDontShow);
  m_pHeading->setText(m_strHeading);
  m_pBody->setText(m_strBody);
  // Address and text are escaped because the label parses them as HTML: an & becomes &amp;. Both
  // go in with one arg call, so a percent sequence in the address is not taken for a placeholder.
  m_pLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(m_strLinkAddress.toHtmlEscaped(), m_strLinkText.toHtmlEscaped()));
  return QDialog::exec();
}

void CTODLinkDlg::accept() {
  m_bDontShow = m_pDontShow->isChecked();
  QDialog::accept();
}
