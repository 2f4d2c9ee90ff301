#pragma once
// The ride view on a stand-in main window, for the view's tests: the view is a probe that
// opens the protected handlers and state to the tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "rideview/CMorvaskViewDlg.h"
#include "support/WaitUntil.h"

// The view with its protected parts open to the tests.
class CRideViewProbe : public CMorvaskViewDlg {
public:
  using CMorvaskViewDlg::CMorvaskViewDlg;
  using CMorvaskViewDlg::FillRotatingParts;
  using CMorvaskViewDlg::OnChartCursorMoved;
  using CMorvaskViewDlg::OnChartCursorTime;
  using CMorvaskViewDlg::OnChartDblClk;
  using CMorvaskViewDlg::OnAccelerationChart;
  using CMorvaskViewDlg::OnDistanceChart;
  using CMorvaskViewDlg::OnFirFilterCharts;
  using CMorvaskViewDlg::OnIsoCharts;
  using CMorvaskViewDlg::OnRawDataCharts;
  using CMorvaskViewDlg::OnFrequencyAnalysis;
  using CMorvaskViewDlg::OnNextTravel;
  using CMorvaskViewDlg::OnPrevTravel;
  using CMorvaskViewDlg::m_bChartMaximised;
  using CMorvaskViewDlg::m_bDataLoaded;
  using CMorvaskViewDlg::m_bSpectrumShown;
  using CMorvaskViewDlg::m_bEngineSpeedGiven;
  using CMorvaskViewDlg::m_bShowHarmonics;
  using CMorvaskViewDlg::m_dDiaTraction;
  using CMorvaskViewDlg::m_dFrameEnd;
  using CMorvaskViewDlg::m_dFrameSpeedMean;
  using CMorvaskViewDlg::m_dFrameStart;
  using CMorvaskViewDlg::m_fEngineRpm;
  using CMorvaskViewDlg::m_measurement;
  using CMorvaskViewDlg::m_pFrameEndCursor;
  using CMorvaskViewDlg::m_pFrameStartCursor;
  using CMorvaskViewDlg::m_pHarmonicMarker;
  using CMorvaskViewDlg::m_pPartMarker;
  using CMorvaskViewDlg::m_pSpectrumSerie;
  using CMorvaskViewDlg::m_pSpectrumInfoText;
  using CMorvaskViewDlg::m_rideMonPositions;
  using CMorvaskViewDlg::m_bDiaOptCarGiven;
  using CMorvaskViewDlg::m_bDiaOptRopeGiven;
  using CMorvaskViewDlg::m_dFreqOptCar;
  using CMorvaskViewDlg::m_dFreqOptRope;
  using CMorvaskViewDlg::OnAddSensor;
  using CMorvaskViewDlg::OnViewDataLoaded;
  using CMorvaskViewDlg::OnBoundaries;
  using CMorvaskViewDlg::OnChartValueAt;
  using CMorvaskViewDlg::OnSimulateDeviceAlgorithms;
  using CMorvaskViewDlg::OnEStopAddOn;
  using CMorvaskViewDlg::OnVibrationAddOn;
};

// The main window as far as the view talks to it.
class CRideMainStandIn : public QWidget {
public:
  std::vector<PROJECTRECORD> saved;  // the project's copy as it was asked to be saved
  std::vector<QStringList> savedColumns;  // its columns changed since they were last saved
  std::vector<int> savedMasks;
  std::optional<std::pair<WPARAM, LPARAM>> closed;

private:
  LRESULT OnSave(PROGRAMMESSAGE& msg) {
    if (const auto* copy = msg.Payload<std::shared_ptr<CProjectCopy>>()) {
      saved.push_back((*copy)->Record());
      savedColumns.push_back((*copy)->Unsaved());
    }
    savedMasks.push_back(static_cast<int>(msg.lParam));
    return 0;
  }
  LRESULT OnClosed(WPARAM wParam, LPARAM lParam) {
    closed = std::pair{wParam, lParam};
    return 0;
  }
  CMessageMap m_map{this, {{WM_SAVE_PROJECT_DATA, &CRideMainStandIn::OnSave}, {WM_TAB_CLOSED, &CRideMainStandIn::OnClosed}}};
};

// Runs the events until the condition holds.
inline bool RunEventsUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done); }

// Delivers the posted messages, also those that their handlers post in turn (the redraws of
// the synchronised charts).
inline void DeliverPostedMessages() {
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents();
}

// Lets a loaded view's evaluation run to its end: the engine is valid and idle, and the view
// has heard of it and no longer shows it busy (the worker reports the end only after it has
// cleared its busy flags).
inline bool WaitForRideEvaluation(CMorvaskViewDlg& view) {
  const CRideEvaluator& e = view.Engine();
  const auto shownDone = [&view] {
    const QWidget* icon = view.Control(CMorvaskViewDlg::IDC_STATUS_ICON);
    return icon && icon->property("statusIcon").toInt() != CMorvaskViewDlg::kIconBusy;
  };
  if (!testsupport::WaitUntil([&] { return e.m_bValid && !e.m_bBusy && !e.m_bPeaksBusy && shownDone(); })) return false;
  DeliverPostedMessages();
  QCoreApplication::processEvents();
  return true;
}

struct RIDEVIEWFIXTURE {
  CRideMainStandIn main;
  CRideViewProbe* view = nullptr;

  explicit RIDEVIEWFIXTURE(const QString& path = QStringLiteral("/nonexistent/ride.tml"), PROJECTRECORD project = {}) {
    main.resize(1000, 800);
    view = new CRideViewProbe(&main);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.projectName = QStringLiteral("Tower A");
    ref.measName = QStringLiteral("Ride 1");
    ref.kind = 7;
    ref.project = project;
    view->SetMeasurement(ref);
    view->OnInitDialog();
    view->resize(1000, 800);
  }
  ~RIDEVIEWFIXTURE() {
    if (view->IsLoaderRunning()) SendMessage(view, WM_TAB_CLOSE, 0, 0);
    RunEventsUntil([this] { return !view->IsLoaderRunning(); });
  }

  // An engine of n samples at dt with the raw axes filled by value(i).
  void FillRawAxes(uint32_t n, double dt, const std::function<double(int, uint32_t)>& value) {
    CRideEvaluator& engine = view->Engine();
    engine.Allocate(n);
    engine.m_dSamplePeriod = dt;
    for (uint32_t i = 0; i < n; ++i) {
      engine.m_pAccX[i] = value(0, i);
      engine.m_pAccY[i] = value(1, i);
      engine.m_pAccZ[i] = value(2, i);
    }
    engine.m_nCountX = engine.m_nCountY = engine.m_nCountZ = n;
  }
};

