/*
 * Builds a dialog with two choices on the user-interface thread, runs it modally and leaves the
 * answer in the object's members. DoModal hands RunDialog to that thread; RunDialog creates the
 * controls without texts, lets OnInitDialog fill them in by object name, checks the preset radio
 * button and waits for the user.
 */
#include "controls/CAxisSelectDlg.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/RunOnUiThread.h"

namespace {
// Object names of the dialog's controls, after their control ids.
constexpr const char* kText = "static1141";
constexpr const char* kRadio1 = "radio1142";
constexpr const char* kRadio2 = "radio1143";
constexpr const char* kApply = "button1";
}  // namespace

CAxisSelectDlg::CAxisSelectDlg(QWidget* parent) : m_pParent(parent) {}

int CAxisSelectDlg::DoModal() { return RunOnUiThread([this] { return RunDialog(); }, IDCANCEL); }

int CAxisSelectDlg::RunDialog() {
  QDialog dialog(m_pParent);
  dialog.setObjectName(QStringLiteral("CAxisSelectDlg"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(&dialog);
  text->setObjectName(kText);
  text->setWordWrap(true);
  auto* radio1 = new QRadioButton(&dialog);
  radio1->setObjectName(kRadio1);
  auto* radio2 = new QRadioButton(&dialog);
  radio2->setObjectName(kRadio2);
  auto* group = new QButtonGroup(&dialog);
  group->addButton(radio1, 0);
  group->addButton(radio2, 1);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* apply = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  apply->setObjectName(kApply);
  apply->setDefault(true);
  layout->addWidget(text);
  layout->addWidget(radio1);
  layout->addWidget(radio2);
  layout->addWidget(buttons);

  // Qt emits clicked for the user's click but not for setChecked, so checking the preset button
  // below leaves m_nSelectedAxis as the caller set it.
  QObject::connect(radio1, &QRadioButton::clicked, &dialog, [this] { m_nSelectedAxis = 0; });
  QObject::connect(radio2, &QRadioButton::clicked, &dialog, [this] { m_nSelectedAxis = 1; });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

  // Runs after the controls have their object names, because OnInitDialog finds them by these.
  OnInitDialog(dialog);
  (m_nRadio == 1 ? radio2 : radio1)->setChecked(true);

  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  // checkedId answers the ids given to addButton above, or -1 when no button is checked, which
  // counts as 0 here. A cancelled dialog leaves m_nRadio unchanged.
  m_nRadio = group->checkedId() == 1 ? 1 : 0;
  return IDOK;
}

void CAxisSelectDlg::OnInitDialog(QDialog& dialog) {
  dialog.setWindowTitle(UiTextOfId(149));
  if (auto* radio = dialog.findChild<QRadioButton*>(kRadio1)) radio->setText(m_strAxis1Label);
  if (auto* radio = dialog.findChild<QRadioButton*>(kRadio2)) radio->setText(m_strAxis2Label);
  if (auto* text = dialog.findChild<QLabel*>(kText)) text->setText(UiTextOfId(373));
  if (auto* apply = dialog.findChild<QPushButton*>(kApply)) apply->setText(UiTextOfId(331));
}
