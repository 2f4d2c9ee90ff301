// The ride view's evaluation display: the buttons that each stage of the evaluation makes
// usable, the error text, the travel selection with its result texts and zoom, the peak
// markers and the maximising of one time chart by a double-click.
#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <memory>

#include "charts/CChartCtrl.h"
#include "charts/CChartCursorCrossMarker.h"
#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "reports/CReportPrinter.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideReportRegistry.h"
#include "rideview/RideViewTexts.h"

namespace {

// Seconds shown on either side of a zoomed travel.
constexpr double kMorvaskZoomLead = 3.0;
// The buffer simulation's file type code: it has no RMS, ISO charts or ISO report.
constexpr int kMorvaskBufferFileType = 23;
// User value and report id of the vibration add-on report.
constexpr int kMorvaskVibrationReportUser = 4;
constexpr int kMorvaskVibrationReportId = 238;

}  // namespace

void CMorvaskViewDlg::OnEvalError(int code, int) {
  // The cast to unsigned makes a negative code print as its two's complement digits. The code is
  // padded to at least four digits, so 26 gives "001A". Only the digits are put in upper case; the
  // "0x" is added afterwards and stays lower case.
  const QString hex = QStringLiteral("%1").arg(static_cast<unsigned>(code), 4, 16, QLatin1Char('0')).toUpper();
  QString text = QStringLiteral("%1 0x%2").arg(UiTextOfId(kRideTextError), hex);
  // The travel text follows the code directly, as the program has always shown it.
  if (code == RIDEERR_TRAVEL_COUNT || code == RIDEERR_NO_TRAVEL) text += UiTextOfId(kRideTextNoTravel);
  SetStatus(kIconError, text, false, true);
  // When the failed evaluation left no travels, SelectTravel returns at once and the counter,
  // buttons and result texts stay as they were.
  SelectTravel(0, true);
  OnEngineJobEnded(false);
}

void CMorvaskViewDlg::OnEvalProgress(int stage, int) {
  // Without loaded data a stage is dropped here, before it touches a control, a chart or the job
  // state.
  if (!m_bDataLoaded) return;
  // Ids without a control are skipped. The helper can only enable, so a stage never takes back
  // what an earlier one made usable.
  const auto enable = [this](std::initializer_list<int> ids) {
    for (int id : ids)
      if (QWidget* control = Control(id)) control->setEnabled(true);
  };
  const bool buffer = m_measurement.kind == kMorvaskBufferFileType;
  switch (stage) {
    case RIDESTAGE_JERK: enable({IDC_JERK}); break;
    case RIDESTAGE_SPEED:
      // Without a sound recording the top chart shows the speed.
      if (m_evaluator.GetCount(RIDEQ_SOUND) == 0) PlotSpeed(0, true, 0);
      enable({IDC_SPEED});
      break;
    case RIDESTAGE_DISTANCE: enable({IDC_DISTANCE}); break;
    case RIDESTAGE_RUNNING_RMS: enable({IDC_RMS}); break;
    case RIDESTAGE_WEIGHTING: enable({IDC_ISO}); break;
    // The buttons of the earlier stages are enabled again here, so they are usable at the end
    // whichever of those stages were reported. The job is ended last, after the travel and the
    // markers have been drawn from the results.
    case RIDESTAGE_FINISHED:
      enable({IDC_JERK, IDC_SPEED, IDC_DISTANCE});
      if (!buffer) enable({IDC_RMS, IDC_ISO});
      enable({IDC_BOUNDARIES});
      SetStatus(kIconDone, UiTextOfId(kRideTextEvaluationDone), false, true);
      SelectTravel(0, true);
      for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) DrawPeakMarkers(chart);
      enable({IDC_ACCELERATION});
      if (!buffer) enable({IDC_ISO_REPORT});
      OnEngineJobEnded(true);
      break;
    // The order matters: the commands and the normal cursor are back before the report runs, and a
    // queued range evaluation starts only after the report has returned.
    case RIDESTAGE_PEAKS:
      ReleaseEngineCommands();
      // Qt keeps override cursors on a stack and this takes off one level, hence the test that one
      // is set.
      if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      // The vibration report reads every recording as the acceleration device's.
      PrintRideReport(kMorvaskVibrationReportUser, kMorvaskVibrationReportId, kRideReportOtherFileTypes);
      StartQueuedRangeEvaluation();
      break;
    default: break;
  }
}

