// The project page's answers to requests of other pages and of its own tree, and what follows
// a change of installation type or display unit: the field groups, the converted field texts,
// the save question when the page is left with unsaved edits, new projects of the older
// inspection program's import, tree captions and force recordings, and the views the page
// asks the main window to open (batch evaluation, wear-monitor report, new hydraulic test).
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "platform/COleDateTime.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectNodeBuilder.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectTable.h"
#include "projects/CTreeCtrlProjectTree.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/HydraulicTestSet.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementRef.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectPageCommands.h"
#include "projects/ProjectUnitFields.h"

namespace {
// UI strings.
constexpr int kTextSaveQuestion = 346;  // "The current editing is not saved.\nSave changes?"
constexpr int kRequestTextQuestion = 149;
constexpr int kTextUnnamed = 151;
constexpr int kTextNewHydraulicTest = 571;

// The first column of a node's text: the project's name for a project node.
QString NodeCaption(const CCustomTreeChildCtrl& tree, HTREEITEM node) {
  return tree.GetItemText(node).section(QLatin1Char('\t'), 0, 0);
}
}  // namespace

// --- Installation type and units ----------------------------------------------------------------

void CProjectDlg::OnLiftType() {
  if (m_bSuppressChange) return;
  ShowInstallationTypeFields(0);
  SetModified();
}

void CProjectDlg::OnEscalatorType() {
  if (m_bSuppressChange) return;
  ShowInstallationTypeFields(1);
  SetModified();
}

LRESULT CProjectDlg::OnRopeDiameterUnitChanged(WPARAM wParam, LPARAM lParam) {
  const int newUnit = static_cast<int>(wParam);
  static_cast<QLabel*>(Control(IDC_ROPE_DIA_UNIT))->setText(GetRopeDiaUnitName(newUnit));
  PROJECTFIELDUNITS units = PROJECTFIELDUNITS::FromProfile();
  units.ropeDiameter = newUnit;
  if (ShowStoredNumberIn(IDC_ROPE_DIA, units)) return 0;
  // The same value in another unit: no edit of the user's. A typed value stays as typed.
  const bool suppress = std::exchange(m_bSuppressChange, true);
  PROJECTFIELDUNITS previous = units;
  previous.ropeDiameter = static_cast<int>(lParam);
  if (ShowTypedNumberIn(IDC_ROPE_DIA, previous, units)) {
    m_bSuppressChange = suppress;
    return 0;
  }
  QLineEdit* field = Edit(IDC_ROPE_DIA);
  field->setText(ConvertRopeDiameterText(field->text(), static_cast<int>(lParam), newUnit));
  m_bSuppressChange = suppress;
  return 0;
}

LRESULT CProjectDlg::OnDistanceUnitChanged(WPARAM wParam, LPARAM lParam) {
  const int newUnit = static_cast<int>(wParam);
  const QString name = GetDistanceUnitName(newUnit);
  static_cast<QLabel*>(Control(IDC_ESC_WIDTH_UNIT))->setText(name);
  static_cast<QLabel*>(Control(IDC_ESC_LENGTH_UNIT))->setText(name);
  PROJECTFIELDUNITS units = PROJECTFIELDUNITS::FromProfile();
  units.distance = newUnit;
  PROJECTFIELDUNITS previous = units;
  previous.distance = static_cast<int>(lParam);
  const bool suppress = std::exchange(m_bSuppressChange, true);
  for (int id : {IDC_ESC_LENGTH, IDC_ESC_WIDTH}) {
    if (ShowStoredNumberIn(id, units) || ShowTypedNumberIn(id, previous, units)) continue;
    QLineEdit* field = Edit(id);
    if (const std::optional<QString> text = ConvertDistanceText(field->text(), static_cast<int>(lParam), newUnit))
      field->setText(*text);
  }
  m_bSuppressChange = suppress;
  return 0;
}

// --- Unsaved edits ------------------------------------------------------------------------------

