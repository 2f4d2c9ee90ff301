/*
 * Builds a prompt whose two buttons merely set the dialog result; the text is neither checked nor
 * stored here, so the caller compares it after an accepted run.
 */
#include "rideanalyser/CPassDlg.h"
#include "core/LanguageStrings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPassDlg::CPassDlg(QWidget* parent) : QDialog(parent) {
  auto* top = new QVBoxLayout(this);
  m_pPassword = new QLineEdit(this);
  m_pPassword->setObjectName(QString::number(IDC_PASSWORD));
  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pPassword->setAlignment(Qt::AlignCenter);
  m_pPassword->setMinimumWidth(200);
  top->addWidget(m_pPassword);
  auto* buttons = new QHBoxLayout;
  m_pOK = new QPushButton(this);
  m_pOK->setDefault(true);
  m_pCancel = new QPushButton(this);
  buttons->addStretch(1);
  buttons->addWidget(m_pOK);
  buttons->addWidget(m_pCancel);
  top->addLayout(buttons);
  connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes after both buttons are created, because it sets their texts through the member pointers.
  OnInitDialog();
}

CPassDlg::~CPassDlg() = default;

void CPassDlg::OnInitDialog() {
  m_pOK->setText(UiTextOfId(331));
  m_pCancel->setText(UiTextOfId(262));
  setWindowTitle(UiTextOfId(1133));
}

// Returns the field's text after Cancel too, so the dialog result has to be tested first.
QString CPassDlg::Password() const { return m_pPassword->text(); }
