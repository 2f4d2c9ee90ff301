#pragma once
// The batch evaluation page: a tab on which many ride recordings of one project are converted
// and evaluated at once. Files arrive dropped on the list (WM_DROPFILES), picked with
// "Select files", or handed over by another page through AddFile (a device page's rows dropped
// on the page); each becomes one row
// (BATCHARRAYDEF) with its own evaluation engine. The converter thread turns each new row
// into a TML file in the page's own folder below ACC/Batch (BatchConversion.h) and hands it
// to the page, which loads it (BatchRowLoad.h) and evaluates it over the whole recording
// (mode 2). At most as many rows evaluate at once as the machine has cores; the others wait.
// The run button (1325) is enabled while every row is settled.
//
// Threads: the converter owns a row from the moment it takes it until it has handed it over
// with WM_BATCH_FILE_CONVERTED; it waits until the page has handled that message (as a sent
// message would), unless the page is closing. The row evaluations post WM_EVAL_PROGRESS and
// WM_EVAL_ERROR with the row index. WM_TAB_CLOSE stops the converter between rows and the
// evaluations, and answers WM_TAB_CLOSED once the converter has ended. The page's folder and
// what is left in it are removed with the page.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "evaluation/BatchRow.h"
#include "platform/MessageMap.h"
#include "projects/MeasurementRef.h"

class CListCtrl_Category_Groups;
class QLabel;
class QPushButton;

class CBatchProcessingDlg : public QWidget {
  Q_OBJECT
public:
  // Control ids (also the controls' object names).
  enum : int {
    IDC_LIST = 1021,
    IDC_CAPTION = 1324,
    IDC_RUN = 1325,
    IDC_SELECT_FILES = 1326,
  };
  // List columns.
  enum : int { COL_FILE = 0, COL_IMPORT = 1, COL_EVALUATION = 2, COL_FILE_TYPE = 3, COL_ID = 4 };
  // Item images: failed, pending, evaluated.
  enum : int { IMG_FAILED = 0, IMG_PENDING = 1, IMG_EVALUATED = 2 };

  // `request`: the project the page works for (its record). The page's folder is made below
  // g_strAccFolder/Batch.
  explicit CBatchProcessingDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  // Stops the converter and the row evaluations and waits for them.
  ~CBatchProcessingDlg() override;

  // Adds a file as a new row and starts the converter (also when the path was not taken).
  // For other pages; user-interface thread only.
  void AddFile(const QString& path);

  const MEASUREMENTREF& Request() const noexcept { return m_request; }
  // The folder the page converts into; empty when it could not be made.
  QString BatchFolder() const;
  int RowCount() const;
  // A row; nullptr for an index outside the rows. Rows never move.
  BATCHARRAYDEF* Row(int index) const;
  CListCtrl_Category_Groups* List() const noexcept { return m_pList; }
  QWidget* Control(int id) const;
  // The list item of a row, -1 when it has none.
  int FindItem(int row) const;
  // The image index of a list item; -1 when it has none.
  int ItemImage(int item) const;
  bool IsConverterBusy() const noexcept { return m_converterBusy; }
  // Rows whose evaluation runs now, and rows waiting for one.
  int RunningEvaluations() const noexcept { return static_cast<int>(m_runningRows.size()); }
  int WaitingEvaluations() const noexcept { return static_cast<int>(m_waitingRows.size()); }
  // How many rows may evaluate at once (at least 1; the number of cores by default).
  void SetMaxRunningEvaluations(int count);