// A given fileTypeCode replaces the recording's own kind, but only for choosing the callbacks. A
// kind without callbacks gives a warning box and false, and no printer is created.
bool CMorvaskViewDlg::PrintRideReport(int user, int reportId, std::optional<int> fileTypeCode) {
  const std::optional<RIDEREPORTCALLBACKS> callbacks = RideReportCallbacksFor(fileTypeCode.value_or(m_measurement.kind));
  if (!callbacks) {
    ShowMessageBox(this, UiTextOfId(1141), UiTextOfId(kRideTextError), MB_OK | MB_ICONWARNING);
    return false;
  }
  return PrintRideReportWith(*callbacks, user, reportId);
}

// Keeps one loaded recording, for the family asked for last. A failed load is remembered too:
// asking again for the same family returns null without another attempt until
// ReleaseReportRecording runs. The pointer refers to the member, so it is valid only until a call
// for another family or a release.
const RIDEREPORTRECORDING* CMorvaskViewDlg::ReportRecording(RIDEREPORTFAMILY family) {
  if (m_reportRecordingFamily != family) {
    m_reportRecording = LoadReportRecording(family);
    m_reportRecordingFamily = family;
  }
  return m_reportRecording ? &*m_reportRecording : nullptr;
}

void CMorvaskViewDlg::ReleaseReportRecording() {
  m_reportRecording.reset();
  // The family must go with the recording; if it stayed, the next ReportRecording call for it
  // would skip loading and return null.
  m_reportRecordingFamily.reset();
}

std::optional<RIDEREPORTRECORDING> CMorvaskViewDlg::LoadReportRecording(RIDEREPORTFAMILY family) const {
  return LoadRideReportRecording(family, m_measurement.path, COleDateTime::GetCurrentTime());
}

bool CMorvaskViewDlg::PrintRideReportWith(const RIDEREPORTCALLBACKS& callbacks, int user, int reportId) {
  bool printed = false;
  {
    // The inner block limits the printer's life: it is destroyed before m_strReportFolder is
    // cleared, so the folder name stays set for as long as the printer exists.
    CReportPrinter printer(user, reportId, this, callbacks.pfnDefineFields, callbacks.pfnCountRecords,
                           callbacks.pfnDefineVariables, callbacks.pfnSaveCharts, callbacks.pfnDeleteCharts, nullptr,
                           nullptr, nullptr);
    if (m_reportPreview) printer.SetPreview(m_reportPreview);
    // The callbacks keep their pictures in the printer's own folder, removed with it.
    m_strReportFolder = printer.JobFolder();
    printed = printer.Print();
  }
  m_strReportFolder.clear();
  return printed;
}

// --- Travels ---------------------------------------------------------------------------------

void CMorvaskViewDlg::SelectTravel(int travel, bool zoom) {
  const int count = m_evaluator.m_nTravels;
  // As unsigned, a negative travel becomes a huge number, so one comparison rejects both ends:
  // with 3 travels, -1 and 3 are refused and 0 to 2 pass.
  if (count <= 0 || static_cast<unsigned>(travel) >= static_cast<unsigned>(count)) return;
  if (auto* counter = qobject_cast<QLabel*>(Control(IDC_TRAVEL_COUNTER)))
    counter->setText(QStringLiteral("%1 / %2").arg(travel + 1).arg(count));
  if (QWidget* previous = Control(IDC_PREV_TRAVEL)) previous->setEnabled(travel != 0);
  if (QWidget* next = Control(IDC_NEXT_TRAVEL)) next->setEnabled(travel < count - 1);
  m_nCurrentTravel = travel;
  ShowTravel(travel, zoom);
}

// Gives the travel's first and last sample index, not seconds. On false, start and end are left
// untouched. The limit kMaxTravels holds even if the evaluator reports more travels, because the
// index goes into its per-travel arrays.
bool CMorvaskViewDlg::TravelRange(int travel, int32_t& start, int32_t& end) const {
  if (travel < 0 || travel >= std::min(m_evaluator.m_nTravels, kMaxTravels)) return false;
  const size_t i = static_cast<size_t>(travel);
  if (m_evaluator.m_nMode == RIDEEVAL_ISO_WM || m_evaluator.m_nMode == RIDEEVAL_ISO_WH) {
    // The ISO segments count from the first sample of the evaluated range.
    uint32_t first = 0, n = 0;
    // For a range that begins at sample 500, a segment start of 120 becomes 620. Without range
    // indices the offset is 0.
    const int32_t offset = m_evaluator.GetRangeIndices(first, n) ? static_cast<int32_t>(first) : 0;
    start = m_evaluator.m_stats.isoSegment[i].nStart + offset;
    end = m_evaluator.m_stats.isoSegment[i].nEnd + offset;
  } else {
    start = m_evaluator.m_travel[i].nMoveStart;
    end = m_evaluator.m_travel[i].nMoveEnd;
  }
  return true;
}

