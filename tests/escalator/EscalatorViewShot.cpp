// Opens the escalator ride view on a step recording, lets the evaluation finish, picks a range
// (re-evaluated between the two picks), shows the RMS vector and saves the view as a picture,
// to look at:
//   escalator_view_shot OUT.png
// It also stays on screen for a moment when a display is there (xvfb-run + import).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorViewDlg.h"
#include "evaluation/EvaluationThreads.h"

namespace {

// Evaluated: the engine is free and the status shows the outcome.
bool EscalatorShotEvaluated(CEscalatorViewDlg& view) {
  return view.IsDataLoaded() && !view.Engine().m_bBusy && !view.IsRangePending() &&
         view.Control(CEscalatorViewDlg::IDC_STATUS_ICON)->property("statusIcon").toInt() != CEscalatorViewDlg::kIconBusy;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  if (!LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))) return 2;
  InstallEvaluationBodies();

  QTemporaryDir dir;
  escalatortest::RECORDING steps;
  steps.positioning = 2;
  steps.direction = 0;
  steps.id = QStringLiteral("Step up");
  const QString path = QDir(dir.path()).filePath(QStringLiteral("00000001.TML"));
  if (!escalatortest::WriteRecording(path, steps)) return 1;

  QWidget main;
  main.resize(1400, 850);
  MEASUREMENTREF ref;
  ref.path = path;
  ref.kind = 7;
  ref.measName = QStringLiteral("00000001.TML");
  ref.projectName = QStringLiteral("Set 1");
  ref.project.escalator_angle = 30.0;
  main.setWindowTitle(ref.measName + QStringLiteral(" | ") + ref.projectName);
  auto* view = new CEscalatorViewDlg(&main);
  view->SetMeasurement(ref);
  view->OnInitDialog();
  view->resize(main.size());
  main.show();
  if (!QTest::qWaitFor([&] { return EscalatorShotEvaluated(*view); }, 60000)) return 3;
  view->OnEvalRangePoint(15.0);
  view->OnEvalRangePoint(4.0);
  if (!QTest::qWaitFor([&] { return EscalatorShotEvaluated(*view); }, 60000)) return 3;
  static_cast<QPushButton*>(view->Control(CEscalatorViewDlg::IDC_VECTOR))->click();
  QApplication::processEvents();
  const bool saved = main.grab().save(QString::fromLocal8Bit(argv[1]));
  QTest::qWait(3000);  // stays on screen for a grabber of the whole display
  return saved ? 0 : 1;
}
