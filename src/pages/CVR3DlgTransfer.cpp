// The acceleration-device page's way into projects and to the batch page: rows dragged onto
// the project tree (a lift project's ride-acceleration folder, or the handrail or steps
// folder of an escalator measurement set after the escalator question), rows dragged onto the
// batch page, and the move button into the project selected last. Only measurements that are
// downloaded in full leave the page: a file that is still coming, or whose download failed,
// holds only its header. Files keep the device's name or the first free numbered name;
// nothing in a project is ever replaced.
#include <QDir>

#include "projects/MovedCopyCheck.h"
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "pages/CBatchProcessingDlg.h"
#include "pages/CVR3Dlg.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectTreeFileCommands.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementFiles.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"
#include "core/PrintfNumber.h"

namespace {
// Project node images of the tree.
constexpr int kVR3LiftProjectImage = 0;
constexpr int kVR3EscalatorProjectImage = 1;
// Answers of the escalator question: where the sensor was.
constexpr int kVR3PositionHandrail = 0;
constexpr int kVR3PositionSteps = 1;
// Values of the escalator records.
constexpr int kVR3RecordHandrail = 1;
constexpr int kVR3RecordSteps = 2;
// A recording without identification is named by this many last characters of its name.
constexpr int kVR3InfoNameLength = 12;

bool IsEscalatorNodeKind(int kind) { return kind >= MEASKIND_ESCALATOR && kind <= MEASKIND_ESC_SOUND; }

// The measurement kind of a tree node: its entry's kind, or a kind folder's own kind.
int NodeKind(const CCustomTreeChildCtrl& tree, HTREEITEM node) {
  const PROJECTMEASLISTITEM entry = tree.GetMeasListItem(node);
  if (entry.hItem != 0) return entry.kind;
  const std::uint32_t data = tree.GetItemData(node);
  return IsMeasItemData(data) || DataIDOfItemData(data) != -1 ? 0 : static_cast<int>(data);
}

// The escalator measurement set node at or above `node`; 0 when there is none.
HTREEITEM EscalatorSetNode(const CCustomTreeChildCtrl& tree, HTREEITEM node) {
  for (HTREEITEM up = node; up != 0; up = tree.GetParentItem(up)) {
    if (tree.GetMeasListItem(up).kind == MEASKIND_ESCALATOR) return up;
  }
  return 0;
}

// The folder node of `kind` directly below the set node; 0 when there is none.
HTREEITEM SetFolderNode(const CCustomTreeChildCtrl& tree, HTREEITEM set, int kind) {
  for (HTREEITEM child = tree.GetChildItem(set); child != 0; child = tree.GetNextSiblingItem(child)) {
    if (tree.GetItemData(child) == static_cast<std::uint32_t>(kind)) return child;
  }
  return 0;
}
}  // namespace

std::optional<VR3MEASLISTITEM> CVR3Dlg::EntryOfRow(int row, size_t* index) const {
  if (row < 0 || row >= m_pList->GetItemCount()) return std::nullopt;
  const std::intptr_t data = m_pList->GetItemData(row);
  if (data < 0) return std::nullopt;
  if (index) *index = static_cast<size_t>(data);
  return m_items.At(static_cast<size_t>(data));
}

bool CVR3Dlg::RowsDownloaded(int row, bool checked) const {
  const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
  if (!entry || !entry->Downloaded) return false;
  for (int i = 0; checked && i < m_pList->GetItemCount(); ++i) {
    if (!m_pList->GetCheck(i)) continue;
    const std::optional<VR3MEASLISTITEM> other = EntryOfRow(i);
    if (!other || !other->Downloaded) return false;
  }
  return true;
}

void CVR3Dlg::ShowTransferError(const QString& text) { ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONERROR); }

// ---- the drag

void CVR3Dlg::OnBeginDragList(int row) {
  size_t index = 0;
  if (!EntryOfRow(row, &index) || IsRowMoved(row) || !RowsDownloaded(row, true)) return;
  const MEASDROP drop = RunMeasurementDrag(true);
  // The rows may have changed while the drag ran; the entry names the dragged row.
  const int dragged = RowOfItem(index);
  if (dragged < 0 || !RowsDownloaded(dragged, true)) return;
  if (drop.tree) {
    DropOnProjectTree(*drop.tree, dragged);
  } else if (auto* batch = qobject_cast<CBatchProcessingDlg*>(drop.page.data())) {
    DropOnBatchPage(*batch, dragged);
  }
}

