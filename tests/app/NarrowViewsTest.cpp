// The escalator campaign and sound views, the wear report page and the ride view's frequency
// panel in the room a 1366x768 laptop leaves them (the right pane, about 690 px wide) and in a
// wide pane, in English and in German: no widget outside, no text cut, and every caption edit
// the program fills shows its whole text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "EscalatorTestRecordings.h"
#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "SyntheticRide.h"
#include "ScreenTextCheck.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/CEscalatorSoundDlg.h"
#include "escalator/EscalatorSoundCheck.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "support/WaitUntil.h"
#include "wearmonitor/CQVReportDlg.h"

namespace {
// The right pane of the main window at 1366x768, and the pane of a wide screen.
const QSize kNarrowPane(690, 670);
const QSize kWidePane(1300, 670);

class NarrowViews : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(LoadScreenLanguage(QString::fromLatin1(GetParam()), m_texts));
    ASSERT_TRUE(m_dir.isValid());
    m_campaign = escalatortest::MakeCampaign(m_dir.path());
    ASSERT_FALSE(m_campaign.isEmpty());
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }

  // The faults of `view` shown in a window of each pane size (its layout gives the view the
  // whole window): a view that needs more room than the pane widens the window past it.
  QStringList FaultsInPanes(QWidget& view, const std::function<void()>& beforeCheck = {}) {
    QStringList faults;
    for (const QSize& pane : {kNarrowPane, kWidePane}) {
      QWidget window;
      window.setWindowTitle(QStringLiteral("%1x%2").arg(pane.width()).arg(pane.height()));
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(&view);
      window.resize(pane);
      window.show();
      QApplication::processEvents();
      if (beforeCheck) beforeCheck();
      QApplication::processEvents();
      if (window.width() > pane.width())
        faults << QStringLiteral("too wide: needs %1 px in the pane of %2 px").arg(window.width()).arg(pane.width());
      faults << ScreenFaults(&window, m_texts);
      layout->removeWidget(&view);
      view.setParent(nullptr);
    }
    return faults;
  }

  static std::string Lines(const QStringList& faults) { return faults.join(QLatin1Char('\n')).toStdString(); }

  SCREENTEXTS m_texts;
  QTemporaryDir m_dir;
  QString m_campaign;
};

TEST_P(NarrowViews, CampaignViewWithItsRecordingsFitsThePane) {
  InstallEvaluationBodies();
  escalatortest::RECORDING steps;
  steps.direction = 0;
  escalatortest::RECORDING handrail = steps;
  handrail.mask = 0x1;
  handrail.side = 0;
  handrail.id = QStringLiteral("HANDRAIL");
  const QDir folder(m_campaign);
  ASSERT_TRUE(escalatortest::WriteRecording(folder.filePath("Steps/00000001.TML"), steps));
  ASSERT_TRUE(escalatortest::WriteRecording(folder.filePath("Handrail/00000002.TML"), handrail));
  MEASUREMENTREF ref;
  ref.path = escalatortest::HeaderPath(m_campaign);
  ref.kind = 12;
  ref.project.escalator_angle = 30.0;
  ref.project.escalator_direction = 2;
  CEscalatorCampaignDlg view(ref, 1);
  ASSERT_TRUE(view.OnInitDialog());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsEvaluationDone(); }, testsupport::kHangTimeoutMs));
  const QStringList faults = FaultsInPanes(view);
  EXPECT_TRUE(faults.isEmpty()) << Lines(faults);
}

TEST_P(NarrowViews, SoundViewFitsThePaneWithEachMethod) {
  ASSERT_TRUE(escalatortest::WriteCompleteSound(m_campaign));
  MEASUREMENTREF ref;
  ref.path = escalatortest::SoundPath(m_campaign);
  ref.kind = 15;
  CEscalatorSoundDlg view(ref);
  ASSERT_TRUE(view.OnInitDialog());
  for (int method : {ESCSOUND_RIDE_QUALITY, ESCSOUND_ISO11201, ESCSOUND_ISO11205}) {
    view.OnMethodChosen(method);
    const QStringList faults = FaultsInPanes(view);
    EXPECT_TRUE(faults.isEmpty()) << "method " << method << "\n" << Lines(faults);
  }
}

TEST_P(NarrowViews, WearReportPageFitsThePane) {
  CQVReportDlg view(MEASUREMENTREF{});
  view.OnInitDialog();
  const QStringList faults = FaultsInPanes(view);
  EXPECT_TRUE(faults.isEmpty()) << Lines(faults);
}

// The frequency panel beside the spectrum shows the two free parts' captions ("Free dia. (car
// speed)") whole, not only their ends.
TEST_P(NarrowViews, RideViewFrequencyPanelShowsItsCaptionsWhole) {
  RIDEVIEWFIXTURE f(QStringLiteral("/nonexistent/ride.tml"));
  f.FillRawAxes(3000, 0.01, [](int, uint32_t) { return 0.0; });
  CRideViewProbe& view = *f.view;
  const QStringList faults = FaultsInPanes(view, [&view] {
    if (!view.m_bSpectrumShown) view.OnFrequencyAnalysis();
  });
  view.setParent(&f.main);
  EXPECT_TRUE(faults.isEmpty()) << Lines(faults);
}

// An evaluated ride: each chart's legend stands outside its plot, so that it covers neither
// the curves nor the result caption drawn at the plot's top ("0-Pk: 0.061").
TEST_P(NarrowViews, RideViewLegendsLeaveThePlotsFree) {
  InstallEvaluationBodies();
  const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
  std::vector<double> z(ride.z.size()), fast(6 * ride.z.size(), 0.0);
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = ride.z[i] + ridetest::kGravity;
  const QString path = m_dir.filePath(QStringLiteral("ride.tml"));
  ASSERT_TRUE(ridetest::WriteVR3Samples(path, 0x7, ride.x, ride.y, z, fast));
  RIDEVIEWFIXTURE f(path);
  ASSERT_TRUE(WaitForRideEvaluation(*f.view));
  CRideViewProbe& view = *f.view;
  const QStringList faults = FaultsInPanes(view);
  view.setParent(&f.main);
  QStringList covered;
  for (const QString& fault : faults)
    if (fault.startsWith(QLatin1String("covered")) || fault.contains(QLatin1String("legend"))) covered << fault;
  EXPECT_TRUE(covered.isEmpty()) << Lines(covered);
}

INSTANTIATE_TEST_SUITE_P(Languages, NarrowViews, ::testing::Values("en", "de"));
}  // namespace
