// The inspection-system page's way into projects: a row dragged onto the project tree moves
// its whole test set into the project under the cursor (the checked rows follow), the tree
// gets its node and the project page compares the unit's project data with the project; then
// the stored sets are deleted on the units, when the profile says so. The Delete key deletes
// the selected and checked projects on the units without storing anything.
#include <QApplication>

#include "projects/MovedCopyCheck.h"

#include "core/SettingDefaults.h"
#include <QDir>
#include <QDrag>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrProjectRow.h"
#include "nadr/files/NadrTestSetMove.h"
#include "pages/MeasurementDragPicture.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"
#include "projects/MeasKind.h"

namespace {
// Where the drag picture hangs below and to the right of the cursor.
const QPoint kNadrDragHotSpot(-10, -14);

// The files of a project folder d on each unit, deleted in this order before the folder.
QStringList NadrUnitFilesOf(NADRUNIT unit, const QString& d) {
  const QString sync = QString::fromLatin1(kNadrUnitSyncTable).toUpper();
  switch (unit) {
    case NADRUNIT_DOV: return {NadrProjectFileStem(d) + QStringLiteral(".TML"), sync};
    case NADRUNIT_KL2: return {QString::fromLatin1(kNadrUnitAccelRecording).toUpper(), sync};
    default: {
      QStringList files{QString::fromLatin1(kNadrUnitLoadRecording).toUpper(), sync};
      for (const char* weighing : kNadrWeighingFiles) files << QString::fromLatin1(weighing).toUpper();
      return files;
    }
  }
}

// A wait cursor for the lifetime of the object.
class CNadrWaitCursor {
public:
  CNadrWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CNadrWaitCursor() { QApplication::restoreOverrideCursor(); }
  CNadrWaitCursor(const CNadrWaitCursor&) = delete;
  CNadrWaitCursor& operator=(const CNadrWaitCursor&) = delete;
};
}  // namespace

// ---- the drag

