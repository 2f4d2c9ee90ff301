/*
 * Turns four picked dates into whole-day bounds, has the data thread collect the report and
 * mirrors its progress in the status line, bar and button. OnGenerate starts the thread; the
 * thread calls PostReportStatus, which turns each step into a window message, and OnReportStatus
 * handles it and prints on QVRS_PRINT. m_bRunning and m_bIdle decide what a click does: stop a
 * working run, nothing while a stopped one winds down, else start. OnInitDialog has to follow the
 * constructor, as it sets the default dates and the bar's range.
 */
#include "wearmonitor/CQVReportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/LanguageStrings.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/OstrelSettings.h"
#include "core/PrintfNumber.h"

namespace {
// One hook for all tabs of the process, created at its first use so that a printer may register at
// any point of start-up. The reference lets SetPrintHook replace it in place.
CQVReportDlg::PrintHook& QvReportPrintHook() {
  static CQVReportDlg::PrintHook hook;
  return hook;
}


// "Missing server credentials!"
constexpr int kQvReportNoSettingsText = 1269;

QDate QvReportDateOf(const COleDateTime& value) { return value.ToQDateTime().date(); }
COleDateTime QvReportAt(QDate date, int hour, int minute, int second) {
  return COleDateTime(date.year(), date.month(), date.day(), hour, minute, second);
}
}  // namespace

void CQVReportDlg::SetPrintHook(PrintHook hook) { QvReportPrintHook() = std::move(hook); }

CQVReportDlg::CQVReportDlg(const MEASUREMENTREF& request, QWidget* parent)
    : QWidget(parent),
      m_messageMap(this, {
                             {WM_OSTREL_REPORT_STATUS, &CQVReportDlg::OnReportStatus},
                             {WM_TAB_CLOSE, &CQVReportDlg::OnTabClose},
                         }) {
  setObjectName(QStringLiteral("QVReportPage"));
  m_measRef = request;
  CreateControls();
}

CQVReportDlg::~CQVReportDlg() {
  // The thread must end while this object is still whole: it calls the virtual PostReportStatus,
  // which is pure in the base class once this destructor has finished. The statistics go after the
  // join, when the thread can no longer write to them.
  StopAndJoin();
  FreeStatistics();
}

void CQVReportDlg::CreateControls() {
  // Laid out from the top left: the title, the two periods side by side under their headings,
  // the status line with the progress bar, the two options and the button. The page is as
  // narrow as its texts; the status line wraps a long text.
  auto* title = new QLabel(UiTextOfId(1171), this);
  QFont bold = font();
  bold.setBold(true);
  title->setFont(bold);
  title->setWordWrap(true);
  auto* reportHeading = new QLabel(UiTextOfId(676), this);
  auto* compareHeading = new QLabel(UiTextOfId(677), this);
  auto* startLabel = new QLabel(UiTextOfId(1174), this);
  auto* endLabel = new QLabel(UiTextOfId(1175), this);
  const QString format = UiShortDateFormat();
  auto picker = [&] {
    auto* edit = new QDateEdit(this);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(format);
    edit->setAlignment(Qt::AlignRight);
    return edit;
  };
  m_pReportStart = picker();
  m_pReportEnd = picker();
  m_pCompareStart = picker();
  m_pCompareEnd = picker();
  m_pStatus = new QLabel(this);
  m_pStatus->setWordWrap(true);
  m_progress = new QProgressBar(this);
  m_progress->setTextVisible(false);
  m_pWithLoad = new QCheckBox(UiTextOfId(1159), this);
  m_pWithAps = new QCheckBox(UiTextOfId(1158), this);
  m_pGenerate = new QPushButton(UiTextOfId(675), this);
  // The button keeps its width when its text changes to "Stop" and back.
  m_pGenerate->setMinimumWidth(std::max(m_pGenerate->sizeHint().width(), QPushButton(UiTextOfId(298)).sizeHint().width()));
  connect(m_pGenerate, &QPushButton::clicked, this, [this] { OnGenerate(); });

  auto* periods = new QGridLayout;
  periods->setHorizontalSpacing(12);
  periods->addWidget(reportHeading, 0, 1);
  periods->addWidget(compareHeading, 0, 2);
  periods->addWidget(startLabel, 1, 0);
  periods->addWidget(m_pReportStart, 1, 1);
  periods->addWidget(m_pCompareStart, 1, 2);
  periods->addWidget(endLabel, 2, 0);
  periods->addWidget(m_pReportEnd, 2, 1);
  periods->addWidget(m_pCompareEnd, 2, 2);
  periods->setColumnStretch(3, 1);

  auto* button = new QHBoxLayout;
  button->addWidget(m_pGenerate);
  button->addStretch(1);

  auto* column = new QVBoxLayout;
  column->addWidget(m_pStatus);
  column->addWidget(m_progress);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(14, 12, 14, 12);
  root->addWidget(title);
  root->addSpacing(10);
  root->addLayout(periods);
  root->addSpacing(10);
  root->addLayout(column);
  root->addSpacing(6);
  root->addWidget(m_pWithLoad);
  root->addWidget(m_pWithAps);
  root->addSpacing(20);
  root->addLayout(button);
  root->addStretch(1);
}

