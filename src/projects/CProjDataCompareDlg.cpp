/*
 * Lets the user choose, field by field, between two project records. ChooseProjectData lends its
 * records to the members and calls DoModal, which moves to the application's thread if needed and
 * enters RunDialog. RunDialog builds the widgets, has OnInitDialog fill in their texts by object
 * name, and after acceptance writes the choices to m_choices and the chosen values into the device
 * record. Both record pointers must stay valid until DoModal returns.
 */
#include "platform/ThreadHandOver.h"
#include "projects/CProjDataCompareDlg.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/MessageBox.h"
#include "projects/ProjectFieldValues.h"

namespace {
// The static texts 1181 to 1189 and the five radio pairs, first of each pair the device value.
constexpr int kFirstStatic = 1181;
// The stored value's button has the next number: in the second row, radio1144 shows the device
// value and radio1145 the stored one.
constexpr int kRadioPairs[5] = {1142, 1144, 1146, 1148, 1150};

QString RadioName(int id) { return QStringLiteral("radio%1").arg(id); }

}  // namespace

CProjDataCompareDlg::CProjDataCompareDlg(QWidget* parent) : m_pParent(parent) {}

bool CProjDataCompareDlg::HasDifferences() const {
  return m_pDeviceRecord && m_pStoredRecord && HasProjectDataDifferences(*m_pDeviceRecord, *m_pStoredRecord);
}

int CProjDataCompareDlg::DoModal() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !m_pDeviceRecord || !m_pStoredRecord) return IDCANCEL;
  // A blocking hand-over to the thread already running would wait for itself for ever, so that
  // thread calls RunDialog directly.
  if (QThread::currentThread() == app->thread()) return RunDialog();
  int result = IDCANCEL;
  // The lambda may refer to the local result because this thread waits here until RunDialog has
  // returned.
  HandOverTo(app, [this, &result] { result = RunDialog(); }, Qt::BlockingQueuedConnection);
  return result;
}

bool CProjDataCompareDlg::ChooseProjectData(const PROJECTRECORD& device, const PROJECTRECORD& stored,
                                            PROJDATACHOICES& choices) {
  // RunDialog writes the chosen values into the device record; the copy takes them, so the
  // caller's record stays as it was and only choices carries the answer.
  PROJECTRECORD copy = device;
  m_pDeviceRecord = &copy;
  m_pStoredRecord = &stored;
  m_choices = choices;
  const bool ok = DoModal() == IDOK;
  if (ok) choices = m_choices;
  // The copy ends with this call, so the pointers must not outlive it; a later DoModal without new
  // records returns IDCANCEL.
  m_pDeviceRecord = nullptr;
  m_pStoredRecord = nullptr;
  return ok;
}

int CProjDataCompareDlg::RunDialog() {
  QDialog dialog(m_pParent);
  dialog.setObjectName(QStringLiteral("CProjDataCompareDlg"));
  auto* grid = new QGridLayout(&dialog);
  auto label = [&dialog](int id) {
    auto* text = new QLabel(&dialog);
    text->setObjectName(QStringLiteral("static%1").arg(id));
    return text;
  };
  grid->addWidget(label(1181), 0, 0, 1, 3);
  grid->addWidget(label(1182), 1, 0, 1, 3);
  grid->addWidget(label(1183), 2, 1);
  grid->addWidget(label(1184), 2, 2);
  QButtonGroup* groups[5];
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(label(1185 + i), 3 + i, 0);
    groups[i] = new QButtonGroup(&dialog);
    for (int side = 0; side < 2; ++side) {
      auto* radio = new QRadioButton(&dialog);
      radio->setObjectName(RadioName(kRadioPairs[i] + side));
      // The side doubles as the button's id in its group, so checkedId() later gives the choice
      // itself: 0 for device, 1 for stored.
      groups[i]->addButton(radio, side);
      grid->addWidget(radio, 3 + i, 1 + side);
    }
  }
  auto* buttons = new QDialogButtonBox(&dialog);
  // Created without text; OnInitDialog finds it by its object name and labels it.
  QPushButton* apply = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  apply->setObjectName(QStringLiteral("button1"));
  apply->setDefault(true);
  grid->addWidget(buttons, 8, 0, 1, 3);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

  // Must come after all widgets exist, because it looks them up by name and silently passes over
  // those it does not find.
  OnInitDialog(dialog);
  // Any preset other than 1 selects the device value, so each row starts with one button checked.
  for (int i = 0; i < 5; ++i) groups[i]->button(m_choices.take[i] == 1 ? 1 : 0)->setChecked(true);

  // Closing the window or pressing Escape rejects the dialog and leaves m_choices and the device
  // record untouched.
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  for (int i = 0; i < 5; ++i) m_choices.take[i] = groups[i]->checkedId() == 1 ? 1 : 0;
  ApplyStoredChoices(*m_pDeviceRecord, *m_pStoredRecord, m_choices);
  return IDOK;
}

void CProjDataCompareDlg::OnInitDialog(QDialog& dialog) {
  dialog.setWindowTitle(UiTextOfId(116));
  // The static texts 1..9 of the dialog, as catalogue ids.
  static const int kTexts[] = {1222, 1223, 1224, 1225, 139, 140, 348, 315, 187};
  for (int i = 0; i < 9; ++i)
    if (auto* text = dialog.findChild<QLabel*>(QStringLiteral("static%1").arg(kFirstStatic + i)))
      text->setText(UiTextOfId(kTexts[i]));
  if (auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("button1"))) apply->setText(UiTextOfId(331));

  // Values in the user's units; the records keep their stored units.
  const int speedUnit = ReadSettingInt("Units", "Speed");
  const int loadUnit = ReadSettingInt("Units", "Load");
  // Converts from metres per second to the user's unit and appends the unit's name; only the shown
  // text is converted.
  auto speed = [&](double value) {
    return FormatFieldNumber(value * GetSpeedUnitFactor(SPEED_MS, speedUnit), GetSpeedUnitDecimals(speedUnit)) + u' ' +
           GetSpeedUnitName(speedUnit);
  };
  auto load = [&](double value) {
    return FormatFieldNumber(value * GetLoadUnitFactor(LOAD_KG, loadUnit), GetLoadUnitDecimals(loadUnit)) + u' ' +
           GetLoadUnitName(loadUnit);
  };
  // Device first, stored second, matching the side numbers of the radio buttons.
  const PROJECTRECORD* records[2] = {m_pDeviceRecord, m_pStoredRecord};
  for (int side = 0; side < 2; ++side) {
    const PROJECTRECORD& r = *records[side];
    // The order must match the rows of kRadioPairs and of the choices: name, serial number, speed,
    // suspension, load. A suspension of 2 and 1 is shown as "2 : 1".
    const QString values[5] = {r.Name, r.aFabriknummer, speed(r.ratedSpeed),
                               QStringLiteral("%1 : %2").arg(r.SuspIn).arg(r.SuspOut), load(r.ratedLoad)};
    for (int i = 0; i < 5; ++i)
      if (auto* radio = dialog.findChild<QRadioButton*>(RadioName(kRadioPairs[i] + side))) radio->setText(values[i]);
  }
}