bool CVR3Dlg::DropOnProjectTree(CCustomTreeChildCtrl& tree, int draggedRow) {
  // The delete worker or a firmware update has the device; the connection worker does not
  // count: while it runs, moved files are only marked for it.
  if (m_bDeleting || m_bFlashing) {
    RefuseWhileBusy();
    return false;
  }
  const bool autoDelete = AutoDeleteMoved();
  const int DataID = tree.GetSelectedProjectID();
  const HTREEITEM selected = tree.GetSelectedItem();
  if (DataID == -1 || selected == 0) return false;
  HTREEITEM projectNode = selected;
  while (const HTREEITEM up = tree.GetParentItem(projectNode)) projectNode = up;
  int image = -1;
  int selectedImage = -1;
  tree.GetItemImage(projectNode, image, selectedImage);
  if (image != kVR3LiftProjectImage && image != kVR3EscalatorProjectImage) return false;
  const QString projectFolder = tree.ProjectFolderOf(DataID);

  // An escalator project takes recordings only on a node of a measurement set; the set's
  // own folder below the project's Escalators folder is the target, whatever its name says.
  const bool escalator = image == kVR3EscalatorProjectImage;
  HTREEITEM setNode = 0;
  QString setName;
  int preset = -1;
  if (escalator) {
    const int dropKind = NodeKind(tree, selected);
    setNode = EscalatorSetNode(tree, selected);
    if (!IsEscalatorNodeKind(dropKind) || setNode == 0) return false;
    setName = QFileInfo(QFileInfo(tree.GetMeasListItem(setNode).path).path()).fileName();
    if (dropKind == MEASKIND_ESC_HANDRAIL) preset = kVR3PositionHandrail;
    if (dropKind == MEASKIND_ESC_STEPS) preset = kVR3PositionSteps;
  }

  auto moveOne = [&](int row) {
    std::optional<MOVETARGET> target;
    if (escalator) {
      target = EscalatorTarget(row, projectFolder, setName, preset);
    } else {
      target = MOVETARGET{MakeKindFolder(projectFolder, MEASKIND_RIDE), MEASKIND_RIDE};
      if (target->folder.isEmpty()) {
        ShowTransferError(UiTextOfId(822)
                              .arg(QDir::toNativeSeparators(projectFolder)));
        return false;
      }
    }
    if (!target) return false;
    const QString stored = MoveRow(row, *target, autoDelete);
    if (stored.isEmpty()) return false;
    // Without a folder node of its kind the file gets its node when the tree is next loaded.
    const HTREEITEM folder = escalator ? SetFolderNode(tree, setNode, target->kind)
                                       : tree.FindItemInSelectedProject(static_cast<std::uint32_t>(target->kind));
    if (folder != 0 && tree.AddMeasurementItem(folder, stored, target->kind, nullptr, 0, true) == 0) {
      ShowTransferError(UiTextOfId(824)
                            .arg(QDir::toNativeSeparators(stored)));
      return false;
    }
    return true;
  };

  if (!moveOne(draggedRow)) return false;
  // A handled row is removed or unchecked, so the walk ends when no row is checked.
  for (int row = FirstCheckedRow(); row >= 0; row = FirstCheckedRow()) {
    if (!moveOne(row)) return false;
  }
  return true;
}

std::optional<CVR3Dlg::MOVETARGET> CVR3Dlg::EscalatorTarget(int row, const QString& projectFolder,
                                                            const QString& setName, int presetPositioning) {
  const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
  if (!entry) return std::nullopt;
  const QString source = TempPath(entry->LocalName);
  CTMLFileVR3 file;
  if (!file.Load(source, kTMLAllRecords)) {
    ShowTransferError(UiTextOfId(825).arg(RecordingName(row)));
    return std::nullopt;
  }
  QString id = file.m_ID.GetID();
  if (id.isEmpty()) {
    QString name = entry->LocalName;
    if (name.endsWith(QLatin1String(".TML"), Qt::CaseInsensitive)) name.chop(4);
    id = name.right(kVR3InfoNameLength);
  }
  const QString info = QStringLiteral("%1 ID: %2").arg(
      UiDateTimeText(file.m_DateTime.GetDateTime().ToQDateTime()), id);

  std::optional<ESCALATORANSWER> answer;
  if (m_escalatorQuestion) {
    answer = m_escalatorQuestion(info, presetPositioning);
  } else if (const auto choice = CProjectTreeFileCommands::AskEscalatorQuestion(this, info, presetPositioning)) {
    answer = ESCALATORANSWER{choice->positioning, choice->direction, choice->side};
  }
  if (!answer) return std::nullopt;

  // The answer goes into the file before it moves, so that the set finds it marked.
  const bool steps = answer->positioning == kVR3PositionSteps;
  if (!file.m_EscalatorMeasPositioning.Set(steps ? kVR3RecordSteps : kVR3RecordHandrail) ||
      !file.m_EscalatorDirection.Set(answer->direction == 1 ? 1 : 0) ||
      !file.m_EscalatorHandrailSide.Set(answer->side == 0 ? 0 : 1) || !file.Save(source)) {
    ShowTransferError(UiTextOfId(826).arg(FileNotWrittenText(RecordingName(row), file.LastError())));
    return std::nullopt;
  }
  const int kind = steps ? MEASKIND_ESC_STEPS : MEASKIND_ESC_HANDRAIL;
  MOVETARGET target{MakeKindFolder(projectFolder, kind, setName), kind};
  if (target.folder.isEmpty()) {
    ShowTransferError(UiTextOfId(827)
                          .arg(QDir::toNativeSeparators(KindFolderIn(projectFolder, kind, setName))));
    return std::nullopt;
  }
  return target;
}

// ---- the batch page

