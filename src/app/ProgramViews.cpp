#include "app/ProgramViews.h"

#include "app/CAdminDlg.h"
#include "app/CRideImportConverter.h"
#include "app/CMySensorsDlg.h"
#include "app/CQuillonDlg.h"
#include "app/CVantoriFreqTool.h"
#include "app/CViewRegistry.h"
#include "charts/CChartViewDlg.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/CEscalatorSoundDlg.h"
#include "escalator/CEscalatorViewDlg.h"
#include "escalator/EscalatorRecordingQuestion.h"
#include "evaluation/CISO8041CalcDlg.h"
#include "evaluation/EvaluationThreads.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/NadrTestSetup.h"
#include "nadr/olddb/CNadr1ImportDlg.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "pages/CBRKForceDlg.h"
#include "pages/CBatchProcessingDlg.h"
#include "pages/CMeasurementDlg.h"
#include "pages/CPV12Dlg.h"
#include "pages/CTAVDlg.h"
#include "pages/CVR3Dlg.h"
#include "projects/CLimitDlg.h"
#include "projects/CProjectDlg.h"
#include "platform/WindowMessages.h"
#include "rideanalyser/CGKLimitDlg.h"
#include "rideanalyser/CGKSplashScreenDlg.h"
#include "rideanalyser/CGKTempCalibDlg.h"
#include "rideanalyser/RideMonGlobals.h"
#include "rideanalyser/RideMonReplayUi.h"
#include "reports/CLoadReportPrinter.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/CYXViewDlg.h"
#include "rideview/RideReportCallbacks.h"
#include "wearmonitor/CProjectCloudJobs.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/WearReport.h"
#include "platform/PlatformTexts.h"
#include "core/LanguageStrings.h"

// One registration per open message, made as each view joins the program:
//   registry.Register(WM_OPEN_CHART_VIEW, [](const VIEWREQUEST& request, QWidget* parent) { ... });
// Open messages: WM_OPEN_CHART_VIEW, WM_OPEN_RIDE_VIEW, WM_OPEN_YX_VIEW, WM_OPEN_ESCALATOR_VIEW,
// WM_OPEN_NADR_VIEW, WM_OPEN_NADR_HYD_VIEW, WM_OPEN_ESCALATOR_CAMPAIGN, WM_OPEN_ESCALATOR_SOUND,
// WM_OPEN_BATCH, WM_OPEN_OSTREL_REPORT, WM_OPEN_ONLINE_MEAS, WM_OPEN_FORCE, WM_OPEN_LIMIT_SETS,
// WM_OPEN_MY_SENSORS (the sensor list), WM_OPEN_NADR_IMPORT, WM_OPEN_FREQ_TOOL (the rope and car
// natural-frequency check).
// The device pages take their fixed places in the main window the same way:
//   registry.RegisterPage(CQuillonDlg::PAGE_TAV, [](QWidget* parent) { ... });
// The administration page's tool dialogs join the same way, through CAdminDlg::Tools():
//   CAdminDlg::Tools().fenwynLimits = [](QWidget* owner) { ... run the dialog modally ... };
namespace {

// A ride view (or a view built on it) of the request's measurement.
template <typename View>
std::unique_ptr<QWidget> OpenRideViewOf(const VIEWREQUEST& request, QWidget* parent) {
  if (!request.pRef) return nullptr;
  auto view = std::make_unique<View>(parent);
  view->SetMeasurement(*request.pRef);
  view->OnInitDialog();
  return view;
}

// The hydraulic inspection view of the request's measurement; the tree item follows the
// view's initialisation, so filling the panel renames nothing.
std::unique_ptr<QWidget> OpenNadrHydView(const VIEWREQUEST& request, QWidget* parent) {
  if (!request.pRef) return nullptr;
  auto view = std::make_unique<CNADRHydViewDlg>(*request.pRef, parent);
  view->OnInitDialog();
  view->SetTreeItem(request.wParam);
  return view;
}

}  // namespace

