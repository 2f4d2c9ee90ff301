// The test list's menu: a test's recordings as a CSV file, the deletion of its files, and the
// copy of its acceleration recording into the project as an ordinary acceleration measurement.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

#include "charts/CsvSaveDialog.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/view/NadrTestCsvExport.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CWaitCursor.h"
#include "platform/FileMove.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/ProjectFolders.h"

namespace {

// The commands start at 1 because 0 means that nothing was chosen.
enum : int { kTestMenuExport = 1, kTestMenuDelete = 2, kTestMenuCopy = 3 };
// These are text catalogue ids for UiTextOfId, not the command ids above.
constexpr int kTestMenuTextExport = 282;
constexpr int kTestMenuTextDelete = 280;
constexpr int kTestMenuTextCopy = 761;
constexpr int kTestMenuTextQuestion = 149;
constexpr int kTestMenuTextReallyDelete = 150;
// Test codes whose acceleration recording may become an acceleration measurement:
// emergency brake, buffer, machine brake.
constexpr bool TestMenuOffersCopy(std::uint8_t code) { return code == 2 || code == 16 || code == 32; }
// Rows of the evaluation the export reads: vertical acceleration, load, pressure.
constexpr int kTestMenuAccelRow = 0, kTestMenuLoadRow = 1, kTestMenuPressureRow = 19;

QString TestMenuErrorCaption() { return QStringLiteral("Quillon"); }

}  // namespace

void CNADRA17ViewDlg::ConnectTestListMenu() {
  // With this policy Qt emits the signal instead of calling the list's own context menu handler,
  // which is why OnTestListRightClick has to pass on the clicks it does not handle.
  m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { OnTestListRightClick(pos); });
}

void CNADRA17ViewDlg::OnTestListRightClick(const QPoint& pos) {
  // For a scrolling list Qt gives the position in viewport coordinates. itemAt expects those, and
  // the mapping to the screen must go through the viewport, not the list.
  const QTreeWidgetItem* item = m_pList->itemAt(pos);
  int row = -1;
  for (int r = 0; item != nullptr && r < m_pList->GetItemCount() && row < 0; ++r)
    if (m_pList->RowItem(r) == item) row = r;
  // Beside the rows and on group headers the list keeps its own grouping menu.
  if (row < 0) {
    m_pList->OnContextMenu(m_pList, m_pList->viewport()->mapToGlobal(pos));
    return;
  }
  // The row is the place in the list, the index the place in the runner's tests. They can differ,
  // so both are handed to the deletion.
  const int index = static_cast<int>(m_pList->GetItemData(row));
  const auto& tests = m_runner.Tests();
  if (index < 0 || static_cast<size_t>(index) >= tests.size()) return;
  // A copy, because the menu runs its own event loop and the type is read again afterwards.
  const SINGLENADRTESTITEM test = tests[static_cast<size_t>(index)];

  // Texts and ids are parallel lists: entry i of one belongs to entry i of the other, so they must
  // grow together.
  QStringList items = {UiTextOfId(kTestMenuTextExport), UiTextOfId(kTestMenuTextDelete)};
  std::vector<int> ids = {kTestMenuExport, kTestMenuDelete};
  if (TestMenuOffersCopy(test.type)) {
    items << UiTextOfId(kTestMenuTextCopy);
    ids.push_back(kTestMenuCopy);
  }
  const QPoint at = m_pList->viewport()->mapToGlobal(pos);
  int chosen = 0;
  // A chooser that is set takes the place of the menu and answers with one of the command ids.
  if (m_chooseTestCommand) {
    chosen = m_chooseTestCommand(items, ids, at);
  } else {
    QMenu menu(this);
    for (int i = 0; i < items.size(); ++i) menu.addAction(items[i])->setData(ids[static_cast<size_t>(i)]);
    const QAction* action = menu.exec(at);
    // A menu closed without a choice returns no action, which becomes 0 and falls to the default
    // case.
    chosen = action ? action->data().toInt() : 0;
  }
  switch (chosen) {
    case kTestMenuExport: OnExportTestCommand(index); break;
    case kTestMenuDelete: OnDeleteTestCommand(row, index); break;
    case kTestMenuCopy:
      // Asked again because the id may come from the chooser, which is not bound to the offered
      // entries.
      if (TestMenuOffersCopy(test.type)) OnCopyTestCommand(index);
      break;
    default: break;
  }
}

