#include "rideanalyser/CGKSplashScreenDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "rideanalyser/FenwynCustomerIndex.h"

namespace {
// The start-up screens in the order of their customer index: two makers' screens and two of
// the customer.
QString SplashScreenName(int index) {
  if (index == 0) return QStringLiteral("Korvane (Standard)");
  if (index == 1) return QStringLiteral("Vantori");
  return UiTextOfId(1185).arg(index - 1);
}
}  // namespace

CGKSplashScreenDlg::CGKSplashScreenDlg(int port, QWidget* parent) : QDialog(parent), m_nPort(port) {
  setWindowTitle(UiTextOfId(1118));
  auto* top = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  auto* radios = new QVBoxLayout(box);
  m_pGroup = new QButtonGroup(this);
  for (int i = 0; i <= kFenwynMaxCustomerIndex; ++i) {
    auto* radio = new QRadioButton(SplashScreenName(i), box);
    m_pGroup->addButton(radio, i);
    radios->addWidget(radio);
    m_pRadios[static_cast<size_t>(i)] = radio;
  }
  top->addWidget(box);
  auto* buttons = new QHBoxLayout;
  struct BUTTON {
    int id;
    int textId;
  };
  for (const BUTTON& b : {BUTTON{IDC_READ, 1186}, BUTTON{IDC_WRITE, 1187}, BUTTON{IDC_CLOSE, 102}}) {
    auto* button = new QPushButton(UiTextOfId(b.textId), this);
    button->setObjectName(QString::number(b.id));
    // Enter runs no command: the dialog has no OK.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  top->addLayout(buttons);
  connect(qobject_cast<QPushButton*>(Control(IDC_READ)), &QPushButton::clicked, this, &CGKSplashScreenDlg::OnRead);
  connect(qobject_cast<QPushButton*>(Control(IDC_WRITE)), &QPushButton::clicked, this, &CGKSplashScreenDlg::OnWrite);
  connect(qobject_cast<QPushButton*>(Control(IDC_CLOSE)), &QPushButton::clicked, this, &QDialog::reject);
}

CGKSplashScreenDlg::~CGKSplashScreenDlg() = default;

QWidget* CGKSplashScreenDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

int CGKSplashScreenDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

int CGKSplashScreenDlg::Selection() const { return m_pGroup->checkedId(); }

bool CGKSplashScreenDlg::OpenPort() {
  if (m_port.Open(m_nPort) && m_port.Configure(CGKDevice::kBaudRate, 0, 0, 0, 0, false)) return true;
  ShowMessageBox(this, UiTextOfId(1121), UiTextOfId(182), MB_OK | MB_ICONERROR);
  return false;
}

void CGKSplashScreenDlg::ShowSelection(int index) {
  // An exclusive group keeps one button checked: it lets go while all are cleared.
  m_pGroup->setExclusive(false);
  for (int i = 0; i <= kFenwynMaxCustomerIndex; ++i) m_pRadios[static_cast<size_t>(i)]->setChecked(i == index);
  m_pGroup->setExclusive(true);
}

void CGKSplashScreenDlg::OnRead() {
  if (!OpenPort()) return;
  // A failed read checks no radio button and says so; a screen the dialog has no button for
  // (an index above 3) checks none without a word.
  m_nSelection = ReadFenwynCustomerIndex(m_port);
  ShowSelection(m_nSelection);
  if (m_nSelection < 0) ShowMessageBox(this, UiTextOfId(851), UiTextOfId(182), MB_OK | MB_ICONERROR);
}

void CGKSplashScreenDlg::OnWrite() {
  m_nSelection = Selection();
  if (!OpenPort()) return;
  if (WriteFenwynCustomerIndex(m_port, m_nSelection))
    ShowMessageBox(this,
                   UiTextOfId(1120),
                   UiTextOfId(1191), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(this, UiTextOfId(1119), UiTextOfId(182),
                   MB_OK | MB_ICONERROR);
}
