// The project page's archive commands: a project exported into a ".cpf" archive chosen in a
// save dialog or named by the sender, and an archive imported as a new project whose node is
// then built, shown and selected. The work runs on a worker thread with its own database
// connection while a progress dialog shows how far it got; the page takes no input meanwhile.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ThreadHandOver.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectNodeBuilder.h"
#include "projects/CProjectTable.h"
#include "projects/CTreeCtrlProjectTree.h"
#include "projects/MeasurementFiles.h"
#include "projects/ProjectPageCommands.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

namespace {
constexpr int kArchiveFilterText = 1300;
const QString kArchiveSuffix = QStringLiteral("cpf");
// How many skipped lines of an imported project's data file the report lists.
constexpr int kSkippedLinesShown = 20;
// "... (%1 more)": how many lines not taken the list leaves out.
constexpr int kMoreSkippedLinesText = 1662;
// The UI text of the progress dialog's Cancel button.
constexpr int kCancelTextId = 262;
// "A project named "%1" already exists ...", and the caption "Information".
constexpr int kSameNameText = 1387;
constexpr int kInformationCaption = 116;
// How long an export or import runs before its progress dialog shows.
constexpr int kProgressDelayMs = 500;

// The folder the archive dialogs start in: the desktop, else the home folder.
QString ArchiveDialogFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

// A project name as a file name to propose: one plain path component; nothing for a project
// without a name.
QString ArchiveFileName(const QString& projectName) {
  if (projectName.trimmed().isEmpty()) return QString();
  return PlainFileName(projectName, QStringLiteral("_")) + QStringLiteral(".cpf");
}

}  // namespace

bool CProjectDlg::RunArchiveJob(const QString& label, const ARCHIVEJOB& work, bool* cancelled) {
  if (cancelled) *cancelled = false;
  // One archive job at a time, and none once the page is stopped (the program closes).
  if (!m_bArchiveDone || !m_bRun) return false;
  m_bArchiveDone = false;
  m_bArchiveCancel = false;
  QProgressDialog dialog(label, UiTextOfId(kCancelTextId), 0, 1000, this);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setMinimumDuration(kProgressDelayMs);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  dialog.setValue(0);
  std::atomic<bool>& cancel = m_bArchiveCancel;  // also set when the page is stopped
  connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancel] { cancel = true; });
  const bool wasEnabled = isEnabled();
  setEnabled(false);
  dialog.setEnabled(true);  // a window of its own: its Cancel stays usable while the page takes no input
  QApplication::setOverrideCursor(Qt::WaitCursor);

  QEventLoop loop;
  bool result = false;
  std::atomic<int> shown{0};
  {
    std::jthread worker([&] {
      // Progress goes to the dialog at most once per thousandth, and no more once cancelled.
      const ProjectArchiveProgress progress = [&dialog, &shown, &cancel](qint64 done, qint64 total) {
        const int permille = total > 0 ? static_cast<int>(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
        if (shown.exchange(permille) == permille) return;
        HandOverTo(&dialog, [&dialog, &cancel, permille] {
          if (!cancel) dialog.setValue(permille);
        });
      };
      result = work(progress, cancel);
      HandOverTo(&loop, [&loop] { loop.quit(); });
    });
    loop.exec();
  }  // joined

  QApplication::restoreOverrideCursor();
  setEnabled(wasEnabled);
  m_bArchiveDone = true;
  if (cancelled) *cancelled = cancel && !result;
  return result;
}

bool CProjectDlg::ExportProjectTo(const QString& path, int DataID) {
  QString error;
  bool cancelled = false;
  const bool ok = RunArchiveJob(
      UiTextOfId(282),
      [this, &path, DataID, &error](const ProjectArchiveProgress& progress, const std::atomic<bool>& cancel) {
        return CProjectArchive::ExportProject(m_db, path, DataID, progress, &error, &cancel);
      },
      &cancelled);
  // A page stopped meanwhile shows nothing: the program is closing.
  if (!ok && !cancelled && m_bRun)
    ShowPageError(this, UiTextOfId(1227)
                            .arg(path, error.isEmpty() ? UiTextOfId(1228) : error));
  return ok;
}