void CNadrDOVDlg::OnBeginDragList(int row) {
  if (row < 0 || row >= m_pList->GetItemCount()) return;
  bool anyChecked = false;
  for (int r = 0; r < m_pList->GetItemCount() && !anyChecked; ++r) anyChecked = m_pList->GetCheck(r);
  m_nDragRow = row;
  {
    auto* data = new CDeviceMeasurementMimeData;
    data->setData(CDeviceMeasurementMimeData::WholeTreeMimeType(), QByteArray());
    QDrag drag(this);
    drag.setMimeData(data);  // the drag owns it
    drag.setPixmap(MeasurementDragPicture(anyChecked));
    drag.setHotSpot(kNadrDragHotSpot);
    drag.setDragCursor(NoDropCursorPicture(), Qt::LinkAction);
    if (m_dragRunner)
      m_dragRunner(drag);
    else
      drag.exec(Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    m_pDropTree = data->DropTree();
  }
  if (m_pDropTree) StoreMeasurementInProject();
  m_nDragRow = -1;
  m_pDropTree = nullptr;
}

// ---- the store

void CNadrDOVDlg::StoreMeasurementInProject() {
  // Also completes the shares of the units that rows do not need in their sync percents.
  bool needsSensorUnit = false;
  bool needsLoadDevice = false;
  GetRequiredUnits(needsSensorUnit, needsLoadDevice);
  CCustomTreeChildCtrl* tree = m_pDropTree.data();
  if (tree == nullptr || m_nDragRow == -1) return;
  const int DataID = tree->GetSelectedProjectID();
  if (DataID == -1) return;
  const bool autoDelete = AutoDeleteAfterDownload();

  const auto storable = [this](int row) {
    const NADRMEASLISTITEM* record = RecordOfRow(row);
    return record != nullptr && NadrRowStorable(*record);
  };
  NADRDELETIONLISTS lists;
  // The dragged row first; one that is not complete is passed over.
  if (storable(m_nDragRow) && !StoreRow(m_nDragRow, DataID, autoDelete, true, lists)) return;
  // Then the checked rows in list order; a stored row leaves the list or its check mark.
  for (int row = 0; row < m_pList->GetItemCount();) {
    if (!m_pList->GetCheck(row) || !storable(row)) {
      ++row;
      continue;
    }
    const int before = m_pList->GetItemCount();
    m_nDragRow = row;
    if (!StoreRow(row, DataID, autoDelete, false, lists)) return;
    if (m_pList->GetItemCount() == before) ++row;
  }
  RunDeletions(lists);
}

const NADRMEASLISTITEM* CNadrDOVDlg::RecordOfRow(int row) const {
  if (row < 0 || row >= m_pList->GetItemCount()) return nullptr;
  const std::intptr_t index = m_pList->GetItemData(row);
  if (index < 0 || index >= static_cast<std::intptr_t>(m_arrRows.size())) return nullptr;
  return &m_arrRows[static_cast<std::size_t>(index)];
}

QString CNadrDOVDlg::RowName(int row) const {
  const NADRMEASLISTITEM* record = RecordOfRow(row);
  return QStringLiteral("\"%1\" (%2)")
      .arg(m_pList->GetItemText(row, NADRCOL_PROJECT), record ? record->strFolder : QString());
}

bool CNadrDOVDlg::StoreRow(int row, int DataID, bool autoDelete, bool dragged, NADRDELETIONLISTS& lists) {
  const NADRMEASLISTITEM* found = RecordOfRow(row);
  CCustomTreeChildCtrl* tree = m_pDropTree.data();
  if (found == nullptr || tree == nullptr) return false;
  const NADRMEASLISTITEM record = *found;
  const QString name = RowName(row);
  const NADRSETMOVE move = NadrMoveTestSetToProject(g_strNADRFolder, record.strFolder, tree->ProjectFolderOf(DataID));
  if (!move.result.ok()) {
    // Rows stored before stay stored; nothing is deleted on the units for any of them.
    ShowMessageBox(this,
                   UiTextOfId(930)
                       .arg(name, move.result.error),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  if (DeviceMayDeleteMovedRecording(this, autoDelete, move.readBack, move.target)) {
    lists.Add(record);
    m_pList->DeleteItem(row);  // its record stays in the array
  } else {
    m_pList->SetCheck(row, false);
  }
  const HTREEITEM folderNode = tree->FindItemInSelectedProject(MEASKIND_NADR);
  if (folderNode == 0) return true;  // stored, but the project shows no test sets
  if (tree->AddMeasurementItem(folderNode, move.target, MEASKIND_NADR, nullptr, 0, true) == 0) {
    ShowMessageBox(this,
                   UiTextOfId(931)
                       .arg(name, QDir::toNativeSeparators(move.target)),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  if (dragged) {
    // The project page compares the unit's project data with the project.
    QObject* mainWindow = m_pMainWindow ? m_pMainWindow : (window() != this ? window() : nullptr);
    const CNadrMeasurementFolder stored(move.target, record.strFolder);
    PostMessage(mainWindow, WM_DOV_PROJECT_DATA, 0, DataID, MakeMessagePayload(stored.ProjectFile()));
  }
  return true;
}

// ---- the Delete key

LRESULT CNadrDOVDlg::OnDeleteSelectedMeas(WPARAM, LPARAM) {
  if (ShowMessageBox(this, UiTextOfId(150), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return 0;
  CNadrWaitCursor wait;
  NADRDELETIONLISTS lists;
  const auto take = [&](int row) {
    if (const NADRMEASLISTITEM* record = RecordOfRow(row)) lists.Add(*record);
    m_pList->DeleteItem(row);  // the set on the PC and the record stay
  };
  if (const std::vector<int> selected = m_pList->GetSelectedRows(); !selected.empty()) take(selected.front());
  for (int row = 0; row < m_pList->GetItemCount();) {
    if (m_pList->GetCheck(row))
      take(row);
    else
      ++row;
  }
  RunDeletions(lists);
  return 0;
}

// ---- deleting on the units

void CNadrDOVDlg::RunDeletions(const NADRDELETIONLISTS& lists) {
  const std::pair<NADRUNIT, const std::vector<QString>*> order[] = {
      {NADRUNIT_KL2, &lists.sensorUnit}, {NADRUNIT_DOV, &lists.controlUnit}, {NADRUNIT_TAV, &lists.loadDevice}};
  QStringList skipped;
  for (const auto& [unit, names] : order) {
    QStringList busy;
    for (const QString& d : *names)
      if (DeleteUnitFolder(unit, d) == UNITDELETE::Busy) busy << d;
    if (!busy.isEmpty())
      skipped << NadrUnitBusyText(unit, busy.join(QStringLiteral(", ")));
  }
  if (!skipped.isEmpty()) ShowMessageBox(this, skipped.join(QLatin1Char('\n')), UiTextOfId(216), MB_OK | MB_ICONWARNING);
}

bool CNadrDOVDlg::DeleteDOVFiles(const QString& d) { return DeleteUnitFolder(NADRUNIT_DOV, d) == UNITDELETE::Sent; }
bool CNadrDOVDlg::DeleteTAVFiles(const QString& d) { return DeleteUnitFolder(NADRUNIT_TAV, d) == UNITDELETE::Sent; }
bool CNadrDOVDlg::DeleteKL2Files(const QString& d) { return DeleteUnitFolder(NADRUNIT_KL2, d) == UNITDELETE::Sent; }

CNadrDOVDlg::UNITDELETE CNadrDOVDlg::DeleteUnitFolder(NADRUNIT unit, const QString& d) {
  // A unit whose section is disabled or whose job runs is left alone; it could not be opened
  // either, so it is not asked for.
  const auto busy = [&] { return m_units.IsBusy(unit) || m_units.IsThreadRunning(unit); };
  if (busy()) return UNITDELETE::Busy;
  if (!AskForUnit(unit)) return UNITDELETE::Cancelled;
  if (busy()) return UNITDELETE::Busy;
  if (!UnitAnswers(unit)) return UNITDELETE::NoAnswer;
  CFileSystemDevice& device = unit == NADRUNIT_KL2 ? static_cast<CFileSystemDevice&>(m_units.m_KL2)
                              : unit == NADRUNIT_TAV ? static_cast<CFileSystemDevice&>(m_units.m_TAV)
                                                     : static_cast<CFileSystemDevice&>(m_units.m_DOV);
  if (!device.ChangeToTopDirectory()) return UNITDELETE::NoAnswer;
  const QString projects = QString::fromLatin1(kNadrUnitProjectsFolder);
  // Single deletions that fail are not reported: a file the project never had is no error.
  if (device.ChangeDirectory(projects) && device.ChangeDirectory(d))
    for (const QString& file : NadrUnitFilesOf(unit, d)) device.DeleteFile(file);
  device.ChangeToTopDirectory();
  if (device.ChangeDirectory(projects)) device.DeleteFile(d);
  device.ChangeToTopDirectory();
  return UNITDELETE::Sent;
}