void CVR3Dlg::DropOnBatchPage(CBatchProcessingDlg& batch, int draggedRow) {
  if (m_bDeleting || m_bFlashing) {
    RefuseWhileBusy();
    return;
  }
  for (int row = draggedRow; row >= 0; row = FirstCheckedRow()) {
    const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
    if (!entry) return;
    // The file stays in the temporary folder; the batch page converts a copy of its own.
    // No copy lies in a project yet, so the device keeps the recording.
    batch.AddFile(TempPath(entry->LocalName));
    DeleteHandedOverRow(row, false);
  }
}

// ---- the move button

void CVR3Dlg::OnMoveToProject() {
  if (m_project.DataID == -1) return;
  if (m_bDeleting || m_bFlashing) {
    RefuseWhileBusy();
    return;
  }
  MoveCheckedToProject(m_project);
}

bool CVR3Dlg::MoveCheckedToProject(const PROJECTRECORD& record) {
  const bool autoDelete = AutoDeleteMoved();
  // Escalator recordings need their set and the escalator question: only a drop does that.
  if (record.Installation_Type != 0) return false;
  for (int row = FirstCheckedRow(); row >= 0; row = FirstCheckedRow()) {
    if (!RowsDownloaded(row, false)) {
      ShowTransferError(UiTextOfId(828));
      return false;
    }
    const QString folder = MakeKindFolder(ProjectFolderOfDataDir(ProjectDataDirName(record.DataID)), MEASKIND_RIDE);
    if (folder.isEmpty()) {
      ShowTransferError(UiTextOfId(829).arg(record.Name));
      return false;
    }
    const QString stored = MoveRow(row, MOVETARGET{folder, MEASKIND_RIDE}, autoDelete);
    if (stored.isEmpty()) return false;
    PostMessage(MainWindow(), WM_ADD_ACCEL_FILE, static_cast<WPARAM>(record.DataID), 0, MakeMessagePayload(stored));
  }
  return true;
}

// ---- one row

QString CVR3Dlg::MoveRow(int row, const MOVETARGET& target, bool autoDelete) {
  const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
  if (!entry || !entry->Downloaded || !entry->MovedTo.isEmpty()) return QString();
  const MEASFILERESULT moved = MoveMeasurement(TempPath(entry->LocalName), target.kind, target.folder);
  if (!moved.ok) {
    ShowTransferError(UiTextOfId(821).arg(RecordingName(row), moved.error));
    return QString();
  }
  if (!moved.error.isEmpty()) {
    ShowTransferError(UiTextOfId(823)
                          .arg(QDir::toNativeSeparators(moved.path), moved.error));
  }
  MarkRowMoved(row, moved.path);
  DeleteHandedOverRow(row, DeviceMayDeleteMovedRecording(this, autoDelete, moved.readBack, moved.path));
  return moved.path;
}

void CVR3Dlg::MarkRowMoved(int row, const QString& path) {
  size_t index = 0;
  if (!EntryOfRow(row, &index)) return;
  m_items.Update(index, [&path](VR3MEASLISTITEM& item) { item.MovedTo = path; });
  m_pList->SetCheck(row, false);
  m_pList->SetItemText(row, kVR3ColumnStatus, UiTextOfId(1530));
  m_pList->SetCheckable(row, false);
}

bool CVR3Dlg::IsRowMoved(int row) const {
  const std::optional<VR3MEASLISTITEM> entry = EntryOfRow(row);
  return entry && !entry->MovedTo.isEmpty();
}

QString CVR3Dlg::RecordingName(int row) const {
  const QString when = m_pList->GetItemText(row, kVR3ColumnDate) + QLatin1Char(' ') + m_pList->GetItemText(row, kVR3ColumnTime);
  return UiTextOfId(1531).arg(m_pList->GetItemText(row, kVR3ColumnKind), when.trimmed(), m_pList->GetItemText(row, kVR3ColumnId));
}

void CVR3Dlg::DeleteHandedOverRow(int row, bool autoDelete) {
  size_t index = 0;
  if (!EntryOfRow(row, &index)) return;
  if (!autoDelete) {
    m_pList->SetCheck(row, false);
    return;
  }
  if (m_bBusy) {
    // The connection worker owns the device: it deletes the file at its turn or at its end.
    MarkForDeletion(index);
    m_pList->SetCheck(row, false);
    return;
  }
  // The device's answer does not keep the row: a measurement it kept comes again with the
  // next connect, the project's copy stays.
  DeleteOnDevice(index);
  m_pList->DeleteItem(row);
}

bool CVR3Dlg::DeleteOnDevice(size_t index) {
  const std::optional<VR3MEASLISTITEM> entry = m_items.At(index);
  if (!entry) return false;
  std::lock_guard turn(m_deviceTurn);
  const bool deleted = m_device.ChangeToTopDirectory() && m_device.ChangeDirectory(entry->Folder) &&
                       m_device.DeleteFile(entry->LocalName);
  m_device.ChangeToTopDirectory();
  if (deleted) m_items.Update(index, [](VR3MEASLISTITEM& item) { item.Deleted = true; });
  return deleted;
}