bool CNADRA17ViewDlg::ExportTestCsv(const QString& path, int index, int accelRow, int loadRow, int pressureRow,
                                    QString& error) {
  const auto& tests = m_runner.Tests();
  const CNadrEval* eval = m_runner.Eval(index);
  // A missing evaluation and an index out of range end with the same message; the caller shows it
  // together with the path.
  if (eval == nullptr || index < 0 || static_cast<size_t>(index) >= tests.size()) {
    error = UiTextOfId(1200);
    return false;
  }
  // The row counts are read; a thread may still be filling this test's rows.
  if (!RowsSettled(index)) {
    error = UiTextOfId(1201);
    return false;
  }
  // The separators follow the system's locale, not the language of the program's texts.
  return WriteNadrTestCsv(path, tests[static_cast<size_t>(index)], *eval, accelRow, loadRow, pressureRow,
                          CsvSeparatorsFor(QLocale::system()), error);
}

void CNADRA17ViewDlg::OnExportTestCommand(int index) {
  const QString path = AskCsvSavePath(this, true);
  // An empty path means there is nothing to save to, so the command ends without a message.
  if (path.isEmpty()) return;
  QString error;
  bool written = false;
  {
    // The block takes the wait cursor away before an error message can open.
    CWaitCursor wait;
    written = ExportTestCsv(path, index, kTestMenuAccelRow, kTestMenuLoadRow, kTestMenuPressureRow, error);
  }
  if (!written)
    ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), error), TestMenuErrorCaption(),
                   MB_OK | MB_ICONERROR);
}

// The gate for deleting and copying: it accepts an existing regular file, no symbolic link, that
// lies in the measurement's folder or below it.
bool CNADRA17ViewDlg::IsMeasurementFile(const QString& path) const {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.exists() || file.isSymLink() || !file.isFile()) return false;
  // Canonical paths have links and ".." resolved, so the comparison is between real places. The
  // folder's is empty when it does not exist. That has to be refused, since the prefix would then
  // be a bare slash, which begins any absolute Unix path.
  const QString folder = QFileInfo(m_measurement.path).canonicalFilePath();
  const QString canonical = file.canonicalFilePath();
  // The added slash keeps neighbours apart: "/data/12" is not taken as the folder of
  // "/data/123/a.dat".
  return !folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'));
}

const CNadrEval* CNADRA17ViewDlg::LastStaticPressureResult() const {
  // Only results that have arrived are read: the evaluation thread may still write the others.
  const CNadrEval* last = nullptr;
  const auto& tests = m_runner.Tests();
  // The loop does not stop at the first match, so the later test wins: with results at 2 and 5 the
  // one at 5 is returned, and null when there is none.
  for (std::size_t i = 0; i < tests.size(); ++i)
    if (tests[i].type == NADRTEST_STATIC_PRESSURE && ResultReady(static_cast<int>(i)))
      last = m_runner.Eval(static_cast<int>(i));
  return last;
}

