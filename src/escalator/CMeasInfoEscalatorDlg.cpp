/*
 * Builds a dialog with three two-way choices, runs it on the user-interface thread and hands the
 * choices back through public members. The members preset the radio buttons before the dialog
 * opens and are rewritten only after it is accepted, so a cancelled dialog leaves them as they
 * were. Button ids equal the header's enum values, and a group's checkedId of -1 equals kNone, so
 * values pass both ways without conversion.
 */
#include "escalator/CMeasInfoEscalatorDlg.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/RunOnUiThread.h"

namespace {
// A group of two exclusive choices; its buttons are named `name` + "0" and + "1".
QButtonGroup* AddChoice(QDialog& dialog, QVBoxLayout* layout, const char* name, const QString& first,
                        const QString& second) {
  auto* box = new QGroupBox(&dialog);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(&dialog);
  // Ids count from 0 in the order of the texts, so `first` must be the choice whose enum value is
  // 0.
  int id = 0;
  for (const QString& text : {first, second}) {
    auto* button = new QRadioButton(text, box);
    button->setObjectName(QString::fromLatin1(name) + QString::number(id));
    group->addButton(button, id++);
    row->addWidget(button);
  }
  layout->addWidget(box);
  return group;
}

// A choice of -1 matches no button, which leaves the group without a selection.
void Check(QButtonGroup* group, int choice) {
  if (QAbstractButton* button = group->button(choice)) button->setChecked(true);
}
}  // namespace

CMeasInfoEscalatorDlg::CMeasInfoEscalatorDlg(QWidget* parent) : m_pParent(parent) {}

// IDCANCEL is the answer when the dialog cannot be run.
int CMeasInfoEscalatorDlg::DoModal() { return RunOnUiThread([this] { return RunDialog(); }, IDCANCEL); }

int CMeasInfoEscalatorDlg::RunDialog() {
  QDialog dialog(m_pParent);
  dialog.setObjectName(QStringLiteral("CMeasInfoEscalatorDlg"));
  dialog.setWindowTitle(UiTextOfId(508));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(UiTextOfId(920), &dialog));
  auto* info = new QLabel(m_strInfo, &dialog);
  info->setObjectName(QStringLiteral("static1294"));
  layout->addWidget(info);
  QButtonGroup* positioning = AddChoice(dialog, layout, "positioning", UiTextOfId(513), UiTextOfId(514));
  QButtonGroup* direction = AddChoice(dialog, layout, "direction", UiTextOfId(502), UiTextOfId(503));
  QButtonGroup* side = AddChoice(dialog, layout, "side", UiTextOfId(538), UiTextOfId(539));
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(UiTextOfId(331), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("button1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("button2"));
  layout->addWidget(buttons);

  Check(positioning, m_nPositioning);
  Check(direction, m_nDirection);
  Check(side, m_nHandrailSide);
  // The side belongs to a handrail recording only: the side choices start disabled unless
  // the recording is preset as a handrail, and follow the choice of the kind.
  auto sideFollowsPositioning = [positioning, side] {
    const bool handrail = positioning->checkedId() == kHandrail;
    for (QAbstractButton* button : side->buttons()) button->setEnabled(handrail);
  };
  // Called once by hand, because idClicked reports clicks and not the setChecked calls of the
  // presets.
  sideFollowsPositioning();
  QObject::connect(positioning, &QButtonGroup::idClicked, &dialog, sideFollowsPositioning);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const int where = positioning->checkedId();
    // Returning without accept keeps the dialog open until the missing choice is made.
    if (where == -1 || direction->checkedId() == -1) return;
    if (where == kHandrail && side->checkedId() == -1) return;
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  m_nPositioning = positioning->checkedId();
  m_nDirection = direction->checkedId();
  // A side picked before switching to steps stays checked while disabled, so the value has a
  // meaning only together with kHandrail.
  m_nHandrailSide = side->checkedId();
  return IDOK;
}
