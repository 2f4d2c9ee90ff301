// The project page's Save command and the handlers of the program's project messages: data
// sent by views and devices, unit and limit-set changes, new measurements, stored files,
// chart printing and measurement comments.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>

#include <utility>

#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "platform/CFileSaver.h"
#include "platform/CWaitCursor.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CComboBoxFind.h"
#include "projects/CCommentEditDlg.h"
#include "projects/CProjDataCompareDlg.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectNodeBuilder.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectTable.h"
#include "projects/CTreeCtrlProjectTree.h"
#include "projects/ChartPrintRequest.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/LimitSetCombo.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementComment.h"
#include "projects/MeasurementRef.h"
#include "projects/ProjectFieldValues.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectPageCommands.h"
#include "projects/ProjectPageFiles.h"

// --- Saving -----------------------------------------------------------------------------------

bool CProjectDlg::SaveProjectRecord(const PROJECTRECORD& record, int mask) {
  if (!CProjectRecordWriter::SaveProjectRecord(m_db, record, mask)) return false;
  // The project's copy takes the row as now stored; what a view changed since stays newer.
  PROJECTRECORD row;
  if (CProjectTable::LoadProjectRecord(m_db, record.DataID, row)) RereadProjectCopy(row);
  if (mask & PROJSAVE_ALL) {
    if (const HTREEITEM node = Tree().FindProjectItem(record.DataID))
      Tree().SetItemText(node, CProjectNodeBuilder::ProjectNodeText(record.Name));
  }
  // Data of another project leave the unsaved edits of the shown one as they are, so that
  // leaving it still asks to save them.
  if (record.DataID == m_nCurrentProjectID) m_bModified = false;
  return true;
}

void CProjectDlg::OnSave() {
  // The fields belong to the project shown in them, which is written whatever node of the
  // tree a context menu may have made current since.
  const int DataID = m_nCurrentProjectID;
  if (DataID < 0) return;
  PROJECTRECORD stored;
  if (!CProjectTable::LoadProjectRecord(m_db, DataID, stored)) return;

  auto checked = [this](int id) { return static_cast<QAbstractButton*>(Control(id))->isChecked(); };
  PROJECTFIELDTEXTS f;
  f.Name = Edit(IDC_NAME)->text();
  f.aFabriknummer = Edit(IDC_SERIAL)->text();
  f.aStrasse = Edit(IDC_STREET)->text();
  f.aPLZ = Edit(IDC_ZIP)->text();
  f.aOrt = Edit(IDC_CITY)->text();
  f.aCountry = Edit(IDC_COUNTRY)->text();
  f.Bemerkung = static_cast<QPlainTextEdit*>(Control(IDC_COMMENT))->toPlainText();
  // Only a number field the user changed is read: the others stand for the stored values
  // behind their rounded texts, which are left as they are. A value typed and since shown in
  // another unit is taken as typed, not as its rounded text reads.
  auto number = [this, &f](int id) {
    const QString text = Edit(id)->text();
    if (const std::optional<double> typed = m_shownNumbers.TypedBehind(id, text)) f.typed[NumberFieldOf(id).field] = *typed;
    return m_shownNumbers.Changed(id, text);
  };
  f.ratedSpeed = number(IDC_RATED_SPEED);
  f.ratedLoad = number(IDC_RATED_LOAD);
  f.stichmass = number(IDC_RAIL_DISTANCE);
  f.ropeDia = number(IDC_ROPE_DIA);
  if (m_comboLimitSets->currentIndex() >= 0) f.limitID = m_comboLimitSets->GetItemData(m_comboLimitSets->currentIndex());
  f.liftButton = checked(IDC_LIFT);
  f.escalatorButton = checked(IDC_ESCALATOR);
  f.escalatorAngle = number(IDC_INCLINATION);
  f.escalatorLength = number(IDC_ESC_LENGTH);
  f.escalatorWidth = number(IDC_ESC_WIDTH);
  f.upButton = checked(IDC_DIR_UP);
  f.downButton = checked(IDC_DIR_DOWN);
  f.bothButton = checked(IDC_DIR_BOTH);
  const PROJECTFIELDSREAD read = ProjectEditsFromFields(f, PROJECTFIELDUNITS::FromProfile());
  if (read.refused) {
    // Nothing is written: the edits stay, the field is named and taken to.
    RefuseFieldValue(*read.refused);
    return;
  }
  const PROJECTEDITS& edits = read.edits;

  QSqlError saveError;
  if (!CProjectRecordWriter::SaveEditedFields(m_db, DataID, edits, &saveError)) {
    // Nothing was written: the edits stay, and so does the way to save them; the box names the
    // database file and why it took nothing.
    ShowProjectSaveError(this, m_db, saveError);
    return;
  }
  m_bModified = false;
  // The project's copy holds what was written: every open view shows, evaluates and prints it.
  if (const std::shared_ptr<CProjectCopy> copy = FindProjectCopy(DataID)) {
    PROJECTRECORD written = copy->Record();
    const QStringList columns = CProjectRecordWriter::ApplyEditedFields(edits, written);
    copy->SavedEdits(written, columns, this);
  }
  if (const HTREEITEM node = Tree().FindProjectItem(DataID)) {
    Tree().SetItemText(node, CProjectNodeBuilder::ProjectNodeText(edits.Name));
    if (edits.Installation_Type != stored.Installation_Type) {
      const int image = ProjectNodeImage(edits.Installation_Type);
      Tree().SetItemImage(node, image, image);
      CProjectNodeBuilder::ReloadProjectNode(m_db, *m_treeAdapter, DataID, node);
    }
  }
  Control(IDC_SAVE)->setEnabled(false);
  // The fields show what was stored, in the UI language's form; the device pages, which name
  // the project on their move buttons, get the saved record with it.
  PROJECTRECORD saved;
  if (CProjectTable::LoadProjectRecord(m_db, DataID, saved)) ShowProjectRecord(saved);
}

