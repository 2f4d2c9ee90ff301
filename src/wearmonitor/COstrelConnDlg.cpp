/*
 * Edits one set of connection values and tries them out on a worker thread while the window stays
 * responsive. Values go from the public members to the fields at the first showing, and back
 * before a test or Apply uses them. A test runs from OnTest through the worker to OnTestResult.
 * Both sides share m_bRun: clearing it asks the test to stop, and OnTestResult reads it to
 * recognise a cancelled one.
 */
#include "platform/ThreadHandOver.h"
#include "wearmonitor/COstrelConnDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QApplication>
#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"

COstrelConnDlg::COstrelConnDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(UiTextOfId(1146));
  m_pServer = new QLineEdit(this);
  m_pSerial = new QLineEdit(this);
  m_pUser = new QLineEdit(this);
  m_pPassword = new QLineEdit(this);
  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pUserLabel = new QLabel(UiTextOfId(1154), this);
  m_pPasswordLabel = new QLabel(UiTextOfId(1148), this);

  auto* form = new QFormLayout;
  auto* serverRow = new QHBoxLayout;
  serverRow->addWidget(m_pServer);
  serverRow->addWidget(new QLabel(UiTextOfId(1155), this));
  form->addRow(UiTextOfId(1149), serverRow);
  form->addRow(UiTextOfId(1147), m_pSerial);

  auto* auth = new QGroupBox(UiTextOfId(1144), this);
  m_pCredentials = new QRadioButton(UiTextOfId(1153), auth);
  m_pAppKey = new QRadioButton(QStringLiteral("AppKey"), auth);
  auto* authLayout = new QFormLayout(auth);
  auto* modes = new QHBoxLayout;
  modes->addWidget(m_pCredentials);
  modes->addWidget(m_pAppKey);
  authLayout->addRow(modes);
  authLayout->addRow(m_pUserLabel, m_pUser);
  authLayout->addRow(m_pPasswordLabel, m_pPassword);
  connect(m_pCredentials, &QRadioButton::clicked, this, [this] { SetAuthMode(kOstrelModePassword); });
  connect(m_pAppKey, &QRadioButton::clicked, this, [this] { SetAuthMode(kOstrelModeAppKey); });

  m_pTest = new QPushButton(UiTextOfId(1152), this);
  m_pApply = new QPushButton(UiTextOfId(331), this);
  m_pCancel = new QPushButton(UiTextOfId(262), this);
  m_pApply->setDefault(true);
  connect(m_pTest, &QPushButton::clicked, this, &COstrelConnDlg::OnTest);
  connect(m_pApply, &QPushButton::clicked, this, &COstrelConnDlg::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &COstrelConnDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_pTest);
  buttons->addStretch();
  buttons->addWidget(m_pApply);
  buttons->addWidget(m_pCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(auth);
  layout->addLayout(buttons);
}

COstrelConnDlg::~COstrelConnDlg() {
  // Cleared before the join to ask a running test to stop; otherwise the join would wait for its
  // full run.
  m_bRun = false;
  if (m_worker.joinable()) m_worker.join();
}

void COstrelConnDlg::showEvent(QShowEvent* event) {
  if (!m_bInitialised) {
    m_bInitialised = true;
    UpdateControls();
  }
  QDialog::showEvent(event);
}

void COstrelConnDlg::UpdateControls() {
  m_pServer->setText(m_strServer);
  m_pSerial->setText(m_strSerial);
  m_pUser->setText(m_strUser);
  m_pPassword->setText(m_strPassword);
  (m_nAuthMode == kOstrelModeAppKey ? m_pAppKey : m_pCredentials)->setChecked(true);
  // setChecked emits no clicked signal, so the fields are switched here. A mode that is neither
  // constant, say 5, checks the credentials radio, but SetAuthMode returns early; m_nAuthMode
  // stays 5 until UpdateMembers turns it into kOstrelModePassword.
  SetAuthMode(m_nAuthMode);
}

