#include "pages/CBatchProcessingDlg.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidgetItem>

#include <algorithm>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "evaluation/BatchConversion.h"
#include "evaluation/BatchRowLoad.h"
#include "pages/CDevicePage.h"
#include "platform/CWaitCursor.h"
#include "platform/FileDialog.h"
#include "platform/Messaging.h"
#include "platform/ThreadHandOver.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"

namespace {

// The list's column headers (UI string ids, 0: the text "ID") and widths in pixels.
struct BATCHCOLUMN {
  int text;
  int width;
};
constexpr BATCHCOLUMN kBatchColumns[] = {{555, 500}, {283, 60}, {421, 60}, {556, 60}, {0, 300}};

QIcon BatchItemIcon(const QStyle* style, int image) {
  switch (image) {
    case CBatchProcessingDlg::IMG_FAILED: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case CBatchProcessingDlg::IMG_EVALUATED: return style->standardIcon(QStyle::SP_DialogApplyButton);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

// The image index kept with a list item.
constexpr int kBatchImageRole = Qt::UserRole + 17;

// "not available: %1 cannot be read: %2" (file name, reason).
constexpr int kNotReadText = 1773;

}  // namespace

CBatchProcessingDlg::CBatchProcessingDlg(const MEASUREMENTREF& request, QWidget* parent)
    : QWidget(parent),
      m_request(request),
      m_messageMap(this, {
                             {WM_BATCH_FILE_CONVERTED, &CBatchProcessingDlg::OnBatchFileConverted},
                             {WM_EVAL_PROGRESS, &CBatchProcessingDlg::OnEvalProgress},
                             {WM_EVAL_ERROR, &CBatchProcessingDlg::OnEvalError},
                             {WM_TAB_CLOSE, &CBatchProcessingDlg::OnTabClose},
                             {WM_DROPFILES, &CBatchProcessingDlg::OnDropFiles},
                         }) {
  setObjectName(QStringLiteral("BatchPage"));
  m_nMaxRunning = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  // Each page converts into a folder of its own, so that two pages never share a file.
  const QString batchRoot = QDir(g_strAccFolder).filePath(QStringLiteral("Batch"));
  if (!g_strAccFolder.isEmpty() && QDir().mkpath(batchRoot)) {
    m_pFolder = std::make_unique<QTemporaryDir>(QDir(batchRoot).filePath(QStringLiteral("Page-XXXXXX")));
    if (!m_pFolder->isValid()) m_pFolder.reset();
  }

  CreateControls();
}

CBatchProcessingDlg::~CBatchProcessingDlg() {
  m_bClosing = true;
  StopConverter();
  if (m_converter.joinable()) m_converter.join();
  StopRowEvaluations();
}

void CBatchProcessingDlg::CreateControls() {
  m_pCaption = new QLabel(UiTextOfId(554), this);
  m_pRun = new QPushButton(UiTextOfId(553), this);
  m_pRun->setAutoDefault(false);
  connect(m_pRun, &QPushButton::clicked, this, &CBatchProcessingDlg::OnProcess);
  m_pSelectFiles = new QPushButton(UiTextOfId(762), this);
  m_pSelectFiles->setAutoDefault(false);
  connect(m_pSelectFiles, &QPushButton::clicked, this, &CBatchProcessingDlg::OnAddFiles);

  m_pList = new CListCtrl_Category_Groups(this);
  m_pList->SetCheckBoxes(false);
  m_pList->SetAcceptFileDrops(true);
  // The list's own drop handling takes files only; device measurements are taken here.
  m_pList->viewport()->installEventFilter(this);
  setAcceptDrops(true);
  const int iconSize = ScaleForDpi(16);
  m_pList->setIconSize(QSize(iconSize, iconSize));
  int column = 0;
  for (const BATCHCOLUMN& c : kBatchColumns) {
    const QString heading = c.text != 0 ? UiTextOfId(c.text) : QStringLiteral("ID");
    m_pList->InsertColumn(column++, heading, Qt::AlignLeft, static_cast<int>(c.width * g_dDpiScale));
  }
  m_pList->GroupByColumn(COL_FILE_TYPE);
  m_pList->SetWrappedColumn(COL_IMPORT);
  // The import column keeps within the list's width when a column before it changes.
  connect(m_pList->header(), &QHeaderView::sectionResized, this, [this](int section) {
    if (section != COL_IMPORT) FitImportColumn();
  });
  connect(m_pList->header(), &QHeaderView::sectionMoved, this, [this] { FitImportColumn(); });

  // The caption with the file button at its right, the list taking the rest of the page, the
  // run button at the bottom right.
  auto* page = new QGridLayout(this);
  page->addWidget(m_pCaption, 0, 0);
  page->addWidget(m_pSelectFiles, 0, 1);
  page->addWidget(m_pList, 1, 0, 1, 2);
  page->addWidget(m_pRun, 2, 1);
  page->setColumnStretch(0, 1);
  page->setRowStretch(1, 1);
  m_pCaption->setWordWrap(true);

  m_controls = {{IDC_LIST, m_pList}, {IDC_CAPTION, m_pCaption}, {IDC_RUN, m_pRun}, {IDC_SELECT_FILES, m_pSelectFiles}};
  for (const auto& [id, control] : m_controls) control->setObjectName(QString::number(id));
}

void CBatchProcessingDlg::FitImportColumn() {
  // Its own change of the file column's width asks for no second fit.
  if (m_bFittingImport) return;
  const QScopedValueRollback fitting(m_bFittingImport, true);
  QHeaderView* header = m_pList->header();
  // Never narrower than its caption, which is longer in some languages than the column's width.
  const int minimum =
      std::max(static_cast<int>(kBatchColumns[COL_IMPORT].width * g_dDpiScale), header->sectionSizeHint(COL_IMPORT));
  const CListCtrl_Category_Groups::TEXTWIDTHS texts = m_pList->ColumnTextWidths(COL_IMPORT);
  const int wanted = std::max(minimum, texts.oneLine);
  const int shown = m_pList->viewport()->width();
  int room = shown - header->sectionPosition(COL_IMPORT);
  // A text too long for the room right of the file column takes room from it, down to half
  // the list's width.
  if (wanted > room && header->visualIndex(COL_FILE) < header->visualIndex(COL_IMPORT)) {
    const int file = header->sectionSize(COL_FILE);
    const int given = std::min(wanted - room, std::max(0, file - shown / 2));
    if (given > 0) {
      header->resizeSection(COL_FILE, file - given);
      room += given;
    }
  }
  header->resizeSection(COL_IMPORT, std::max({minimum, texts.unbreakable, std::min(wanted, room)}));
}

QWidget* CBatchProcessingDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QString CBatchProcessingDlg::BatchFolder() const { return m_pFolder ? m_pFolder->path() : QString(); }

int CBatchProcessingDlg::RowCount() const {
  std::lock_guard lock(m_rowsLock);
  return static_cast<int>(m_rows.size());
}

BATCHARRAYDEF* CBatchProcessingDlg::Row(int index) const {
  std::lock_guard lock(m_rowsLock);
  return index >= 0 && static_cast<std::size_t>(index) < m_rows.size() ? m_rows[static_cast<std::size_t>(index)].get()
                                                                       : nullptr;
}

int CBatchProcessingDlg::FindItem(int row) const {
  for (int item = 0; item < m_pList->GetItemCount(); ++item) {
    if (m_pList->GetItemData(item) == row) return item;
  }
  return -1;
}

int CBatchProcessingDlg::ItemImage(int item) const {
  const QTreeWidgetItem* tree = m_pList->RowItem(item);
  return tree && tree->data(0, kBatchImageRole).isValid() ? tree->data(0, kBatchImageRole).toInt() : -1;
}

void CBatchProcessingDlg::SetItemImage(int item, int image) {
  if (QTreeWidgetItem* tree = m_pList->RowItem(item)) {
    tree->setData(0, kBatchImageRole, image);
    tree->setIcon(0, BatchItemIcon(style(), image));
  }
}

void CBatchProcessingDlg::SetMaxRunningEvaluations(int count) {
  m_nMaxRunning = std::max(1, count);
  StartWaitingRows();
}

// ---- adding files

void CBatchProcessingDlg::AppendFileRow(const QString& path) {
  if (!path.contains(QLatin1Char('.'))) return;
  auto row = std::make_unique<BATCHARRAYDEF>();
  row->strSourcePath = path;
  int index = 0;
  {
    std::lock_guard lock(m_rowsLock);
    m_rows.push_back(std::move(row));
    index = static_cast<int>(m_rows.size()) - 1;
  }
  const int item = m_pList->InsertItem(0, path);
  m_pList->SetItemData(item, index);
  SetItemImage(item, IMG_PENDING);
  m_pList->GroupByColumn(COL_FILE_TYPE);
  m_pRun->setEnabled(false);
}

bool CBatchProcessingDlg::TakeDeviceMeasurementDrag(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drag = static_cast<QDropEvent*>(event);
  if (m_bClosing || drag->mimeData() == nullptr ||
      !drag->mimeData()->hasFormat(CDevicePage::RideRecordingsMimeType())) {
    return false;
  }
  if (type == QEvent::Drop) {
    const auto* data = qobject_cast<const CDeviceMeasurementMimeData*>(drag->mimeData());
    if (data == nullptr) return false;  // another program's data under our type
    data->SetDropPage(this);
  }
  drag->setDropAction(Qt::MoveAction);
  drag->accept();
  return true;
}

bool CBatchProcessingDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pList->viewport() && event->type() == QEvent::Resize) FitImportColumn();
  if (watched == m_pList->viewport() && TakeDeviceMeasurementDrag(event)) return true;
  return QWidget::eventFilter(watched, event);
}

void CBatchProcessingDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeDeviceMeasurementDrag(event)) QWidget::dragEnterEvent(event);
}

void CBatchProcessingDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeDeviceMeasurementDrag(event)) QWidget::dragMoveEvent(event);
}

void CBatchProcessingDlg::dropEvent(QDropEvent* event) {
  if (!TakeDeviceMeasurementDrag(event)) QWidget::dropEvent(event);
}

void CBatchProcessingDlg::AddFile(const QString& path) {
  AppendFileRow(path);
  StartConverter();
}

LRESULT CBatchProcessingDlg::OnDropFiles(PROGRAMMESSAGE& msg) {
  if (const QStringList* paths = msg.Payload<QStringList>()) {
    for (const QString& path : *paths) AppendFileRow(path);
  }
  StartConverter();
  return 0;
}

void CBatchProcessingDlg::OnAddFiles() {
  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.strFilter = UiTextOfId(1301);
  request.bMultiple = true;
  request.strFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!request.strFolder.isEmpty()) QDir().mkpath(request.strFolder);
  const QStringList paths = ShowOpenFilesDialog(request);
  if (paths.isEmpty()) return;
  for (const QString& path : paths) AppendFileRow(path);
  StartConverter();
}

// ---- the converter

void CBatchProcessingDlg::StartConverter() {
  if (m_bClosing) return;
  bool idle = false;
  if (!m_converterBusy.compare_exchange_strong(idle, true)) return;
  // The previous converter has left its loop; let it end before the next one starts.
  if (m_converter.joinable()) m_converter.join();
  m_converter = std::thread([this] { BatchConvertThread(); });
}