void RegisterProgramViews() {
  InstallEvaluationBodies();
  // Looked up when a window of the platform opens, so that they follow the language loaded
  // after this call.
  SetPlatformTextSource([](int id) { return UiTextOfId(id); });
  InstallRideMonReplay();
  RegisterEscalatorRecordingQuestion();
  RegisterRideImportConverter();
  RegisterRideMonitorState();
  RegisterLoadReportPrinter();
  RegisterWearReportPrinter();
  CProjectCloudJobs::Register();
  RegisterRideReportCallbacks();

  CViewRegistry& registry = CViewRegistry::Program();
  registry.Register(WM_OPEN_CHART_VIEW, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    if (!request.pRef) return nullptr;
    return std::make_unique<CChartViewDlg>(*request.pRef, parent);
  });
  registry.Register(WM_OPEN_BATCH, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    if (!request.pRef) return nullptr;
    return std::make_unique<CBatchProcessingDlg>(*request.pRef, parent);
  });
  // An inspection measurement opens the view of its lift kind: a hydraulic lift (PROJDATA.TML's
  // "ElevatorType" 1 or 2) the hydraulic view, which keeps the request's tree item.
  registry.Register(WM_OPEN_NADR_VIEW, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    if (!request.pRef) return nullptr;
    if (IsHydraulicNadrMeasurement(request.pRef->path)) return OpenNadrHydView(request, parent);
    return std::make_unique<CNADRA17ViewDlg>(*request.pRef, parent);
  });
  // A new hydraulic test set made by the project page.
  registry.Register(WM_OPEN_NADR_HYD_VIEW, OpenNadrHydView);
  registry.Register(WM_OPEN_RIDE_VIEW, OpenRideViewOf<CMorvaskViewDlg>);
  // A recording of the lift inspection measuring device (kind 11, not a raw ".cal" file).
  registry.Register(WM_OPEN_YX_VIEW, OpenRideViewOf<CYXViewDlg>);
  // A handrail or step recording of an escalator measurement set (tree kinds 13 and 14).
  registry.Register(WM_OPEN_ESCALATOR_VIEW, OpenRideViewOf<CEscalatorViewDlg>);
  // The limit-set editor works on the project page's database.
  registry.Register(WM_OPEN_LIMIT_SETS, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    auto* projects = request.pMainWnd == nullptr
                         ? nullptr
                         : qobject_cast<CProjectDlg*>(request.pMainWnd->Page(CQuillonDlg::PAGE_PROJECT));
    if (projects == nullptr) return nullptr;
    auto view = std::make_unique<CLimitDlg>(projects->Database(), parent);
    view->OnInitDialog();
    return view;
  });
  registry.Register(
      WM_OPEN_ESCALATOR_CAMPAIGN,
      [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
        if (!request.pRef) return nullptr;
        auto view = std::make_unique<CEscalatorCampaignDlg>(*request.pRef, request.wParam, parent);
        view->OnInitDialog();
        return view;
      },
      [](const VIEWREQUEST& request) { return CEscalatorCampaignDlg::TabTitle(*request.pRef); });
  // An unreadable sound file leaves its tab without texts and table.
  registry.Register(WM_OPEN_ESCALATOR_SOUND, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    if (!request.pRef) return nullptr;
    auto view = std::make_unique<CEscalatorSoundDlg>(*request.pRef, parent);
    view->OnInitDialog();
    return view;
  });
  registry.Register(WM_OPEN_OSTREL_REPORT, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    if (!request.pRef) return nullptr;
    auto view = std::make_unique<CQVReportDlg>(*request.pRef, parent);
    view->OnInitDialog();
    return view;
  });
  // A project-name request: lParam the project number.
  registry.Register(WM_OPEN_ONLINE_MEAS, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    auto view = std::make_unique<CMeasurementDlg>(static_cast<int>(request.lParam), parent);
    view->OnInitDialog();
    return view;
  });
  // A project-name request: lParam the project number.
  registry.Register(WM_OPEN_FORCE, [](const VIEWREQUEST& request, QWidget* parent) -> std::unique_ptr<QWidget> {
    auto view = std::make_unique<CBRKForceDlg>(static_cast<int>(request.lParam), parent);
    view->OnInitDialog();
    return view;
  });
  registry.Register(WM_OPEN_MY_SENSORS, [](const VIEWREQUEST&, QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CMySensorsDlg>(parent);
  });
  registry.Register(WM_OPEN_NADR_IMPORT, [](const VIEWREQUEST&, QWidget* parent) -> std::unique_ptr<QWidget> {
    auto view = std::make_unique<CNadr1ImportDlg>(parent);
    view->OnInitDialog();
    return view;
  });
  registry.Register(WM_OPEN_FREQ_TOOL, [](const VIEWREQUEST&, QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CVantoriFreqTool>(parent);
  });

  // The device pages of the main window.
  registry.RegisterPage(CQuillonDlg::PAGE_TAV, [](QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CTAVDlg>(parent);
  });
  registry.RegisterPage(CQuillonDlg::PAGE_VR3, [](QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CVR3Dlg>(parent);
  });
  registry.RegisterPage(CQuillonDlg::PAGE_NADR, [](QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CNadrDOVDlg>(parent);
  });
  registry.RegisterPage(
      CQuillonDlg::PAGE_PV12,
      [](QWidget* parent) -> std::unique_ptr<QWidget> { return std::make_unique<CPV12Dlg>(parent); },
      &CPV12Dlg::RemoveKilledWorkFolders);

  CAdminDlg::Tools().iso8041Calc = [](QWidget* owner) {
    CISO8041CalcDlg dlg(owner);
    dlg.exec();
  };
  CAdminDlg::Tools().fenwynLimits = [](QWidget* owner) {
    CGKLimitDlg dlg(owner);
    dlg.DoModal();
  };
  CAdminDlg::Tools().fenwynTempCalib = [](QWidget* owner, int port) {
    CGKTempCalibDlg dlg(port, owner);
    dlg.DoModal();
  };
  CAdminDlg::Tools().fenwynSplashScreen = [](QWidget* owner, int port) {
    CGKSplashScreenDlg dlg(port, owner);
    dlg.DoModal();
  };
}
