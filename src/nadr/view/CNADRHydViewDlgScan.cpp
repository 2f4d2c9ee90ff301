// The hydraulic view's tests: the scan of the stored recordings, their loader and the new
// recordings that the live recording stores while the view is open.
#include <memory>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicScan.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/eval/NadrTestList.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/MessageBox.h"

namespace {
constexpr int kHydTextNotListed = 1673;

QString HydNotListedText(int count) {
  return UiTextOfId(kHydTextNotListed).arg(count).arg(kNadrMaxTests);
}
}  // namespace

void CNADRHydViewDlg::AddTestRow(int index) {
  const SINGLENADRTESTITEM& test = Runner().Tests()[static_cast<std::size_t>(index)];
  CListCtrl_Category_Groups* list = TestList();
  const int row = list->InsertItem(list->GetItemCount(), test.date);
  list->SetItemText(row, 1, test.name);
  list->SetItemText(row, 2, QStringLiteral("0 %"));
  list->SetItemText(row, 3, QString());
  list->SetItemData(row, static_cast<std::intptr_t>(index));
}

void CNADRHydViewDlg::ScanHydraulicTests() {
  NADRHYDSCAN scan = ScanNadrHydraulicTests(Measurement().path, kNadrMaxTests);
  if (!scan.projectFileRead) return;
  // The runner makes an evaluation object for every readable recording.
  Runner().SetTests(std::move(scan.tests));
  SyncTestStates();
  TestList()->DeleteAllItems();
  for (std::size_t i = 0; i < Runner().Tests().size(); ++i)
    if (Runner().Tests()[i].dataValid) AddTestRow(static_cast<int>(i));
  TestList()->GroupByColumn(1);
  m_nNotListed = scan.leftOut;
  if (m_nNotListed > 0) SetSetupProblem(HydNotListedText(m_nNotListed));
  LoadTestThread();
}

void CNADRHydViewDlg::LoadTestThread() { StartLoadingTests(); }

LRESULT CNADRHydViewDlg::OnPressureFile(PROGRAMMESSAGE& msg) {
  const std::optional<QString> path = msg.TakePayload<QString>();
  OnRecordingStored();
  if (!path || m_bClosing) return 0;
  // The pressure thread ended the recording on its own (no file, or none written): the
  // view ends it too, so that Stop is not waited on for a file that has already come.
  if (m_bChartLive) ShowLiveRecordingEnded();
  // The pressure thread could not store a recording, or had nothing to file: the payload says why.
  if (msg.lParam == NADRLIVE_STORE_FAILED || msg.lParam == NADRLIVE_NOT_RECORDED) {
    ShowMessageBox(this, *path, QStringLiteral("Quillon"),
                   MB_OK | (msg.lParam == NADRLIVE_STORE_FAILED ? MB_ICONERROR : MB_ICONWARNING));
    return 0;
  }
  m_pending.push_back(PENDINGRECORDING{static_cast<std::uint8_t>(msg.wParam), *path});
  AppendPendingRecordings();
  return 0;
}

LRESULT CNADRHydViewDlg::OnHydEvalState(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = OnEvalState(wParam, lParam);
  // A finished run lets the waiting recordings in.
  if (lParam == NADREVAL_DONE || lParam == NADREVAL_NO_TESTS) AppendPendingRecordings();
  return result;
}

void CNADRHydViewDlg::AppendPendingRecordings() {
  if (m_pending.empty() || m_bClosing || Runner().IsRunning()) return;
  bool appended = false;
  while (!m_pending.empty()) {
    const PENDINGRECORDING recording = m_pending.front();
    m_pending.pop_front();
    const int index = static_cast<int>(Runner().Tests().size());
    if (index >= kNadrMaxTests) {
      ++m_nNotListed;
      continue;
    }
    SINGLENADRTESTITEM test = NadrHydraulicTestItem(recording.code, recording.path, index);
    auto eval = std::make_unique<CNadrEval>();
    ChangeProject([](PROJECTRECORD& r) { ApplyNadrSuspensionDefaults(r); });
    ApplyNadrLiftParameters(*eval, NadrLiftParametersOf(Project(), SafetyGearType()));
    eval->LoadPressureFile(recording.path, 19);
    test.loaded = true;
    if (Runner().AppendTest(std::move(test), std::move(eval)) != index) continue;
    SyncTestStates();
    AddTestRow(index);
    appended = true;
  }
  if (m_nNotListed > 0) {
    SetSetupProblem(HydNotListedText(m_nNotListed));
    SetStatus(IDI_NEUTRAL, HydNotListedText(m_nNotListed), false, true);
  }
  if (!appended) return;
  TestList()->GroupByColumn(1);
  Runner().StartEvaluation();
  CollectReportSensors();
}