void CBatchProcessingDlg::BatchConvertThread() {
  const QString folder = BatchFolder();
  // The count is read again before every row, so rows added meanwhile are converted too.
  for (int i = 0; !m_bStopConverter; ++i) {
    BATCHARRAYDEF* row = Row(i);
    if (row == nullptr) break;
    if (row->bConverted) continue;
    const BATCHCONVERSION result =
        folder.isEmpty() ? BATCHCONVERSION{} : ConvertBatchFile(row->strSourcePath, folder, i);
    row->bConversionOk = result.bOk;
    row->strConvertedPath = result.strConvertedPath;
    row->strNotReadReason = result.strNotReadReason;
    row->nFileType = result.nFileType;
    row->bConverted = true;
    HandOverRow(i);
  }
  m_converterBusy = false;
  HandOverTo(this, [this] { OnConverterFinished(); });
}

void CBatchProcessingDlg::HandOverRow(int row) {
  {
    std::lock_guard lock(m_handOverLock);
    m_bHandedOver = false;
  }
  PostMessage(this, WM_BATCH_FILE_CONVERTED, 0, row);
  std::unique_lock lock(m_handOverLock);
  m_handOverDone.wait(lock, [this] { return m_bHandedOver || m_bStopConverter; });
}

void CBatchProcessingDlg::StopConverter() {
  {
    std::lock_guard lock(m_handOverLock);
    m_bStopConverter = true;
  }
  m_handOverDone.notify_all();
}