void CProjectDlg::OnKillFocus() {
  // An export or import disables the page, which moves the focus away; that is no leaving.
  if (m_bArchiveDone) AskSaveChanges();
}

void CProjectDlg::AskSaveChanges() {
  if (!m_bModified || m_bAskingSave) return;
  m_bAskingSave = true;
  const int answer = ShowMessageBox(this, UiTextOfId(kTextSaveQuestion), UiTextOfId(kRequestTextQuestion),
                                    MB_YESNO | MB_ICONQUESTION);
  // The Save command writes the edits and clears the flag. It is run through the button's
  // signal rather than a click, which a running export or import (the page, and with it the
  // button, disabled) would ignore.
  if (answer == IDYES) emit static_cast<QPushButton*>(Control(IDC_SAVE))->clicked();
  m_bAskingSave = false;
}

void CProjectDlg::LeaveEdits() {
  AskSaveChanges();
  m_bModified = false;
}

int CProjectDlg::DataIdOf(LPARAM value) {
  return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
}

bool CProjectDlg::ShowRequestedProject(int DataID, PROJECTRECORD& record, bool liftsOnly) {
  // Edits are settled first, so that the project is read as stored.
  LeaveEdits();
  if (DataID < 0 || !CProjectTable::LoadProjectRecord(m_db, DataID, record) ||
      (liftsOnly && record.Installation_Type != 0)) {
    ClearProjectFields();
    m_nCurrentProjectID = -1;
    return false;
  }
  ShowProjectRecord(record);
  m_nCurrentProjectID = DataID;
  return true;
}

// --- Requests -----------------------------------------------------------------------------------

LRESULT CProjectDlg::OnImportNewProject(PROGRAMMESSAGE& msg) {
  // The import thread waits for the answer in its own record.
  PROJECTRECORD** lent = msg.Payload<PROJECTRECORD*>();
  if (lent == nullptr || *lent == nullptr) return 0;
  PROJECTRECORD& record = **lent;
  LeaveEdits();
  IProjectTree::Node node = 0;
  const int DataID = CProjectNodeBuilder::CreateProject(m_db, *m_treeAdapter, &node);
  if (DataID < 0) {
    record.DataID = -1;  // whatever the sender held there, no project was made
    return 0;
  }
  record.DataID = DataID;
  record.DataDir = ProjectDataDirName(DataID);
  if (!CProjectRecordWriter::SaveProjectRecord(m_db, record, PROJSAVE_ALL)) {
    record.DataID = -1;  // the sender reads this as a failure; the new empty project stays
    return 0;
  }
  // The node was made with the bare row's name and image.
  if (node != 0) {
    if (!record.Name.isEmpty()) Tree().SetItemText(node, record.Name);
    const int image = ProjectNodeImage(record.Installation_Type);
    Tree().SetItemImage(node, image, image);
  }
  ShowProjectRecord(record);
  m_nCurrentProjectID = DataID;
  return 0;
}

LRESULT CProjectDlg::OnImportDone(PROGRAMMESSAGE& msg) {
  const std::optional<QString> folderName = msg.TakePayload<QString>();
  const int DataID = DataIdOf(static_cast<LPARAM>(msg.wParam));
  if (!folderName || DataID < 0) return 0;
  // The name is joined to the Projects folder: only a plain folder name is taken.
  const QString projectFolder = ProjectFolderOfDataDir(*folderName);
  if (projectFolder.isEmpty()) return 0;
  const HTREEITEM project = Tree().FindProjectItem(DataID);
  if (project == 0) return 0;
  const HTREEITEM nadr = Tree().FindItemInProject(project, static_cast<std::uint32_t>(MEASKIND_NADR));
  if (nadr == 0) return 0;
  // Every test-set folder of the project's inspection folder becomes a node.
  m_treeAdapter->ScanMeasurementFolder(nadr, ProjectSubFolder(projectFolder, QStringLiteral("NADR")),
                                       QStringLiteral("*."), MEASKIND_NADR);
  return 0;
}