void CProjectDlg::RefuseFieldValue(const PROJECTFIELDREFUSED& refused) {
  for (const NUMBERFIELD& field : kNumberFields) {
    if (field.field != refused.field) continue;
    ShowMessageBox(this, FieldRefusalText(refused.reason, UiTextOfId(field.captionId), refused.text), QString(),
                   MB_OK | MB_ICONWARNING);
    QLineEdit* edit = Edit(field.editId);
    edit->setFocus();
    edit->selectAll();
    return;
  }
}

LRESULT CProjectDlg::OnSaveProjectData(PROGRAMMESSAGE& msg) {
  if (const std::shared_ptr<CProjectCopy>* copy = msg.Payload<std::shared_ptr<CProjectCopy>>()) {
    // A view's copy: the columns changed since they were last saved. The fields the user has
    // not edited show the copy already; what the user typed stays.
    if (*copy) SaveProjectCopy(m_db, **copy);
    return 0;
  }
  const PROJECTRECORD* record = msg.Payload<PROJECTRECORD>();
  if (record == nullptr) return 0;
  SaveProjectRecord(*record, static_cast<int>(msg.lParam));
  ShowSavedProject(record->DataID);
  return 0;
}

void CProjectDlg::ShowSavedProject(int DataID) {
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectRecord(m_db, DataID, record)) return;
  if (const HTREEITEM node = Tree().FindProjectItem(DataID))
    Tree().SetItemText(node, CProjectNodeBuilder::ProjectNodeText(record.Name));
  // The project's copy takes the row, so that the views show it.
  RereadProjectCopy(record);
  // Only the project the fields show is shown again: the fields of another project would be
  // saved into the one selected in the tree.
  if (DataID != m_nCurrentProjectID) return;
  ShowProjectRecord(record);
  m_bModified = false;
}

// --- Deleting ---------------------------------------------------------------------------------