void CBatchProcessingDlg::OnConverterFinished() {
  if (m_bClosing) {
    FinishClose();
    return;
  }
  // A row added after the converter's last look at the rows would wait for the next file.
  const int count = RowCount();
  for (int i = 0; i < count; ++i) {
    if (!Row(i)->bConverted) {
      StartConverter();
      return;
    }
  }
}

// ---- converted rows and their evaluation

LRESULT CBatchProcessingDlg::OnBatchFileConverted(WPARAM, LPARAM lParam) {
  const int r = static_cast<int>(lParam);
  BATCHARRAYDEF* row = lParam >= 0 && lParam <= INT32_MAX ? Row(r) : nullptr;
  const int item = row ? FindItem(r) : -1;
  if (row && row->bConverted && !row->bEvaluated && item >= 0) {
    m_pList->SetItemText(item, COL_FILE_TYPE, BatchFileTypeText(row->nFileType));
    if (row->bConversionOk) {
      m_pList->SetItemText(item, COL_IMPORT, QStringLiteral("OK"));
      StartRowEvaluation(r);
    } else {
      SetItemImage(item, IMG_FAILED);
      if (row->strNotReadReason.isEmpty()) {
        m_pList->SetItemText(item, COL_IMPORT, UiTextOfId(377));
      } else {
        // A file that could not be read says why, "not available: <name> cannot be read:
        // <reason>", whole: wrapped within the list's width, and as the tip of the row.
        const QString text = UiTextOfId(kNotReadText).arg(QFileInfo(row->strSourcePath).fileName(), row->strNotReadReason);
        m_pList->SetItemText(item, COL_IMPORT, text);
        if (QTreeWidgetItem* tree = m_pList->RowItem(item)) {
          for (int column = 0; column < m_pList->GetColumnCount(); ++column) tree->setToolTip(column, text);
        }
        FitImportColumn();
      }
    }
  }
  m_pList->GroupByColumn(COL_FILE_TYPE);
  UpdateRunButton();
  {
    std::lock_guard lock(m_handOverLock);
    m_bHandedOver = true;
  }
  m_handOverDone.notify_all();
  return 0;
}

bool CBatchProcessingDlg::StartRowEvaluation(int r) {
  BATCHARRAYDEF* row = Row(r);
  if (row == nullptr) return false;
  if (m_bClosing || m_runningRows.count(r) != 0 ||
      std::find(m_waitingRows.begin(), m_waitingRows.end(), r) != m_waitingRows.end())
    return true;
  if (static_cast<int>(m_runningRows.size()) >= m_nMaxRunning) {
    m_waitingRows.push_back(r);
    const int item = FindItem(r);
    if (item >= 0) m_pList->SetItemText(item, COL_EVALUATION, UiTextOfId(422));
    return true;
  }
  BeginRowEvaluation(r);
  return true;
}

void CBatchProcessingDlg::BeginRowEvaluation(int r) {
  BATCHARRAYDEF& row = *Row(r);
  row.evaluator.m_pOwner = this;
  row.evaluator.m_nId = r;
  const int item = FindItem(r);
  if (item >= 0) m_pList->SetItemText(item, COL_EVALUATION, UiTextOfId(422));
  BATCHROWLOAD load;
  {
    CWaitCursor wait;
    load = LoadBatchRow(row.evaluator, row.strConvertedPath);
  }
  row.strIdText = load.strIdText;
  if (!load.bDataLoaded) {
    // Nothing to evaluate: the row is settled as failed, so that it holds nothing back.
    SettleRow(r, false);
    return;
  }
  if (item >= 0) m_pList->SetItemText(item, COL_EVALUATION, UiTextOfId(291));
  row.evaluator.m_bRawHorizontal =
      ReadSettingInt("Vantori", "Use10LPData") == 0;
  m_runningRows.insert(r);
  if (!row.evaluator.StartEvaluation(RIDEEVAL_RIDE_PEAKS, 0.0, -1.0, -1.0)) SettleRow(r, false);
}