LRESULT CProjectDlg::OnTreeSetItemText(PROGRAMMESSAGE& msg) {
  if (const std::optional<QString> text = msg.TakePayload<QString>())
    Tree().SetItemText(static_cast<HTREEITEM>(msg.wParam), *text);
  return 0;
}

LRESULT CProjectDlg::OnAddForceFile(PROGRAMMESSAGE& msg) {
  AddStoredFile(msg, MEASKIND_FORCE);
  return 0;
}

LRESULT CProjectDlg::OnOpenBatch(WPARAM wParam, LPARAM lParam) {
  const int DataID = DataIdOf(static_cast<LPARAM>(wParam));
  PROJECTRECORD record;
  if (DataID < 0 || !CProjectTable::LoadProjectRecord(m_db, DataID, record) || lParam == 0) return 0;
  MEASUREMENTREF ref;
  ref.project = record;
  ref.project.DataID = DataID;
  PostMessage(MainWindow(), WM_OPEN_BATCH, 0, 0, MakeMessagePayload(std::move(ref)));
  return 0;
}

LRESULT CProjectDlg::OnOpenOstrelReport(WPARAM wParam, LPARAM lParam) {
  PROJECTRECORD record;
  // The wear-monitor report is for lifts only.
  if (!ShowRequestedProject(DataIdOf(lParam), record, true)) return 0;
  MEASUREMENTREF ref;
  const HTREEITEM node = static_cast<HTREEITEM>(wParam);
  ref.projectName = NodeCaption(Tree(), Tree().GetProjectOfItem(node));
  ref.project = record;
  PostMessage(MainWindow(), WM_OPEN_OSTREL_REPORT, wParam, 0, MakeMessagePayload(std::move(ref)));
  return 0;
}

LRESULT CProjectDlg::OnNewHydraulicTest(WPARAM wParam, LPARAM lParam) {
  const int DataID = DataIdOf(lParam);
  PROJECTRECORD record;
  // Hydraulic tests are made for lifts only.
  if (!ShowRequestedProject(DataID, record, true)) return 0;

  // The request was posted: its node may have gone meanwhile, then the project's own
  // inspection folder node takes the new set.
  HTREEITEM parent = static_cast<HTREEITEM>(wParam);
  if (parent == 0 || Tree().GetProjectIdOfItem(parent) != DataID)
    parent = Tree().FindItemInProject(Tree().FindProjectItem(DataID), static_cast<std::uint32_t>(MEASKIND_NADR));

  const QString projectFolder =
      ProjectFolderOfDataDir(record.DataDir.isEmpty() ? ProjectDataDirName(DataID) : record.DataDir);
  HYDRAULICTEST made;
  const bool ok = CreateHydraulicTest(
      projectFolder, record, UiTextOfId(kTextUnnamed), COleDateTime::GetCurrentTime(),
      [this](const PROJECTRECORD& hydraulic) { SaveProjectRecord(hydraulic, PROJSAVE_ALL); },
      made);
  if (!ok) {
    ShowPageError(this, UiTextOfId(1233));
    return 0;
  }

  MEASUREMENTREF ref;
  ref.path = made.folder;
  ref.measName = UiTextOfId(kTextNewHydraulicTest);
  ref.projectName = parent != 0 ? NodeCaption(Tree(), Tree().GetProjectOfItem(parent)) : record.Name;
  ref.kind = MEASKIND_NADR;
  ref.project = record;
  const HTREEITEM node =
      parent != 0 ? Tree().AddMeasurementItem(parent, made.folder, MEASKIND_NADR, nullptr, 0, true) : 0;
  PostMessage(MainWindow(), WM_OPEN_NADR_HYD_VIEW, static_cast<WPARAM>(node), 0, MakeMessagePayload(std::move(ref)));
  return 0;
}

LRESULT CProjectDlg::OnCloudJobMessage(PROGRAMMESSAGE& msg) { return m_pCloudJobs ? m_pCloudJobs->OnMessage(msg) : 0; }
