// The load-device page's way into projects: rows dragged onto the project tree, and the move
// button into the project selected last. Files keep their instrument's name, or the first
// free numbered name; nothing in a project is ever replaced.
#include <QDir>

#include "projects/MovedCopyCheck.h"
#include <QPushButton>

#include <memory>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "pages/CTAVDlg.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasurementFiles.h"
#include "projects/ProjectFolders.h"

namespace {
// <data root>/Projects/projdt<DataID>: the folder the project page makes for every project.
QString TransferProjectFolder(int DataID) {
  const QString projects = ProjectsFolder();
  return projects.isEmpty() || DataID < 0 ? QString() : QDir(projects).filePath(ProjectDataDirName(DataID));
}
}  // namespace

void CTAVDlg::UpdateMoveButton() { m_pMoveToProject->setEnabled(m_project.DataID != -1 && !m_bJobRunning); }

// ---- the drag

void CTAVDlg::OnBeginDragList(int row) {
  if (row < 0 || row >= m_pList->GetItemCount() || IsRowMoved(row)) return;
  m_nDragRow = row;
  const MEASDROP drop = RunMeasurementDrag(false);
  if (drop.tree) TransferDroppedMeasurements(*drop.tree);
  m_nDragRow = -1;
}

bool CTAVDlg::TransferDroppedMeasurements(CCustomTreeChildCtrl& tree) {
  const int DataID = tree.GetSelectedProjectID();
  if (DataID == -1 || m_nDragRow == -1) return false;
  // The instrument belongs to a worker that began while the drag was under way.
  if (RefuseWhileBusy()) return false;
  const bool autoDelete = AutoDeleteMoved();
  if (!MoveRowToProject(m_nDragRow, DataID, autoDelete, &tree)) return false;
  return MoveCheckedToProject(DataID, autoDelete, &tree);
}

// ---- the move button

void CTAVDlg::OnMoveToProject() {
  const int DataID = m_project.DataID;
  if (DataID == -1 || RefuseWhileBusy()) return;
  MoveCheckedToProject(DataID, AutoDeleteMoved(), nullptr);
}

bool CTAVDlg::MoveCheckedToProject(int DataID, bool autoDelete, CCustomTreeChildCtrl* tree) {
  // A handled row is removed or unchecked, so the walk ends when no row is checked.
  for (;;) {
    const int row = FirstCheckedRow();
    if (row < 0) return true;
    m_nDragRow = row;
    if (!MoveRowToProject(row, DataID, autoDelete, tree)) return false;
  }
}

bool CTAVDlg::IsRowMoved(int row) const {
  const std::intptr_t index = m_pList->GetItemData(row);
  return index >= 0 && index < static_cast<std::intptr_t>(m_arrMeasurements.size()) &&
         !m_arrMeasurements[static_cast<size_t>(index)].strMovedTo.isEmpty();
}

QString CTAVDlg::RecordingName(int row) const {
  // What the row shows of it: the kind, the recording time and the id.
  return UiTextOfId(1531).arg(m_pList->GetItemText(row, 3), m_pList->GetItemText(row, 1), m_pList->GetItemText(row, 2));
}

bool CTAVDlg::MoveRowToProject(int row, int DataID, bool autoDelete, CCustomTreeChildCtrl* tree) {
  const std::intptr_t index = m_pList->GetItemData(row);
  if (index < 0 || index >= static_cast<std::intptr_t>(m_arrMeasurements.size())) return false;
  const TAVMEASLISTITEM entry = m_arrMeasurements[static_cast<size_t>(index)];
  if (!entry.strMovedTo.isEmpty()) return false;  // its file is in a project already
  const int treeKind = g_TAVMeasKinds[entry.nKind].nTreeKind;
  const QString source = TempPath(entry.nKind, entry.strFileName);
  auto fail = [&](const QString& why) {
    ShowMessageBox(this, UiTextOfId(821).arg(RecordingName(row), why), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  };

  const QString projectFolder = tree ? tree->ProjectFolderOf(DataID) : TransferProjectFolder(DataID);
  const QString folder = MakeKindFolder(projectFolder, treeKind);
  if (folder.isEmpty()) {
    return fail(UiTextOfId(822).arg(QDir::toNativeSeparators(projectFolder)));
  }
  const MEASFILERESULT moved = MoveMeasurement(source, treeKind, folder);
  if (!moved.ok) return fail(moved.error);
  if (!moved.error.isEmpty()) {
    ShowMessageBox(this,
                   UiTextOfId(823)
                       .arg(QDir::toNativeSeparators(moved.path), moved.error),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
  }

  if (DeviceMayDeleteMovedRecording(this, autoDelete, moved.readBack, moved.path)) {
    // The instrument's answer is not waited for: a measurement it kept is downloaded again
    // by the next connect, the project's copy stays.
    DeleteMeasurement(row);
    m_pList->DeleteItem(row);
  } else {
    // The row stays for what it shows, marked as moved; its file is gone from the
    // temporary folder, so it cannot be ticked or dragged again.
    m_arrMeasurements[static_cast<size_t>(index)].strMovedTo = moved.path;
    m_pList->SetItemText(row, 0, UiTextOfId(1530));
    m_pList->SetCheckable(row, false);
  }

  if (tree == nullptr) {
    PostMessage(MainWindow(), WM_ADD_LOAD_FILE, static_cast<WPARAM>(DataID), 0, MakeMessagePayload(moved.path));
    return true;
  }
  // Without a folder node of its kind the file gets its node when the tree is next loaded.
  const HTREEITEM node = tree->FindItemInSelectedProject(static_cast<std::uint32_t>(treeKind));
  if (node != 0 && tree->AddMeasurementItem(node, moved.path, treeKind, nullptr, 0, true) == 0) {
    ShowMessageBox(this,
                   UiTextOfId(824)
                       .arg(QDir::toNativeSeparators(moved.path)),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}
