// The batch run: the result workbook, the limit verdicts and filing the reported recordings
// into the project.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "evaluation/BatchRowLoad.h"
#include "pages/BatchReportLine.h"
#include "pages/BatchTravelLimits.h"
#include "pages/BatchWorkbook.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/CWaitCursor.h"
#include "platform/FileDialog.h"
#include "platform/FileMove.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/ProgramMessage.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "platform/ReadableFile.h"

QObject* CBatchProcessingDlg::MainWindow() const {
  if (m_pMainWindow) return m_pMainWindow;
  QWidget* top = window();
  return top == this ? nullptr : top;
}

int CBatchProcessingDlg::CheckTravelLimits(const CRideEvaluator& evaluator, int travel) const {
  const bool use10Hz = ReadSettingInt("Vantori", "Use10LPData") != 0;
  return CheckBatchTravelLimits(evaluator, travel, m_request.project, use10Hz);
}

namespace {

// A finished row of the run with the identity its file gave when read again.
struct BATCHRUNROW {
  int index;
  BATCHLINEFILE file;
};

// Whether `path` lies inside `folder` (both existing; symbolic links resolved).
bool BatchPathInFolder(const QString& path, const QString& folder) {
  const QString inner = QFileInfo(path).canonicalFilePath();
  const QString outer = QFileInfo(folder).canonicalFilePath();
  return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + QLatin1Char('/'));
}

// Whether `folder` holds a "*.TML" file with the same bytes as `path`: a recording chosen
// from outside the project that an earlier run has already filed there.
bool BatchFolderHoldsCopyOf(const QString& path, const QString& folder) {
  QFile file(path);
  if (folder.isEmpty() || !OpenFileForReading(file)) return false;
  const qint64 size = file.size();
  QByteArray bytes;
  const QFileInfoList candidates =
      QDir(folder).entryInfoList({QStringLiteral("*.TML"), QStringLiteral("*.tml")}, QDir::Files);
  for (const QFileInfo& candidate : candidates) {
    if (candidate.size() != size || candidate.canonicalFilePath() == QFileInfo(path).canonicalFilePath()) continue;
    QFile other(candidate.filePath());
    if (!OpenFileForReading(other)) continue;
    if (bytes.isEmpty()) bytes = file.readAll();
    if (other.readAll() == bytes) return true;
  }
  return false;
}

}  // namespace

void CBatchProcessingDlg::OnProcess() {
  // The rows to report: every finished row not stored yet whose file reads again. A row whose
  // file cannot be read again stays in the list, and the user learns which it is.
  std::vector<BATCHRUNROW> runRows;
  QStringList unreadable;
  for (int i = 0; i < RowCount(); ++i) {
    const BATCHARRAYDEF& row = *Row(i);
    if (!row.bConverted || !row.bConversionOk || !row.bEvaluated || row.bStored) continue;
    const BATCHFILEIDENTITY identity = ReadBatchFileIdentity(row.strConvertedPath, row.nFileType == BFT_RIDE_ANALYSIS);
    if (!identity.bLoaded) {
      unreadable << QDir::toNativeSeparators(row.strSourcePath);
      continue;
    }
    runRows.push_back({i, BATCHLINEFILE{identity.strId, identity.strDate}});
  }
  if (!unreadable.isEmpty())
    ShowMessageBox(this, UiTextOfId(897).arg(unreadable.join(QLatin1Char('\n'))), UiTextOfId(182), MB_OK | MB_ICONWARNING);
  if (runRows.empty()) {
    if (unreadable.isEmpty()) ShowMessageBox(this, UiTextOfId(898), QString(), MB_OK | MB_ICONINFORMATION);
    return;
  }

  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.bSave = true;
  request.strFileName = QStringLiteral("Batch_%1.xlsx").arg(m_request.project.Name);
  request.strFilter = UiTextOfId(831);
  request.strDefaultSuffix = QStringLiteral("xlsx");
  request.strFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QString target = ShowFileDialog(request);
  if (target.isEmpty()) return;

  CWaitCursor wait;
  CBatchWorkbook book;
  const auto refused = [&] {
    ShowMessageBox(this, UiTextOfId(1690).arg(FileNotWrittenText(target, book.Reason())), UiTextOfId(182),
                   MB_OK | MB_ICONERROR);
  };
  if (!book.Create(target)) {
    refused();
    return;
  }

  // The lines: one per travel of every row to report.
  std::vector<int> reported;
  int sheetRow = kBatchReportFirstRow;
  for (const auto& [i, file] : runRows) {
    const BATCHARRAYDEF& row = *Row(i);
    if (!row.bEvaluationOk) {
      // Whatever a failed evaluation left behind is no result: one line says it failed.
      book.WriteRow(sheetRow++, BatchFailedRowLine(row, file, UiTextOfId(424)));
    } else {
      for (int t = 0; t < row.evaluator.m_nTravels && t < kMaxTravels; ++t) {
        const QString verdict = QString::fromLatin1(BatchVerdictText(CheckTravelLimits(row.evaluator, t)));
        book.WriteRow(sheetRow++, BatchTravelLine(row, t, file, verdict));
      }
    }
    reported.push_back(i);
  }
  if (!book.Save()) {
    refused();
    return;
  }

  // The reported rows go into the project and leave the list. A recording that already lies
  // in the project's files, or whose converted file the project already holds (the same file
  // chosen from outside again), is not copied in again; one that could not be stored stays.
  const QString projectFolder = ProjectFolderOfDataDir(ProjectDataDirName(m_request.project.DataID));
  std::uint32_t lastNumber = projectFolder.isEmpty() ? 0 : FindHighestTMLNumber(0, projectFolder);
  bool anyLeft = false;
  for (int i : reported) {
    BATCHARRAYDEF& row = *Row(i);
    const int kind = row.nFileType == BFT_RIDE_ANALYSIS ? MEASKIND_FENWYN : MEASKIND_RIDE;
    const bool inProject = !projectFolder.isEmpty() &&
                           (BatchPathInFolder(row.strSourcePath, projectFolder) ||
                            BatchFolderHoldsCopyOf(row.strConvertedPath, KindFolderIn(projectFolder, kind)));
    if (!inProject && !StoreRowFiles(row, lastNumber)) continue;
    anyLeft = true;
    const int item = FindItem(i);
    if (item >= 0) m_pList->DeleteItem(item);
    row.bStored = true;
  }
  // Grouped again, so that a file type whose rows have all gone loses its heading too.
  if (anyLeft) m_pList->GroupByColumn(COL_FILE_TYPE);
  UpdateRunButton();
}

