/*
 * Builds a small box with an icon, the program version and a text, and hands back the version line
 * exactly as its label shows it.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/ProgramVersion.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_pVersion(new QLabel(this)) {
  setWindowTitle(UiTextOfId(906));
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  // Two decimals in every case, so a version of 5.1 would read 5.10.
  m_pVersion->setText(QStringLiteral("Korvane Telvar, Version ") + PrintfFixed(static_cast<double>(kProgramVersion), 2));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* grid = new QGridLayout(this);
  // The icon spans both text rows; the button has the third.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(m_pVersion, 0, 1);
  grid->addWidget(new QLabel(UiTextOfId(907), this), 1, 1);
  grid->addWidget(buttons, 2, 1, Qt::AlignRight);
}

QString CAboutDlg::VersionLine() const { return m_pVersion->text(); }
