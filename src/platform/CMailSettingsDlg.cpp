/*
 * Shows the stored report mail settings in a form and writes them back once they pass a check. The
 * constructor loads a MAILSETTINGS and fills the widgets from it; from then on the widgets alone
 * hold the state. Settings() builds a new value from them at each call, and accept() checks and
 * saves that value. Rejecting the dialog never reaches Save().
 */
#include "platform/CMailSettingsDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PlatformTexts.h"

CMailSettingsDlg::CMailSettingsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CMailSettingsDlg"));
  setWindowTitle(PlatformText(881, "Email"));
  const MAILSETTINGS mail = MAILSETTINGS::Load();

  auto* programBox = new QGroupBox(PlatformText(1070, "Mail program"), this);
  // Both radio buttons have programBox as parent, which makes them exclude each other; with
  // different parents both could be checked at once.
  m_pDesktop = new QRadioButton(PlatformText(1071, "The desktop's mail program"), programBox);
  m_pOwnProgram = new QRadioButton(PlatformText(1072, "This program:"), programBox);
  m_pProgram = new QLineEdit(mail.strProgram, programBox);
  auto* browse = new QPushButton(QStringLiteral("..."), programBox);
  m_pBrowse = browse;
  (mail.strProgram.isEmpty() ? m_pDesktop : m_pOwnProgram)->setChecked(true);
  auto* programRow = new QHBoxLayout;
  programRow->addWidget(m_pOwnProgram);
  programRow->addWidget(m_pProgram, 1);
  programRow->addWidget(browse);
  auto* programLayout = new QVBoxLayout(programBox);
  programLayout->addWidget(m_pDesktop);
  programLayout->addLayout(programRow);

  auto* addressBox = new QGroupBox(PlatformText(1073, "Addresses for every report mail"), this);
  m_pTo = new QLineEdit(mail.strTo, addressBox);
  m_pCc = new QLineEdit(mail.strCc, addressBox);
  m_pBcc = new QLineEdit(mail.strBcc, addressBox);
  auto* form = new QFormLayout(addressBox);
  form->addRow(PlatformText(1074, "To:"), m_pTo);
  form->addRow(QStringLiteral("Cc:"), m_pCc);
  form->addRow(QStringLiteral("Bcc:"), m_pBcc);

  auto* note = new QLabel(PlatformText(1075, "Reports are handed to the mail program as attachments; it sends them "
                                                "with its own account settings."),
                          this);
  note->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMailSettingsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CMailSettingsDlg::reject);
  connect(browse, &QPushButton::clicked, this, &CMailSettingsDlg::OnBrowse);
  // One connection is enough: choosing either button toggles this one, on or off.
  connect(m_pOwnProgram, &QRadioButton::toggled, this, &CMailSettingsDlg::UpdateEnabling);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(programBox);
  layout->addWidget(addressBox);
  layout->addWidget(note);
  layout->addWidget(buttons);
  // Needed once by hand, because the initial setChecked ran before the signal was connected.
  UpdateEnabling();
}

CMailSettingsDlg::~CMailSettingsDlg() = default;

void CMailSettingsDlg::UpdateEnabling() {
  const bool own = m_pOwnProgram->isChecked();
  m_pProgram->setEnabled(own);
  m_pBrowse->setEnabled(own);
}

// An empty answer from the file dialog leaves the path already entered untouched.
void CMailSettingsDlg::OnBrowse() {
  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.strCaption = PlatformText(1070, "Mail program");
  request.strFolder = m_pProgram->text();  // a program's path starts in its folder with it chosen
  const QString file = ShowFileDialog(request);
  if (!file.isEmpty()) m_pProgram->setText(file);
}

// With the desktop choice the path in the edit field is not taken over. The constructor reads an
// empty program as the desktop choice, so this field alone carries which button was chosen.
MAILSETTINGS CMailSettingsDlg::Settings() const {
  MAILSETTINGS mail;
  if (m_pOwnProgram->isChecked()) mail.strProgram = m_pProgram->text().trimmed();
  mail.strTo = m_pTo->text().trimmed();
  mail.strCc = m_pCc->text().trimmed();
  mail.strBcc = m_pBcc->text().trimmed();
  return mail;
}

void CMailSettingsDlg::accept() {
  const MAILSETTINGS mail = Settings();
  if (m_pOwnProgram->isChecked()) {
    const QFileInfo program(mail.strProgram);
    // QFileInfo resolves a relative name against the current directory and does not search PATH,
    // so a bare command name normally fails here. Returning without QDialog::accept() keeps the
    // dialog open with nothing saved.
    if (mail.strProgram.isEmpty() || !program.isFile() || !program.isExecutable()) {
      ShowMessageBox(this, PlatformText(1076, "The mail program \"%1\" cannot be started.").arg(mail.strProgram),
                     PlatformText(182, "Error"), MB_OK | MB_ICONERROR);
      return;
    }
  }
  // Saved before the base class closes the dialog, so code that runs on its accepted signal
  // already finds the new settings stored.
  mail.Save();
  QDialog::accept();
}
