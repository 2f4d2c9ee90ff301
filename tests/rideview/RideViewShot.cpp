// Opens the ride view on a synthetic recording (rest, 20 m up, rest, 20 m down, rest, with
// offsets, drift, horizontal vibration and noise, the sensor slightly tilted), lets the
// evaluation finish (the view then shows the first travel with its results) and saves the
// view as a picture, to look at:
//   ride_view_shot OUT.png [spectrum] [filter] [boundaries] [estop] [yx] [de] [laptop|pane]
// With "spectrum" the Z chart is maximised and the frequency analysis opened on it; with
// "filter" the axes are low-passed at 5 Hz and a time in the first travel is picked; with
// "boundaries" a range around the first travel is evaluated and its velocity boundaries, a
// value label and the value under the mouse are shown; with "estop" the emergency-stop add-on
// runs (its report goes nowhere); with
// "yx" the ride is the inspection device's binary recording (250 Hz) in that device's view;
// "de" shows the German texts, "laptop" draws the view at 1366x768, "pane" in the room the
// main window's right pane gives it on that screen (690x670).
// It also stays on screen for a moment when a display is there (xvfb-run + import).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "CaldrixRecordingWriter.h"
#include "RideTestFiles.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "rideview/RideReportCallbacks.h"
#include "platform/Messaging.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/CYXViewDlg.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const auto given = [argc, argv](const char* option) {
    for (int i = 2; i < argc; ++i)
      if (QByteArray(argv[i]) == option) return true;
    return false;
  };
  LoadUiTextsFromCatalogue(given("de") ? QStringLiteral(QUILLON_EN_CATALOGUE).replace(QStringLiteral(".en.txt"), QStringLiteral(".de.txt"))
                                       : QStringLiteral(QUILLON_EN_CATALOGUE));
  InstallEvaluationBodies();

  // The synthetic ride at 1000 Hz; the sensor feels gravity, tilted by about 2° about Y.
  const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
  const double tilt = 2.0 * 3.14159265358979 / 180.0;
  std::vector<double> x(ride.z.size()), z(ride.z.size()), fast;
  for (std::size_t i = 0; i < ride.z.size(); ++i) {
    const double vertical = ride.z[i] + ridetest::kGravity;
    x[i] = ride.x[i] * std::cos(tilt) + vertical * std::sin(tilt);
    z[i] = vertical * std::cos(tilt) - ride.x[i] * std::sin(tilt);
  }
  fast.assign(6 * z.size(), 0.0);
  bool yx = false;
  for (int i = 2; i < argc; ++i) yx = yx || QByteArray(argv[i]) == "yx";
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("ride.tml"));
  if (yx) {
    // The device records at 250 Hz: every fourth sample.
    caldrixtest::RECORDING recording;
    for (std::size_t i = 0; i < z.size(); i += 4)
      recording.samples.push_back({static_cast<float>(x[i]), static_cast<float>(ride.y[i]), static_cast<float>(z[i])});
    path = dir.filePath(QStringLiteral("ride.yxr"));
    if (!caldrixtest::WriteRecording(path, recording)) return 1;
  } else if (!ridetest::WriteVR3Samples(path, 0x7, x, ride.y, z, fast)) {
    return 1;
  }

  QWidget main;
  if (given("laptop"))
    main.resize(1366, 768);
  else if (given("pane"))
    main.resize(690, 670);
  else
    main.resize(1400, 900);
  CMorvaskViewDlg* view = yx ? new CYXViewDlg(&main) : new CMorvaskViewDlg(&main);
  MEASUREMENTREF ref;
  ref.path = path;
  ref.kind = yx ? 11 : 7;
  ref.projectName = QStringLiteral("Tower A");
  ref.measName = QStringLiteral("Ride 1");
  ref.project.limitID = 1;
  ref.project.limitSet.limits[0] = 0.3;  // maxhorvib_raw
  ref.project.limitSet.limits[1] = 0.4;  // maxvervibconst_raw
  ref.project.SuspIn = 2, ref.project.SuspOut = 1, ref.project.GearOut = 1, ref.project.GearIn = 1;
  ref.project.DiaTraction = 500.0, ref.project.DiaCWRoller = 100.0;
  view->SetMeasurement(ref);
  view->OnInitDialog();
  view->resize(main.size());
  main.show();
  if (!QTest::qWaitFor([&] { return view->IsDataLoaded() && view->Engine().m_bValid && !view->Engine().m_bBusy; }, 60000)) return 3;
  QTest::qWait(300);  // the evaluation's last messages
  for (int i = 2; i < argc; ++i) {
    if (QByteArray(argv[i]) != "filter") continue;
    view->SetPopupMenuChooser([](const QStringList&, QPoint) { return 1; });
    if (auto* edit = view->findChild<QLineEdit*>(QStringLiteral("ctrl1099"))) edit->setText(QStringLiteral("5"));
    if (auto* button = view->findChild<QAbstractButton*>(QStringLiteral("ctrl1100"))) button->click();
    const CRideEvaluator& engine = view->Engine();
    const double middle = 0.5 * (engine.m_travel[0].nMoveStart + engine.m_travel[0].nMoveEnd) * engine.m_dSamplePeriod;
    PostMessage(view, WM_CHART_CURSOR_TIME, 0, 0, MakeMessagePayload(middle));
  }
  for (int i = 2; i < argc; ++i) {
    if (QByteArray(argv[i]) != "boundaries") continue;
    // A range around the first travel, picked end first; then its velocity boundaries, a value
    // label stepped by two samples and the value under the mouse.
    const CRideEvaluator& engine = view->Engine();
    const double dt = engine.m_dSamplePeriod;
    const double from = engine.m_travel[0].nMoveStart * dt - 2.0;
    const double to = engine.m_travel[0].nMoveEnd * dt + 2.0;
    PostMessage(view, WM_EVAL_RANGE_POINT, 0, 0, MakeMessagePayload(to));
    PostMessage(view, WM_EVAL_RANGE_POINT, 0, 0, MakeMessagePayload(from));
    QTest::qWait(100);
    if (!QTest::qWaitFor([&] { return !view->IsRangeEvaluationQueued() && engine.m_bValid && !engine.m_bBusy; }, 60000)) return 3;
    QTest::qWait(300);
    view->SetPopupMenuChooser([](const QStringList&, QPoint) { return 3; });
    if (auto* button = view->findChild<QAbstractButton*>(QStringLiteral("ctrl1106"))) button->click();
    const double middle = 0.5 * (engine.m_travel[0].nMoveStart + engine.m_travel[0].nMoveEnd) * dt;
    PostMessage(view, WM_CHART_CURSOR_TIME, 0, 0, MakeMessagePayload(middle));
    QTest::qWait(100);
    SendMessage(view, WM_CURSOR_STEP, 1, 1);
    SendMessage(view, WM_CURSOR_STEP, 1, 1);
    PostMessage(view, WM_CHART_VALUE_AT, 0, 0, MakeMessagePayload(std::pair<float, float>(static_cast<float>(middle), 0.042f)));
  }
  for (int i = 2; i < argc; ++i) {
    if (QByteArray(argv[i]) != "estop") continue;
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    RegisterRideReportCallbacks();
    view->SetReportPreview([](const CReportDocument&, QWidget*) {});
    if (auto* button = view->findChild<QAbstractButton*>(QStringLiteral("ctrl1105"))) button->click();
  }
  for (int i = 2; i < argc; ++i) {
    if (QByteArray(argv[i]) != "spectrum") continue;
    PostMessage(view, WM_CHART_DBLCLK, CMorvaskViewDlg::IDC_CHART_Z, 0);
    QTest::qWait(100);
    if (auto* button = view->findChild<QAbstractButton*>(QStringLiteral("ctrl1051"))) button->click();
  }
  QTest::qWait(300);
  const bool saved = main.grab().save(QString::fromLocal8Bit(argv[1]));
  QTest::qWait(3000);  // stays on screen for a grabber of the whole display
  return saved ? 0 : 1;
}