LRESULT CProjectDlg::OnTreeDeleteProject(WPARAM wParam, LPARAM lParam) {
  const int DataID = DataIdOf(lParam);
  const auto node = static_cast<HTREEITEM>(wParam);
  const bool deleted = ConfirmAndDeleteProject(this, m_db, DataID, [this, node] { return Tree().DeleteItem(node); });
  if (deleted && DataID == m_nCurrentProjectID) {
    // The fields follow the node that is selected now, so that no value of the deleted
    // project can be saved into another one; its unsaved edits went with it.
    m_nCurrentProjectID = -1;
    m_bModified = false;
    const HTREEITEM selected = Tree().GetSelectedItem();
    const int selectedID = selected ? Tree().GetSelectedProjectID() : -1;
    if (selectedID < 0)
      ClearProjectFields();
    else
      OnTreeSelectProject(Tree().GetItemData(selected), selectedID);
  }
  return 0;
}

// --- Units and limit sets ---------------------------------------------------------------------

void CProjectDlg::ConvertUnitField(int labelId, const QString& unitName, int editId, double factor, int decimals,
                                   const PROJECTFIELDUNITS& from, const PROJECTFIELDUNITS& to) {
  static_cast<QLabel*>(Control(labelId))->setText(unitName);
  // The stored value in the new unit is no edit.
  if (ShowStoredNumberIn(editId, to)) return;
  // A typed value in the new unit is still the user's edit: the page counts as modified.
  if (ShowTypedNumberIn(editId, from, to)) return;
  QLineEdit* edit = Edit(editId);
  const QString converted = ConvertFieldText(edit->text(), factor, decimals);
  if (converted != edit->text()) edit->setText(converted);
}

namespace {
// The display units of the profile with one unit set: `PROJECTFIELDUNITS::*unit` = `index`.
PROJECTFIELDUNITS UnitsWith(int PROJECTFIELDUNITS::*unit, int index) {
  PROJECTFIELDUNITS units = PROJECTFIELDUNITS::FromProfile();
  units.*unit = index;
  return units;
}
}  // namespace

// wParam the new unit, lParam the old one.
LRESULT CProjectDlg::OnUnitSpeedChanged(WPARAM wParam, LPARAM lParam) {
  const auto [to, from] = std::pair(static_cast<int>(wParam), static_cast<int>(lParam));
  ConvertUnitField(IDC_SPEED_UNIT, GetSpeedUnitName(to), IDC_RATED_SPEED, GetSpeedUnitFactor(from, to),
                   GetSpeedUnitDecimals(to), UnitsWith(&PROJECTFIELDUNITS::speed, from),
                   UnitsWith(&PROJECTFIELDUNITS::speed, to));
  return 0;
}

LRESULT CProjectDlg::OnUnitLoadChanged(WPARAM wParam, LPARAM lParam) {
  const auto [to, from] = std::pair(static_cast<int>(wParam), static_cast<int>(lParam));
  ConvertUnitField(IDC_LOAD_UNIT, GetLoadUnitName(to), IDC_RATED_LOAD, GetLoadUnitFactor(from, to), GetLoadUnitDecimals(to),
                   UnitsWith(&PROJECTFIELDUNITS::load, from), UnitsWith(&PROJECTFIELDUNITS::load, to));
  return 0;
}

LRESULT CProjectDlg::OnUnitDiameterChanged(WPARAM wParam, LPARAM lParam) {
  const auto [to, from] = std::pair(static_cast<int>(wParam), static_cast<int>(lParam));
  ConvertUnitField(IDC_RAIL_DISTANCE_UNIT, GetDiameterUnitName(to), IDC_RAIL_DISTANCE, GetDiameterUnitFactor(from, to),
                   GetDiameterUnitDecimals(to), UnitsWith(&PROJECTFIELDUNITS::diameter, from),
                   UnitsWith(&PROJECTFIELDUNITS::diameter, to));
  return 0;
}

