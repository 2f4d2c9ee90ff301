// Opens the campaign tab on a campaign of two step recordings, one handrail recording (one of
// each direction and side, one step recording without Y) and complete sound data, lets the
// evaluation finish and saves the tab as a picture, to look at:
//   escalator_campaign_shot OUT.png
// It also stays on screen for a moment when a display is there (xvfb-run + import).
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "evaluation/EvaluationThreads.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  if (!LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))) return 2;
  InstallEvaluationBodies();

  QTemporaryDir dir;
  const QString campaign = escalatortest::MakeCampaign(dir.path());
  if (campaign.isEmpty()) return 1;
  escalatortest::RECORDING up;
  up.direction = 0;
  up.id = QStringLiteral("Step up");
  escalatortest::RECORDING down = up;
  down.direction = 1;
  down.id = QStringLiteral("Step down");
  escalatortest::RECORDING noY = up;
  noY.mask = 0x5;
  noY.id = QStringLiteral("Step no Y");
  escalatortest::RECORDING handrail = up;
  handrail.mask = 0x1;
  handrail.side = 0;
  handrail.id = QStringLiteral("Handrail L");
  const QDir folder(campaign);
  if (!escalatortest::WriteRecording(folder.filePath("Steps/00000001.TML"), up) ||
      !escalatortest::WriteRecording(folder.filePath("Steps/00000002.TML"), down) ||
      !escalatortest::WriteRecording(folder.filePath("Steps/00000003.TML"), noY) ||
      !escalatortest::WriteRecording(folder.filePath("Handrail/00000004.TML"), handrail) ||
      !escalatortest::WriteCompleteSound(campaign))
    return 1;

  QWidget main;
  main.resize(1400, 800);
  MEASUREMENTREF ref;
  ref.path = escalatortest::HeaderPath(campaign);
  ref.kind = 12;
  ref.project.escalator_angle = 30.0;
  ref.project.escalator_direction = 2;
  main.setWindowTitle(CEscalatorCampaignDlg::TabTitle(ref));
  auto* tab = new CEscalatorCampaignDlg(ref, 1, &main);
  tab->OnInitDialog();
  static_cast<QLineEdit*>(tab->Control(CEscalatorCampaignDlg::IDC_COMPANY1))->setText(QStringLiteral("Lift Service Ltd"));
  static_cast<QLineEdit*>(tab->Control(CEscalatorCampaignDlg::IDC_MANUFACTURER))->setText(QStringLiteral("Stairmaker"));
  tab->resize(main.size());
  main.show();
  if (!QTest::qWaitFor([&] { return tab->IsEvaluationDone(); }, 60000)) return 3;
  QApplication::processEvents();
  const bool saved = main.grab().save(QString::fromLocal8Bit(argv[1]));
  QTest::qWait(3000);  // stays on screen for a grabber of the whole display
  return saved ? 0 : 1;
}
