// The project panel, the report's equipment list and the standard of the inspection test view.
#include <QDir>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/report/NadrReportSensors.h"
#include "nadr/eval/NadrStandardFile.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/eval/NadrTestList.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CProjectRecordWriter.h"

namespace {
// Counted from 0, so the list needs at least four columns before this heading can be set.
constexpr int kNadrProjectResultsColumn = 3;
}  // namespace

// The control's class decides where the text goes: the title of a group box, the text of a button
// (radio buttons included) or of a label. Another class, or an id without a control, is passed
// over, since qobject_cast gives null for both.
void CNADRA17ViewDlg::SetControlText(int id, const QString& text) {
  QWidget* control = Control(id);
  if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
}

void CNADRA17ViewDlg::SetLabels() {
  for (const auto& [id, caption] : NadrPanelCaptions()) SetControlText(id, caption);
}

// Reads into a local first, so a failed read leaves the members and the panel as they were. The
// members are set before ShowProjectPanel, which takes its texts from m_facts.
void CNADRA17ViewDlg::ShowProjectData() {
  NADRPROJECTFACTS facts;
  if (!ReadNadrProjectFacts(m_measurement.path, facts)) return;
  m_facts = facts;
  m_standard = static_cast<std::uint8_t>(facts.standard);
  m_bSyncCorrectionsApplied = facts.syncCorrectionsApplied;
  m_safetyGearType = facts.safetyGearType;
  if (QTreeWidgetItem* header = m_pList->headerItem(); header != nullptr && m_pList->GetColumnCount() > kNadrProjectResultsColumn)
    header->setText(kNadrProjectResultsColumn, NadrResultsHeading(m_standard));
  // Leaves the radios disabled; whoever calls this has to see to enabling them.
  SetStandardRadios(m_standard, false);
  ShowProjectPanel();
  FillHeaderLines();
}

void CNADRA17ViewDlg::ShowProjectPanel() {
  for (const auto& [id, text] : NadrProjectPanelTexts(m_measurement.project, m_facts, NadrPanelUnitsFromProfile()))
    SetControlText(id, text);
}

void CNADRA17ViewDlg::CollectReportSensors() {
  CollectNadrReportSensors(m_reportSensors, m_measurement.path, m_runner.Tests(), m_facts,
                           m_measurement.project.typeCompensation);
}

// The position in ids is the standard's number: 0 checks IDC_EN81, 1 IDC_A17, 2 IDC_SS550, and
// another value checks none.
void CNADRA17ViewDlg::SetStandardRadios(int standard, bool enable) {
  const int ids[] = {IDC_EN81, IDC_A17, IDC_SS550};
  for (int s = 0; s < 3; ++s) {
    auto* radio = static_cast<QRadioButton*>(Control(ids[s]));
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so the exclusivity is
    // lifted while each radio is set by itself.
    radio->setAutoExclusive(false);
    radio->setChecked(standard == s);
    radio->setAutoExclusive(true);
    radio->setEnabled(enable);
  }
}

// The file is written first; the record in memory, the panel and the evaluation follow only once
// that has succeeded, so a failed write leaves them on the old standard.
void CNADRA17ViewDlg::SetStandard(std::uint8_t standard) {
  // One evaluation at a time: the radios are disabled while one runs, and a click that comes
  // through all the same is taken back.
  if (m_runner.IsRunning()) {
    SetStandardRadios(m_standard, false);
    return;
  }
  // Needs the old standard and gear type together, so it has to run before ShowProjectData
  // overwrites both members.
  const int gearType = TranslateNadrSafetyGear(m_standard, standard, m_safetyGearType);
  QString reason;
  const NADRFILEWRITE written = WriteNadrStandard(m_measurement.path, standard, gearType, &reason);
  if (written != NADRFILEWRITE::Written) {
    // The click has already moved the radio; m_standard still holds the old standard, so this puts
    // the mark back and leaves the radios enabled for another try.
    SetStandardRadios(m_standard, true);
    const QString path = NadrProjectFilePath(m_measurement.path);
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    switch (written) {
      case NADRFILEWRITE::NotLoaded: text = UiTextOfId(1376).arg(file); break;
      case NADRFILEWRITE::Damaged: text = UiTextOfId(1686).arg(UiTextOfId(1687).arg(file)); break;
      case NADRFILEWRITE::Ambiguous: text = UiTextOfId(1686).arg(FileNotWrittenText(path, UiTextOfId(1705))); break;
      default: text = UiTextOfId(1686).arg(FileNotWrittenText(path, reason)); break;
    }
    ShowMessageBox(this, text, QString(), MB_OK | MB_ICONERROR);
    return;
  }
  ChangeProject([gearType](PROJECTRECORD& r) { r.typeSafeties = gearType; });
  ShowProjectData();  // the standard and the gear type as the file now holds them
  // The safety gear type may have changed with the standard.
  for (int i = 0; i < static_cast<int>(m_runner.Tests().size()); ++i) {
    SINGLENADRTESTITEM* test = m_runner.EditTest(i);
    // Set anew for each test, so the flag is also cleared when the gear type no longer calls for
    // it. This comes after ShowProjectData, which refreshes m_safetyGearType, and before the new
    // evaluation starts.
    test->noA17Verdict = test->type == NADRTEST_SAFETIES && m_safetyGearType == kNadrSafetyGearWithoutA17;
  }
  EvaluateAgain();
  SaveChangedColumns(PROJSAVE_ALL, false);
}