  // Handlers (public for the other pages' tests and the batch run).
  LRESULT OnBatchFileConverted(WPARAM wParam, LPARAM lParam);
  LRESULT OnEvalProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnEvalError(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  LRESULT OnDropFiles(PROGRAMMESSAGE& msg);
  // "Select files": the open dialog for several files.
  void OnAddFiles();
  // Starts the row's evaluation, or queues it while all slots are taken. False only for an
  // index outside the rows.
  bool StartRowEvaluation(int row);
  // Refreshes the row's ID and evaluation columns and its image.
  void ShowRowEvaluation(int row);
  // The run (button 1325): asks for the workbook's name, writes one line per travel of every
  // finished row that is not stored yet (a row whose evaluation failed gets one line saying
  // so), saves the workbook, and only then files the reported rows' recordings into the
  // project and takes them off the list. A workbook that cannot be saved leaves every row on
  // the page, so the run can be repeated.
  void OnProcess();
  // The verdict (BATCHVERDICT) of travel `travel` of `evaluator` against the page's project.
  int CheckTravelLimits(const CRideEvaluator& evaluator, int travel) const;
  // Receiver of the file-stored messages; the page's window when none is set.
  void SetMainWindow(QObject* mainWindow) { m_pMainWindow = mainWindow; }
  // Enables the run button exactly when every row is settled: converted, and evaluated unless
  // its conversion failed. An empty page counts as settled.
  void UpdateRunButton();

protected:
  // Ride recordings dragged from a device page (CDeviceMeasurementMimeData with
  // CDevicePage::RideRecordingsMimeType) may be dropped on the page or its list: the page names itself in the drag's data, and the device page hands
  // the files over with AddFile once the drag has ended.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Takes a drag event of device measurements; false for any other event or drag.
  bool TakeDeviceMeasurementDrag(QEvent* event);
  void CreateControls();
  // The import column as wide as its texts, within the room the list shows: a longer text
  // (why a file was not read) wraps and its row grows.
  void FitImportColumn();
  void SetItemImage(int item, int image);
  void AppendFileRow(const QString& path);
  void StartConverter();
  void BatchConvertThread();
  // Posts WM_BATCH_FILE_CONVERTED for the row and waits until the page has handled it or is
  // closing.
  void HandOverRow(int row);
  // Asks the converter to stop after its present row and wakes it from a hand-over.
  void StopConverter();
  void OnConverterFinished();
  // Loads the row and starts its evaluation; a row that cannot be loaded settles as failed.
  void BeginRowEvaluation(int row);
  void StartWaitingRows();
  // Ends the row's evaluation: marks it, shows it, frees its sample arrays.
  void SettleRow(int row, bool bOk);
  void StopRowEvaluations();
  void FinishClose();
  QObject* MainWindow() const;
  // Moves the row's recording and its companion files into the project under the number
  // after `lastNumber` (which it advances), announcing each stored file; failures are shown.
  // False when the recording itself could not be moved: then nothing of it has moved.
  bool StoreRowFiles(const BATCHARRAYDEF& row, std::uint32_t& lastNumber);
  // Moves one file; shows `failureText` (with the two paths) when it cannot be moved.
  bool MoveRowFile(const QString& from, const QString& to, const QString& failureText);

  MEASUREMENTREF m_request;
  QPointer<QObject> m_pMainWindow;
  std::unique_ptr<QTemporaryDir> m_pFolder;

  // The rows. The container is guarded by m_rowsLock (the converter reads it while the page
  // appends); a row itself never moves.
  mutable std::mutex m_rowsLock;
  std::vector<std::unique_ptr<BATCHARRAYDEF>> m_rows;

  // The converter and its hand-over of a converted row.
  std::atomic<bool> m_converterBusy{false};
  std::atomic<bool> m_bStopConverter{false};
  std::thread m_converter;
  std::mutex m_handOverLock;
  std::condition_variable m_handOverDone;
  bool m_bHandedOver = true;

  // Row evaluations (page thread only).
  std::set<int> m_runningRows;
  std::deque<int> m_waitingRows;
  int m_nMaxRunning = 1;

  // The close handshake.
  bool m_bClosing = false;
  bool m_bCloseAnswered = false;
  WPARAM m_closeWParam = 0;
  LPARAM m_closeLParam = 0;

  CListCtrl_Category_Groups* m_pList = nullptr;
  QLabel* m_pCaption = nullptr;
  QPushButton* m_pRun = nullptr;
  QPushButton* m_pSelectFiles = nullptr;
  std::map<int, QWidget*> m_controls;
  bool m_bFittingImport = false;  // FitImportColumn runs

  // Last, so that no message reaches a handler before the members above exist.
  CMessageMap m_messageMap;
};
