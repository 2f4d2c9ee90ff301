/*
 * Shows a modal dialog with one edit field, built anew on the stack for each run, so the object
 * keeps nothing but the name and the parent between runs. DoModal moves the work to the
 * user-interface thread, where RunDialog creates the controls, lets OnInitDialog fill in the
 * texts, and carries m_strName into the field and, after acceptance, back.
 */
#include "projects/CRenameDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/RunOnUiThread.h"

namespace {
// Object names of the dialog's controls, after their control ids.
constexpr const char* kEdit = "edit1153";
constexpr const char* kOk = "button1";
constexpr const char* kCancel = "button2";
}  // namespace

CRenameDlg::CRenameDlg(QWidget* parent) : m_pParent(parent) {}

int CRenameDlg::DoModal() { return RunOnUiThread([this] { return RunDialog(); }, IDCANCEL); }

int CRenameDlg::RunDialog() {
  // m_pParent is a QPointer: a parent destroyed since the construction reads as null, and the
  // dialog then opens without one.
  QDialog dialog(m_pParent);
  dialog.setObjectName(QStringLiteral("CRenameDlg"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName(kEdit);
  auto* buttons = new QDialogButtonBox(&dialog);
  // The buttons start without text. OnInitDialog finds them by object name, so the names have to
  // be set before it runs.
  QPushButton* ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  ok->setObjectName(kOk);
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  cancel->setObjectName(kCancel);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  // The field is filled after this call, so a name that an override puts into m_strName is still
  // shown.
  OnInitDialog(dialog);
  edit->setText(m_strName);
  edit->setFocus();

  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  m_strName = edit->text();
  return IDOK;
}

void CRenameDlg::OnInitDialog(QDialog& dialog) {
  dialog.setWindowTitle(UiTextOfId(769));
  if (auto* ok = dialog.findChild<QPushButton*>(kOk)) ok->setText(UiTextOfId(331));
  if (auto* cancel = dialog.findChild<QPushButton*>(kCancel)) cancel->setText(UiTextOfId(262));
}