void COstrelConnDlg::UpdateMembers() {
  m_strServer = m_pServer->text();
  m_strSerial = m_pSerial->text();
  m_strUser = m_pUser->text();
  m_strPassword = m_pPassword->text();
  m_nAuthMode = m_pAppKey->isChecked() ? kOstrelModeAppKey : kOstrelModePassword;
}

void COstrelConnDlg::SetAuthMode(int mode) {
  if (mode != kOstrelModePassword && mode != kOstrelModeAppKey) return;
  const bool credentials = mode == kOstrelModePassword;
  m_pUser->setVisible(credentials);
  m_pUserLabel->setVisible(credentials);
  // One field serves both secrets, so what was typed stays in it when the mode changes.
  m_pPasswordLabel->setText(credentials ? UiTextOfId(1148) : QStringLiteral("AppKey"));
  m_pPasswordLabel->setVisible(true);
  m_pPassword->setVisible(true);
  m_nAuthMode = mode;
}

void COstrelConnDlg::SetTesting(bool testing) {
  m_bTesting = testing;
  for (QWidget* w : std::initializer_list<QWidget*>{m_pServer, m_pSerial, m_pUser, m_pPassword, m_pCredentials,
                                                     m_pAppKey, m_pTest, m_pApply})
    w->setEnabled(!testing);
  // Override cursors stack in Qt, so each call with true needs exactly one with false.
  if (testing)
    QApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QApplication::restoreOverrideCursor();
}

void COstrelConnDlg::OnTest() {
  if (m_bTesting) return;
  UpdateMembers();
  if (m_worker.joinable()) m_worker.join();
  OSTRELSETTINGS settings{m_strServer, m_strSerial, m_strUser, m_strPassword, m_nAuthMode};
  const QString folder = m_strDeviceFolder;
  // Set before the thread starts, otherwise the test could find the flag false and stop at once.
  m_bRun = true;
  SetTesting(true);
  m_worker = std::jthread([this, settings, folder] {
    const OSTRELCONNRESULT result = RunOstrelConnTest(settings, folder, &m_bRun);
    // OnTestResult touches widgets and joins m_worker, which a thread cannot do to itself, so the
    // worker hands it over.
    HandOverTo(this, [this, result] { OnTestResult(result); });
  });
}

void COstrelConnDlg::OnTestResult(OSTRELCONNRESULT result) {
  // Still true unless reject cleared it, so it has to be read before the next line.
  const bool cancelled = !m_bRun;
  m_bRun = false;
  if (m_worker.joinable()) m_worker.join();
  SetTesting(false);
  // A success counts even when Cancel came too late, and a later failed test leaves m_bTested set.
  if (result == OSTRELCONNRESULT::Connected) m_bTested = true;
  if (cancelled && result != OSTRELCONNRESULT::Connected) {
    emit TestFinished();
    return;  // the user stopped it: nothing to report
  }
  switch (result) {
    case OSTRELCONNRESULT::Connected:
      ShowMessageBox(this, UiTextOfId(1151), UiTextOfId(116), MB_OK | MB_ICONINFORMATION);
      break;
    case OSTRELCONNRESULT::LoginFailed:
      ShowMessageBox(this, UiTextOfId(1145), UiTextOfId(182), MB_OK | MB_ICONERROR);
      break;
    case OSTRELCONNRESULT::NoServer:
    case OSTRELCONNRESULT::RequestFailed:
      ShowMessageBox(this, UiTextOfId(1150), UiTextOfId(182), MB_OK | MB_ICONERROR);
      break;
  }
  emit TestFinished();
}

void COstrelConnDlg::accept() {
  if (m_bTesting) return;
  // m_fnApply may rely on the members, so they are refreshed first; with no function set the
  // dialog just closes.
  UpdateMembers();
  if (m_fnApply && !m_fnApply()) return;
  QDialog::accept();
}

void COstrelConnDlg::reject() {
  // Escape and the window's close button arrive here too, as QDialog sends them to reject.
  if (m_bTesting) {
    m_bRun = false;  // the request stops; the dialog stays open
    return;
  }
  QDialog::reject();
}