void CBatchProcessingDlg::StartWaitingRows() {
  while (!m_bClosing && static_cast<int>(m_runningRows.size()) < m_nMaxRunning && !m_waitingRows.empty()) {
    const int r = m_waitingRows.front();
    m_waitingRows.pop_front();
    BeginRowEvaluation(r);
  }
}

void CBatchProcessingDlg::SettleRow(int r, bool bOk) {
  BATCHARRAYDEF& row = *Row(r);
  // An engine clears m_bBusy before it posts its last word, so reading it clear also makes its
  // results ours; a message while it still runs is not its last word and changes nothing.
  if (row.evaluator.m_bBusy) return;
  row.bEvaluated = true;
  row.bEvaluationOk = bOk;
  ShowRowEvaluation(r);
  // The results stay for the batch run; the samples go.
  row.evaluator.Free();
  const bool wasRunning = m_runningRows.erase(r) != 0;
  UpdateRunButton();
  if (wasRunning) StartWaitingRows();
}

LRESULT CBatchProcessingDlg::OnEvalProgress(WPARAM wParam, LPARAM lParam) {
  if (wParam != RIDESTAGE_FINISHED || lParam < 0 || lParam > INT32_MAX) return 0;
  if (Row(static_cast<int>(lParam)) != nullptr) SettleRow(static_cast<int>(lParam), true);
  return 0;
}

LRESULT CBatchProcessingDlg::OnEvalError(WPARAM, LPARAM lParam) {
  if (lParam < 0 || lParam > INT32_MAX) return 0;
  if (Row(static_cast<int>(lParam)) != nullptr) SettleRow(static_cast<int>(lParam), false);
  return 0;
}

void CBatchProcessingDlg::ShowRowEvaluation(int r) {
  const BATCHARRAYDEF* row = Row(r);
  const int item = row ? FindItem(r) : -1;
  if (item < 0) return;
  m_pList->SetItemText(item, COL_ID, row->strIdText);
  if (!row->bEvaluated) return;
  m_pList->SetItemText(item, COL_EVALUATION, row->bEvaluationOk ? QStringLiteral("OK") : UiTextOfId(377));
  SetItemImage(item, row->bEvaluationOk ? IMG_EVALUATED : IMG_FAILED);
}

void CBatchProcessingDlg::UpdateRunButton() {
  bool settled = true;
  const int count = RowCount();
  for (int i = 0; i < count && settled; ++i) {
    const BATCHARRAYDEF& row = *Row(i);
    // bConverted first: the converter's fields are the row's only once it is set.
    settled = row.bConverted && (!row.bConversionOk || row.bEvaluated);
  }
  m_pRun->setEnabled(settled);
}

// ---- closing

void CBatchProcessingDlg::StopRowEvaluations() {
  m_waitingRows.clear();
  const int count = RowCount();
  for (int i = 0; i < count; ++i) Row(i)->evaluator.StopEvaluation();
  m_runningRows.clear();
}

LRESULT CBatchProcessingDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  if (m_bClosing) return 0;
  m_bClosing = true;
  m_closeWParam = wParam;
  m_closeLParam = lParam;
  StopConverter();
  StopRowEvaluations();
  // A running converter ends after its present row and then finishes the close.
  if (!m_converterBusy) FinishClose();
  return 0;
}

void CBatchProcessingDlg::FinishClose() {
  if (m_bCloseAnswered || !m_bClosing) return;
  m_bCloseAnswered = true;
  if (m_converter.joinable()) m_converter.join();
  PostMessage(window(), WM_TAB_CLOSED, m_closeWParam, m_closeLParam);
}