bool CBatchProcessingDlg::MoveRowFile(const QString& from, const QString& to, const QString& failureText) {
  if (!to.isEmpty() && MoveFileNoReplace(from, to).ok()) return true;
  ShowMessageBox(this, failureText.arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)), QString(), MB_OK);
  return false;
}

bool CBatchProcessingDlg::StoreRowFiles(const BATCHARRAYDEF& row, std::uint32_t& lastNumber) {
  const int DataID = m_request.project.DataID;
  const QString projectFolder = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  const std::uint32_t n = projectFolder.isEmpty() ? lastNumber + 1 : FindHighestTMLNumber(lastNumber + 1, projectFolder);
  lastNumber = n;
  const QString number = QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
  auto inKind = [&](int kind, const QString& extension) {
    const QString folder = KindFolderIn(projectFolder, kind);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(number + extension);
  };
  const QString& c = row.strConvertedPath;
  const bool rideAnalysis = row.nFileType == BFT_RIDE_ANALYSIS;

  const QString measTarget = inKind(rideAnalysis ? MEASKIND_FENWYN : MEASKIND_RIDE, QStringLiteral(".TML"));
  // A recording that stays where it is keeps its companions with it.
  if (!MoveRowFile(c, measTarget, UiTextOfId(832))) return false;
  PostMessage(MainWindow(), rideAnalysis ? WM_ADD_RIDE_ANALYSIS_FILE : WM_ADD_ACCEL_FILE, static_cast<WPARAM>(DataID), 0,
              MakeMessagePayload(measTarget));
  if (rideAnalysis) return true;

  // A recording without sound has no companions.
  const QString sound = c + QStringLiteral(".SND");
  if (!QFileInfo::exists(sound)) return true;
  const QString soundTarget = inKind(MEASKIND_SOUND, QStringLiteral(".TML"));
  const bool soundStored = MoveRowFile(sound, soundTarget, UiTextOfId(833));
  if (soundStored) {
    PostMessage(MainWindow(), WM_ADD_SOUND_FILE, static_cast<WPARAM>(DataID), 0, MakeMessagePayload(soundTarget));
  }
  MoveRowFile(c + QStringLiteral(".SNC"), inKind(MEASKIND_RIDE, QStringLiteral(".SNC")),
              UiTextOfId(834));
  // The sound's sync file belongs with the sound and stays where it is when the sound did.
  if (!soundStored) return true;
  MoveRowFile(c + QStringLiteral(".SND.SNC"), inKind(MEASKIND_SOUND, QStringLiteral(".SNC")),
              UiTextOfId(835));
  return true;
}
