#include "escalator/CEscalatorViewDlg.h"

#include <QAbstractButton>

#include <utility>

#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "platform/CWaitCursor.h"
#include "rideview/RideViewTexts.h"
#include "tml/CTMLFileVR3.h"

namespace {

// The sensor positions of an escalator recording.
constexpr int kEscalatorViewHandrail = 1;
constexpr int kEscalatorViewSteps = 2;

// Commands without meaning on an escalator: additional sensor, distance, speed, acceleration,
// jerk, ISO report and boundaries.
constexpr int kEscalatorViewHidden[] = {
    CMorvaskViewDlg::IDC_ADD_SENSOR, CMorvaskViewDlg::IDC_DISTANCE,   CMorvaskViewDlg::IDC_SPEED,
    CMorvaskViewDlg::IDC_ACCELERATION, CMorvaskViewDlg::IDC_JERK,     CMorvaskViewDlg::IDC_ISO_REPORT,
    CMorvaskViewDlg::IDC_BOUNDARIES};

// The buttons an evaluation makes usable again; disabled while a picked range is evaluated.
constexpr int kEscalatorViewEvaluationButtons[] = {
    CMorvaskViewDlg::IDC_JERK, CMorvaskViewDlg::IDC_SPEED,        CMorvaskViewDlg::IDC_DISTANCE,
    CMorvaskViewDlg::IDC_RMS,  CMorvaskViewDlg::IDC_ISO,          CMorvaskViewDlg::IDC_ACCELERATION,
    CMorvaskViewDlg::IDC_ISO_REPORT};

QString EscalatorVectorTitle() { return UiTextOfId(1177); }

}  // namespace

CEscalatorViewDlg::CEscalatorViewDlg(QWidget* parent) : CMorvaskViewDlg(parent) {}

RIDELOADERCHOICE CEscalatorViewDlg::ChooseLoader() const {
  RIDELOADERCHOICE choice = ChooseRideLoader(m_measurement.kind, m_measurement.path);
  choice.loader = RIDELOADER_VR3;
  return choice;
}

void CEscalatorViewDlg::OnInitDialog() {
  CMorvaskViewDlg::OnInitDialog();
  // The device-algorithm simulation belongs to lift recordings.
  if (QWidget* simulate = Control(IDC_DEVICE_ALGORITHMS)) simulate->setVisible(false);
  for (int id : kEscalatorViewHidden)
    if (QWidget* control = Control(id)) control->setVisible(false);
  // A handrail recording has only the handrail's axis: no vector.
  if (QWidget* vector = Control(IDC_VECTOR)) {
    vector->setVisible(m_nEscalatorPosition != kEscalatorViewHandrail);
    if (auto* button = qobject_cast<QAbstractButton*>(vector)) button->setText(EscalatorVectorTitle());
  }
}

int CEscalatorViewDlg::EscalatorMode() const {
  if (m_nEscalatorPosition == kEscalatorViewHandrail) return RIDEEVAL_ISO_WH;
  if (m_nEscalatorPosition == kEscalatorViewSteps) return RIDEEVAL_ISO_WM;
  return 0;
}

void CEscalatorViewDlg::OnEvalError(int code, int) {
  QString text;
  if (code == RIDEERR_TRAVEL_COUNT || code == RIDEERR_NO_TRAVEL) {
    text = escalatortext::NoMovementFound();
  } else {
    const QString hex = QStringLiteral("%1").arg(static_cast<unsigned>(code), 4, 16, QLatin1Char('0')).toUpper();
    text = QStringLiteral("%1 0x%2").arg(UiTextOfId(kRideTextError), hex);
  }
  SetStatus(kIconError, text, false, true);
  SelectTravel(0, true);
  StartPendingRange();
}

void CEscalatorViewDlg::OnEvalProgress(int stage, int ownerId) {
  if (!m_bDataLoaded) return;
  if (stage != RIDESTAGE_FINISHED) {
    CMorvaskViewDlg::OnEvalProgress(stage, ownerId);
    // The vibration add-on's worker has ended too.
    if (stage == RIDESTAGE_PEAKS) StartPendingRange();
    return;
  }
  const auto enable = [this](std::initializer_list<int> ids) {
    for (int id : ids)
      if (QWidget* control = Control(id)) control->setEnabled(true);
  };
  enable({IDC_JERK, IDC_SPEED, IDC_DISTANCE, IDC_RMS, IDC_ISO});
  if (m_evaluator.m_nTravels >= 1)
    SetStatus(kIconDone, UiTextOfId(kRideTextEvaluationDone), false, true);
  else
    SetStatus(kIconError, escalatortext::NoMovementFound(), false, true);
  SelectTravel(0, true);
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) DrawPeakMarkers(chart);
  enable({IDC_ACCELERATION, IDC_ISO_REPORT});
  StartPendingRange();
}

int CEscalatorViewDlg::VectorDecimals(int accelerationUnit) {
  switch (accelerationUnit) {
    case ACC_MS2: return 2;
    case ACC_G: return 3;
    case ACC_FTS2: return 1;
    default: return 0;
  }
}

void CEscalatorViewDlg::ShowVectorChart() {
  const int unit = ReadSettingInt("Units", "Acceleration");
  CWaitCursor wait;
  const COLORREF colour = ProfileColour(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorVector"), 0xA00000);
  PlotQuantity(0, RIDEQ_ISO_VECTOR, VectorDecimals(unit), GetAccUnitName(unit), GetAccUnitFactor(ACC_MS2, unit), colour,
               EscalatorVectorTitle());
  SelectTravel(m_nCurrentTravel, true);
}

void CEscalatorViewDlg::OnEvalRangePoint(double time) {
  if (m_bSpectrumShown) return;
  // Without a sensor position there is no escalator evaluation to run over the range.
  if (EscalatorMode() == 0) return;
  m_nRangeClicks = m_nRangeClicks == 1 ? 2 : 1;
  (m_nRangeClicks == 1 ? m_dRangePoint1 : m_dRangePoint2) = time;
  MarkEvalRange(m_dRangePoint1, m_dRangePoint2, m_nRangeClicks);
  if (m_nRangeClicks == 1) return;
  if (m_dRangePoint1 > m_dRangePoint2) std::swap(m_dRangePoint1, m_dRangePoint2);
  ShowRangeEvaluating();
  m_bRangePending = true;
  // A running evaluation reports its end; the range starts from there.
  if (!IsEngineBusy()) StartPendingRange();
}

void CEscalatorViewDlg::StartPendingRange() {
  if (!m_bRangePending || m_bClosing) return;
  // The end message comes from the worker's last steps: let it finish before the next start.
  if (IsEngineBusy()) m_evaluator.StopEvaluation();
  m_bRangePending = false;
  // The end of the previous evaluation has shown its outcome meanwhile.
  ShowRangeEvaluating();
  m_evaluator.StartEvaluation(EscalatorMode(), m_measurement.project.escalator_angle, m_dRangePoint1, m_dRangePoint2);
}

void CEscalatorViewDlg::ShowRangeEvaluating() {
  SetStatus(kIconBusy, UiTextOfId(kRideTextEvaluating), true, true);
  for (int id : kEscalatorViewEvaluationButtons)
    if (QWidget* control = Control(id)) control->setEnabled(false);
}