void CNADRA17ViewDlg::OnDeleteTestCommand(int row, int index) {
  // The evaluation thread reads the flags the deletion clears.
  if (m_runner.IsRunning()) {
    ShowMessageBox(this, UiTextOfId(926),
                   TestMenuErrorCaption(), MB_OK | MB_ICONWARNING);
    return;
  }
  // No and Cancel both leave the test untouched; nothing has been changed up to here.
  if (ShowMessageBox(this, UiTextOfId(kTestMenuTextReallyDelete), UiTextOfId(kTestMenuTextQuestion),
                     MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return;
  const SINGLENADRTESTITEM* test = m_runner.EditTest(index);
  if (test == nullptr) return;
  // The paths and the kind are taken before RemoveTest, so the steps below do not depend on what
  // the removal leaves in the entry.
  const QStringList files = {test->accelFile, test->loadFile, test->pressureFile};
  const bool staticPressure = test->type == NADRTEST_STATIC_PRESSURE;
  // The test leaves the evaluation, its result, the panel and the report.
  m_runner.RemoveTest(index);
  // The flag is cleared in place, not erased, so the flags of the other tests keep their index. It
  // must be down before the static pressure is stored again, because LastStaticPressureResult goes
  // by ResultReady.
  if (static_cast<std::size_t>(index) < m_resultReady.size()) m_resultReady[static_cast<std::size_t>(index)] = false;
  if (staticPressure) StoreMeasuredStaticPressure();
  ClearResultPanel();
  QStringList failed;
  for (const QString& file : files) {
    // A path that is empty or already gone is no failure.
    if (file.isEmpty() || !QFileInfo::exists(file)) continue;
    // A file outside the measurement's folder is not removed but listed as failed. The loop goes
    // on, so one bad file does not keep the others.
    if (!IsMeasurementFile(file) || !QFile::remove(file)) failed << QDir::toNativeSeparators(file);
  }
  // The row goes even when a file could not be removed; the user is told last, once the list and
  // the dependent tests are up to date.
  m_pList->DeleteItem(row);
  ReevaluateRemovedDependants();
  if (!failed.isEmpty())
    ShowMessageBox(this, UiTextOfId(927).arg(failed.join(QLatin1Char('\n'))),
                   TestMenuErrorCaption(), MB_OK | MB_ICONWARNING);
}

void CNADRA17ViewDlg::OnCopyTestCommand(int index) {
  const auto& tests = m_runner.Tests();
  if (index < 0 || static_cast<size_t>(index) >= tests.size()) return;
  // A test without an acceleration recording ends the command silently; the later failures show a
  // message.
  const QString source = tests[static_cast<size_t>(index)].accelFile;
  if (source.isEmpty()) return;
  const auto fail = [this](const QString& text) {
    ShowMessageBox(this, text, TestMenuErrorCaption(), MB_OK | MB_ICONERROR);
  };
  if (!IsMeasurementFile(source)) {
    fail(UiTextOfId(1202).arg(QDir::toNativeSeparators(source)));
    return;
  }
  const int dataId = m_measurement.project.DataID;
  const QString project = ProjectFolderOfDataDir(ProjectDataDirName(dataId));
  // An unknown project gives an empty folder, which the next check turns into the error message.
  const QString folder = project.isEmpty() ? QString() : ProjectSubFolder(project, QStringLiteral("ACC/VR3"));
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    fail(UiTextOfId(1203).arg(QDir::toNativeSeparators(folder)));
    return;
  }
  const QString first = QDir(folder).filePath(QFileInfo(source).fileName());
  // Tries the counters 0 to 99. The copy itself reports an existing target, so no other file can
  // slip in between a check and the copy. Up to 98 an existing file leads to the next name; at 99
  // the loop no longer continues. Other errors end it at once.
  for (int counter = 0;; ++counter) {
    const QString target = NumberedPath(first, counter);
    const FILEPLACERESULT result = CopyFileNoReplace(source, target);
    if (result.status == FILEPLACE::Exists && counter < 99) continue;
    if (!result.ok()) {
      fail(QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(target), result.error));
      return;
    }
    // window() returns the view itself when it has no parent window. It is then not addressed as
    // the main window, and null is passed as the receiver.
    QObject* main = window();
    // Posted, not sent, so this command returns before the message is handled. The message carries
    // the project's data id and the path of the new copy, not of the source.
    PostMessage(main == this ? nullptr : main, WM_ADD_ACCEL_FILE, static_cast<WPARAM>(dataId), 0, MakeMessagePayload(target));
    return;
  }
}