bool CProjectDlg::FillLimitSetCombo() {
  const bool suppress = std::exchange(m_bSuppressChange, true);
  const bool filled = ::FillLimitSetCombo(*m_comboLimitSets, m_db);
  m_comboLimitSets->setCurrentIndex(-1);
  m_bSuppressChange = suppress;
  return filled;
}

LRESULT CProjectDlg::OnLimitsChanged(WPARAM, LPARAM) {
  // The list changes under the user, which is no edit of the project.
  const bool suppress = std::exchange(m_bSuppressChange, true);
  RefreshLimitSetCombo(*m_comboLimitSets, m_db);
  m_bSuppressChange = suppress;
  return 0;
}

// --- New measurements and stored files --------------------------------------------------------

LRESULT CProjectDlg::OnOpenOnlineMeas(WPARAM wParam, LPARAM lParam) {
  const int DataID = DataIdOf(lParam);
  PROJECTRECORD record;
  if (!ShowRequestedProject(DataID, record)) return 0;

  if (record.Installation_Type == 0) {
    PostMessage(MainWindow(), WM_OPEN_ONLINE_MEAS, 0, DataID, MakeMessagePayload(record.Name));
    return 0;
  }
  if (record.Installation_Type != 1) return 0;

  // An escalator: a new measurement set, shown in the tree and opened in its view.
  CCustomTreeChildCtrl& tree = Tree();
  HTREEITEM project = tree.GetProjectOfItem(static_cast<HTREEITEM>(wParam));
  if (project == 0) project = tree.FindProjectItem(DataID);
  QString setFolder;
  if (!CreateEscalatorMeasurementSet(ProjectFolderOfDataDir(record.DataDir), setFolder)) {
    ShowPageError(this, UiTextOfId(1230));
    return 0;
  }
  if (project == 0) return 0;
  const QFileInfo set(setFolder);
  if (!m_treeAdapter->ScanMeasurementFolder(project, set.path(), set.fileName(), MEASKIND_ESCALATOR)) return 0;
  const QString header = QDir(setFolder).filePath(QStringLiteral("PROJDATA.TML"));
  HTREEITEM setNode = 0;
  for (HTREEITEM child = tree.GetChildItem(project); child != 0 && setNode == 0; child = tree.GetNextSiblingItem(child)) {
    const PROJECTMEASLISTITEM entry = tree.GetMeasListItem(child);
    if (entry.kind == MEASKIND_ESCALATOR && QFileInfo(entry.path) == QFileInfo(header)) setNode = child;
  }
  if (setNode == 0) return 0;
  MEASUREMENTREF ref;
  ref.path = header;
  ref.measName = tree.GetItemText(setNode);
  ref.projectName = tree.GetItemText(tree.GetProjectOfItem(setNode));
  ref.kind = MEASKIND_ESCALATOR;
  ref.project = record;
  PostMessage(MainWindow(), WM_OPEN_ESCALATOR_CAMPAIGN, static_cast<WPARAM>(setNode), 0, MakeMessagePayload(ref));
  return 0;
}

LRESULT CProjectDlg::OnOpenForce(WPARAM, LPARAM lParam) {
  const int DataID = DataIdOf(lParam);
  PROJECTRECORD record;
  if (!ShowRequestedProject(DataID, record)) return 0;
  PostMessage(MainWindow(), WM_OPEN_FORCE, 0, DataID, MakeMessagePayload(record.Name));
  return 0;
}

void CProjectDlg::AddStoredFile(PROGRAMMESSAGE& msg, int kind) {
  const std::optional<QString> path = msg.TakePayload<QString>();
  if (!path) return;
  CCustomTreeChildCtrl& tree = Tree();
  const HTREEITEM project = tree.FindProjectItem(DataIdOf(static_cast<LPARAM>(msg.wParam)));
  const HTREEITEM folder = project ? tree.FindItemInProject(project, static_cast<std::uint32_t>(kind)) : 0;
  // Without its kind folder the file would become a root node like a project; it is listed
  // when the tree is next loaded.
  if (folder == 0) return;
  tree.AddMeasurementItem(folder, *path, kind, nullptr, 0, true);
}