LRESULT CProjectDlg::OnExportProject(WPARAM /*wParam*/, LPARAM lParam) {
  const int DataID = DataIdOf(lParam);
  if (DataID < 0) return 0;
  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.bSave = true;
  request.strFolder = ArchiveDialogFolder();
  request.strFilter = UiTextOfId(kArchiveFilterText);
  request.strDefaultSuffix = kArchiveSuffix;
  PROJECTRECORD record;
  request.strFileName = ArchiveFileName(CProjectTable::LoadProjectRecord(m_db, DataID, record) ? record.Name : QString());
  const QString path = ShowFileDialog(request);
  if (!path.isEmpty()) ExportProjectTo(path, DataID);
  return 0;
}

LRESULT CProjectDlg::OnExportProjectToFile(PROGRAMMESSAGE& msg) {
  const int DataID = DataIdOf(msg.lParam);
  QString* const* lent = msg.Payload<QString*>();
  if (DataID < 0 || lent == nullptr || *lent == nullptr || (*lent)->isEmpty()) return 0;
  // The sender attaches the archive only when it was written.
  return ExportProjectTo(**lent, DataID) ? 1 : 0;
}

void CProjectDlg::OnImportProject() {
  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.strFolder = ArchiveDialogFolder();
  request.strFilter = UiTextOfId(kArchiveFilterText);
  request.strDefaultSuffix = kArchiveSuffix;
  const QString path = ShowFileDialog(request);
  if (path.isEmpty()) return;

  PROJECTIMPORTRESULT result;
  const bool ok = RunArchiveJob(
      UiTextOfId(283), [this, &path, &result](const ProjectArchiveProgress& progress, const std::atomic<bool>& cancel) {
        return CProjectArchive::ImportProject(m_db, path, result, progress, &cancel);
      });
  // The page was stopped meanwhile: the program is closing, and the import was rolled back as
  // by its Cancel (or had ended); nothing more is shown.
  if (!m_bRun) return;
  if (!ok && result.cancelled && !result.rollbackUnconfirmed) return;  // rolled back as asked
  if (!ok) {
    ShowPageError(this, UiTextOfId(1229)
                            .arg(path, result.error.isEmpty() ? UiTextOfId(1228)
                                                              : result.error));
    return;
  }

  const HTREEITEM node = CProjectNodeBuilder::ReloadProjectNode(m_db, *m_treeAdapter, result.DataID, 0);
  if (node != 0) {
    CCustomTreeChildCtrl& tree = Tree();
    tree.EnsureVisible(node);
    tree.Expand(node, true);
    tree.SelectItem(node);
    OnTreeSelectProject(static_cast<WPARAM>(tree.GetItemData(node)), result.DataID);
  }
  // What the user should know of the new project, in one box: another project of the same
  // name (both are kept, none is renamed) and the lines of its data file that were not taken.
  QStringList notes;
  PROJECTRECORD imported;
  if (CProjectTable::LoadProjectRecord(m_db, result.DataID, imported) &&
      CProjectTable::CountOtherProjectsNamed(m_db, imported.Name, result.DataID) > 0)
    notes << UiTextOfId(kSameNameText).arg(imported.Name);
  if (!result.skipped.isEmpty()) {
    QStringList shown = result.skipped.mid(0, kSkippedLinesShown);
    if (result.skipped.size() > kSkippedLinesShown)
      shown << UiTextOfId(kMoreSkippedLinesText).arg(UiLanguageLocale().toString(result.skipped.size() - kSkippedLinesShown));
    notes << UiTextOfId(1107).arg(shown.join(QLatin1Char('\n')));
  }
  if (!notes.isEmpty())
    ShowMessageBox(this, notes.join(QStringLiteral("\n\n")),
                   result.skipped.isEmpty() ? UiTextOfId(kInformationCaption) : QString(),
                   MB_OK | (result.skipped.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING));
}