QDateEdit* CQVReportDlg::DateEdit(int id) const {
  switch (id) {
    case 1429: return m_pReportStart;
    case 1430: return m_pReportEnd;
    case 1433: return m_pCompareStart;
    case 1434: return m_pCompareEnd;
    default: return nullptr;
  }
}

void CQVReportDlg::OnInitDialog() {
  BuildIgnoredAlerts();
  SetDefaultPeriods(QDateTime::currentDateTime());
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
}

// Whole days are added to m_dt, so the time of day of `now` stays in all four values until
// OnGenerate replaces it. With now on 15 May the report runs from 8 to 14 May (15 - 7, then + 6)
// and the comparison from 1 to 7 May.
void CQVReportDlg::SetDefaultPeriods(const QDateTime& now) {
  const COleDateTime today = COleDateTime::FromQDateTime(now);
  m_dtReportStart = COleDateTime(today.m_dt - 7);
  m_dtReportEnd = COleDateTime(m_dtReportStart.m_dt + 6);
  m_dtCompareStart = COleDateTime(m_dtReportStart.m_dt - 7);
  m_dtCompareEnd = COleDateTime(m_dtReportEnd.m_dt - 7);
  UpdateData(false);
}

void CQVReportDlg::UpdateData(bool save) {
  const std::pair<QDateEdit*, COleDateTime*> dates[] = {
      {m_pReportStart, &m_dtReportStart}, {m_pReportEnd, &m_dtReportEnd},
      {m_pCompareStart, &m_dtCompareStart}, {m_pCompareEnd, &m_dtCompareEnd}};
  for (const auto& [edit, value] : dates) {
    if (save) {
      // The picker holds only a date, so the member's time of day is carried over; an invalid time
      // counts as 0:00.
      const QTime time = value->ToQDateTime().time();
      *value = COleDateTime::FromQDateTime(LocalDateTime(edit->date(), time.isValid() ? time : QTime(0, 0)));
    } else {
      edit->setDate(QvReportDateOf(*value));
    }
  }
  if (save) {
    m_bWithLoadData = m_pWithLoad->isChecked();
    m_bWithApsData = m_pWithAps->isChecked();
  } else {
    m_pWithLoad->setChecked(m_bWithLoadData);
    m_pWithAps->setChecked(m_bWithApsData);
  }
}

void CQVReportDlg::OnGenerate() {
  if (m_bRunning) {
    RequestStop();
    return;
  }
  // A stop request clears m_bRunning at once, but the thread may still be finishing its step; a
  // click in that gap must not start a second run.
  if (!m_bIdle) return;
  UpdateData(true);
  // The end is the last second of its day, so a period of one day runs from 00:00:00 to 23:59:59
  // and passes the reversal check below.
  m_dtReportStart = QvReportAt(QvReportDateOf(m_dtReportStart), 0, 0, 0);
  m_dtReportEnd = QvReportAt(QvReportDateOf(m_dtReportEnd), 23, 59, 59);
  m_dtCompareStart = QvReportAt(QvReportDateOf(m_dtCompareStart), 0, 0, 0);
  m_dtCompareEnd = QvReportAt(QvReportDateOf(m_dtCompareEnd), 23, 59, 59);
  // A reversed or very long period would ask the cloud for nothing or for years of data.
  for (const auto& [start, end] : {std::pair{m_dtReportStart, m_dtReportEnd}, std::pair{m_dtCompareStart, m_dtCompareEnd}}) {
    if (end.m_dt < start.m_dt) {
      SetStatusText(UiTextOfId(1267));
      return;
    }
    // Both end days count: 1 January to 31 December of a leap year gives 366 and is still
    // accepted.
    if (PeriodDays(start, end) > kMaxPeriodDays) {
      SetStatusText(UiTextOfId(1268).arg(kMaxPeriodDays));
      return;
    }
  }
  // From here only QVRS_ENDED brings the first caption back, so the refusals above have to return
  // before it changes.
  m_pGenerate->setText(UiTextOfId(298));
  StartReportData();
}

void CQVReportDlg::PostReportStatus(int code, int percent) {
  PostMessage(this, WM_OSTREL_REPORT_STATUS, static_cast<WPARAM>(code), static_cast<LPARAM>(percent));
}