LRESULT CProjectDlg::OnAddAccelFile(PROGRAMMESSAGE& msg) {
  AddStoredFile(msg, MEASKIND_RIDE);
  return 0;
}

LRESULT CProjectDlg::OnAddSoundFile(PROGRAMMESSAGE& msg) {
  AddStoredFile(msg, MEASKIND_SOUND);
  return 0;
}

LRESULT CProjectDlg::OnAddLoadFile(PROGRAMMESSAGE& msg) {
  const QString* path = msg.Payload<QString>();
  if (path == nullptr) return 0;
  AddStoredFile(msg, LoadKindOfFile(*path));
  return 0;
}

LRESULT CProjectDlg::OnAddRideAnalysisFile(PROGRAMMESSAGE& msg) {
  AddStoredFile(msg, MEASKIND_FENWYN);
  return 0;
}

// --- Project data from devices ----------------------------------------------------------------

LRESULT CProjectDlg::OnDovProjectData(PROGRAMMESSAGE& msg) {
  const std::optional<QString> path = msg.TakePayload<QString>();
  const int DataID = DataIdOf(msg.lParam);
  CProjDataCompareDlg dialog(this);
  if (TakeDovProjectDataFile(this, m_db, path.value_or(QString()), DataID, dialog)) ShowSavedProject(DataID);
  return 0;
}

LRESULT CProjectDlg::OnCompareCaldrixData(PROGRAMMESSAGE& msg) {
  const std::optional<QString> path = msg.TakePayload<QString>();
  if (!path) return 0;
  const int DataID = DataIdOf(msg.lParam);
  CProjDataCompareDlg dialog(this);
  if (TakeCaldrixProjectDataFile(this, m_db, *path, DataID, dialog)) ShowSavedProject(DataID);
  return 0;
}

// --- Charts and comments ----------------------------------------------------------------------

LRESULT CProjectDlg::OnPrintChart(PROGRAMMESSAGE& msg) {
  const std::optional<std::pair<QString, MEASUREMENTREF>> request =
      msg.TakePayload<std::pair<QString, MEASUREMENTREF>>();
  if (!request) return 0;
  CWaitCursor wait;
  PrintChartRequest(request->first, request->second, LoadReportPrinter());
  return 0;
}

IChartReportPrinter& CProjectDlg::LoadReportPrinter() const {
  if (m_pChartPrinter) return *m_pChartPrinter;
  if (IChartReportPrinter* program = ChartReportPrinter()) return *program;
  return NoChartReportPrinter();
}

LRESULT CProjectDlg::OnEditMeasComment(WPARAM wParam, LPARAM lParam) {
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectRecord(m_db, DataIdOf(static_cast<LPARAM>(wParam)), record)) return 0;
  const auto node = static_cast<HTREEITEM>(lParam);
  if (node == 0) return 0;
  const PROJECTMEASLISTITEM entry = Tree().GetMeasListItem(node);
  if (entry.path.isEmpty()) return 0;
  const QString file = MeasurementCommentFile(entry.path, entry.kind);
  // Apply writes the file while the dialog is open; a failed write keeps it open with the text.
  EditMeasurementComment(entry.path, entry.kind, [this, &file](QString& comment, const COMMENTSTORE& store) {
    CCommentEditDlg dialog(this);
    dialog.m_strComment = comment;
    dialog.m_fnApply = [&store, &file](const QString& text) {
      QString reason;
      if (store(text, reason)) return true;
      QString message = UiTextOfId(1231);
      if (!reason.isEmpty()) message += QStringLiteral("\n\n") + FileNotWrittenText(file, reason);
      ShowPageError(QApplication::activeModalWidget(), message);
      return false;
    };
    return dialog.DoModal() == IDOK;
  });
  return 0;
}