// Writes the result text of every existing chart and, with zoom, moves its time axis to the
// travel. OnChartRefreshedMessage selects with zoom off, so a range the user has chosen is not
// replaced by the travel's own.
void CMorvaskViewDlg::ShowTravel(int travel, bool zoom) {
  const bool stopValues = m_evaluator.m_dInclination > 0.0;
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(d)];
    if (!def.pChart) continue;
    SetChartInfoText(d, m_evaluator.FormatTravelResult(travel, def.nQuantity, stopValues));
    int32_t start = 0, end = 0;
    // The text is already set at this point, so only the zoom is skipped. The travel's indices are
    // read only once the results are ready.
    if (!zoom || !m_evaluator.ResultsReady() || !TravelRange(travel, start, end)) continue;
    const double dt = m_evaluator.m_dSamplePeriod;
    // With a period of 0.01 s, samples 1000 to 2500 show 7 to 28 s. A start at sample 200 would
    // give -1 s and is held at 0.
    double lo = std::max(0.0, start * dt - kMorvaskZoomLead);
    double hi = end * dt + kMorvaskZoomLead;
    // Keeps the range ascending when the end lies well before the start: 10 s and 3 s give 7 and
    // 6, shown as 6 to 7.
    if (hi < lo) std::swap(lo, hi);
    def.pChart->xAxis->setRange(lo, hi);
    def.pChart->RefreshCtrl();
  }
}

void CMorvaskViewDlg::OnPrevTravel() {
  if (m_nCurrentTravel != 0) SelectTravel(m_nCurrentTravel - 1, true);
}

void CMorvaskViewDlg::OnNextTravel() {
  // On the last travel this still passes, and SelectTravel then refuses the index because it
  // equals the count.
  if (m_nCurrentTravel < m_evaluator.m_nTravels) SelectTravel(m_nCurrentTravel + 1, true);
}

// --- Peak markers ----------------------------------------------------------------------------

void CMorvaskViewDlg::DrawPeakMarkers(int chartIndex) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  for (int k = 0; k < def.nPeakMarkers; ++k) {
    // A reference to the array slot, so that setting it to null below clears the slot itself and
    // leaves no pointer to a removed marker.
    CChartCursor*& marker = def.pPeakMarker[static_cast<size_t>(k)];
    if (marker && def.pChart) def.pChart->RemoveCursor(marker->GetCursorId());
    marker = nullptr;
  }
  def.nPeakMarkers = 0;
  if (!def.pChart) return;
  CChartCtrl& chart = *def.pChart;
  const int count = std::min(m_evaluator.GetPeakCount(def.nQuantity), kMorvaskMaxMarks);
  for (int k = 0; k < count; ++k) {
    double time = 0.0, value = 0.0;
    m_evaluator.GetPeak(k, def.nQuantity, time, value);
    // A peak with time or value 0 gets no marker. Since nPeakMarkers counts only attached markers,
    // the slots stay without gaps: of five peaks with one skipped, slots 0 to 3 are filled.
    if (time == 0.0 || value == 0.0) continue;
    auto marker = std::make_unique<CChartCursorCrossMarker>(&chart, chart.xAxis, chart.yAxis);
    marker->SetFixed(true);
    marker->SetValues(time, value);
    // The chart takes over the marker; the slot keeps a plain pointer, used later to remove it by
    // its id.
    def.pPeakMarker[static_cast<size_t>(def.nPeakMarkers++)] = chart.AttachCustomCursor(std::move(marker));
  }
}

// --- Maximising one time chart ---------------------------------------------------------------

void CMorvaskViewDlg::OnChartDblClk(int chartId) {
  // Any double-click toggles the state. chartId matters only when maximising; the way back shows
  // all charts whichever one was clicked.
  m_bChartMaximised = !m_bChartMaximised;
  if (QWidget* frequency = Control(IDC_FREQUENCY)) frequency->setEnabled(m_bChartMaximised);
  if (m_bChartMaximised) {
    for (MORVASKCHARTDEF& def : m_chartDefs) def.bVisible = def.pChart && def.pChart->GetCtrlId() == chartId;
  } else {
    m_bSpectrumShown = false;
    // Must run before all charts become visible again: it finds its chart through AnalysedChart,
    // which at this point still returns the maximised one. Later it would clean up the last chart
    // instead.
    ShowFrequencyAnalysis(false);
    for (MORVASKCHARTDEF& def : m_chartDefs) def.bVisible = true;
  }
  // The stacking places the visible charts over the chart area; only the lowest carries the
  // time labels.
  StackTimeCharts();
}