QString CQVReportDlg::PeriodText(const COleDateTime& start, const COleDateTime& end) const {
  return QStringLiteral("%1 - %2").arg(UiDateText(QvReportDateOf(start)), UiDateText(QvReportDateOf(end)));
}

LRESULT CQVReportDlg::OnReportStatus(WPARAM wParam, LPARAM lParam) {
  // The catalogue texts of the fixed states (0: none).
  static const int kFixedTexts[] = {0, 1269, 1270, 1271, 1272, 1273, 1274, 1275, 1276, 1277, 1278};
  const int code = static_cast<int>(wParam);
  // The low word is the percentage; QVRS_ENDED reads the whole lParam instead, as its failure
  // flag.
  const int percent = static_cast<int>(lParam & 0xFFFF);
  auto reset = [this] {
    if (m_progress->value() != 0) m_progress->setValue(0);
  };
  auto progress = [&](const QString& what, const COleDateTime& start, const COleDateTime& end) {
    SetStatusText(what + ' ' + PeriodText(start, end));
    if (m_progress->value() != percent) m_progress->setValue(std::min(percent, m_progress->maximum()));
  };
  // Failed requests cost data: the user sees it at the end of a run.
  auto withFailures = [this](const QString& text) {
    const QString failed = FailedRequestsText();
    return failed.isEmpty() ? text : text.isEmpty() ? failed : text + QStringLiteral(" (") + failed + ')';
  };
  switch (code) {
    // PrintReport has cleared the line by now, so after a printed run this is where the failure
    // count stays readable.
    case QVRS_ENDED:
      // After a failure its text stays in the status line.
      if (lParam != kQvrsEndedAfterFailure) SetStatusText(withFailures(QString()));
      reset();
      m_pGenerate->setText(UiTextOfId(675));
      break;
    case QVRS_RIDES_PERIOD: progress(UiTextOfId(1279), m_dtReportStart, m_dtReportEnd); break;
    case QVRS_RIDES_COMPARE: progress(UiTextOfId(1279), m_dtCompareStart, m_dtCompareEnd); break;
    case QVRS_KPI_PERIOD: progress(UiTextOfId(1280), m_dtReportStart, m_dtReportEnd); break;
    case QVRS_KPI_COMPARE: progress(UiTextOfId(1280), m_dtCompareStart, m_dtCompareEnd); break;
    case QVRS_ALERTS_PERIOD: progress(UiTextOfId(1281), m_dtReportStart, m_dtReportEnd); break;
    case QVRS_ALERTS_COMPARE: progress(UiTextOfId(1281), m_dtCompareStart, m_dtCompareEnd); break;
    case QVRS_LABELS_FAILED:
      SetStatusText(UiTextOfId(1282));
      reset();
      break;
    case QVRS_FLOOR_MISMATCH:
      SetStatusText(UiTextOfId(1283));
      reset();
      break;
    case QVRS_PRINT:
      SetStatusText(withFailures(UiTextOfId(kFixedTexts[code])));
      reset();
      PrintReport();
      break;
    default:
      // The range check guards the table: 1 to 10 are valid indices and the codes from 11 to 18
      // have their own cases, so 19, for example, is dropped and the line keeps its text.
      if (code < 1 || code > QVRS_NO_MEMORY) break;  // not a status of the thread
      SetStatusText(UiTextOfId(kFixedTexts[code]));
      reset();
      break;
  }
  return 0;
}

void CQVReportDlg::PrintReport() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The hook works synchronously on this tab and must be done with the floor statistics when it
  // returns, because they are freed next, even when no hook is set.
  if (QvReportPrintHook()) QvReportPrintHook()(*this);
  FreeStatistics();
  QApplication::restoreOverrideCursor();
  SetStatusText(QString());
}

LRESULT CQVReportDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // The stop aborts the request in progress, so the thread ends within moments.
  RequestStop();
  while (!m_bIdle) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // m_bIdle only tells that the work is over; the join waits for the thread itself. The window
  // hears of the close after that, when no thread uses the tab any more.
  StopAndJoin();
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}

void CQVReportDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The shown text itself is the marker for the missing settings, so the settings are read only
  // when that message stands and no run is active, not on each tab change.
  if (!m_bIdle || m_pStatus->text() != UiTextOfId(kQvReportNoSettingsText)) return;
  CCloudClient client;
  OSTRELSETTINGS settings;
  if (ReadOstrelSettings(m_measRef.project.DataID, client, settings)) SetStatusText(QString());
}

void CQVReportDlg::SetStatusText(const QString& text) {
  if (m_pStatus->text() != text) m_pStatus->setText(text);
}

QString CQVReportDlg::StatusText() const { return m_pStatus->text(); }
int CQVReportDlg::Progress() const { return m_progress->value(); }
