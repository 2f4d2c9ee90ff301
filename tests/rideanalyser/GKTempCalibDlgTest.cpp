// The temperature calibration dialog against the ride analyser's simulator on a
// pseudo-terminal, with the program clock sped up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/UiTextsForTest.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CGKTempCalibDlg.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"

namespace {
constexpr int kTempCalibPort = 12;
constexpr int kTempCalibNoDevicePort = 96;  // mapped to nothing
const QString kStillRunning = QStringLiteral("Measurement still running!");
const QString kNoFactors = QStringLiteral("No valid calibration factors available!");

// 20 °C up to `top`, `framesPerDegree` frames a degree, with whole-digit drifts 3, -1, 2.
SIMCALIBRUN CalibRamp(int16_t top, int framesPerDegree = 150) {
  return SIMCALIBRUN::Warming(20, top, framesPerDegree, {3.0, -1.0, 2.0});
}

class GKTempCalibDlg : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kTempCalibPort);
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return m_nAnswer;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().remove("SerialPorts");
  }

  // Lets the dialog handle its messages until `done` holds.
  static bool RunUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done); }
  bool HasBox(const QString& text) const {
    return std::any_of(m_boxes.begin(), m_boxes.end(), [&](const MESSAGEBOXREQUEST& b) { return b.strText == text; });
  }
  static QString Text(CGKTempCalibDlg& dlg, int id) { return qobject_cast<QLabel*>(dlg.Control(id))->text(); }
  static bool Enabled(CGKTempCalibDlg& dlg, int id) { return dlg.Button(id)->isEnabled(); }
  bool Sent(const std::string& text) const {
    const std::vector<uint8_t> bytes = m_sim.Received();
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }
  // Waits until the device has stopped streaming and its last frames are in the port's input
  // queue, as they are long before a user presses the next button: the next exchange's purge
  // then discards them.
  bool SettleAfterRun() {
    return RunUntil([&] { return m_sim.IsStreamQuiet() && m_pty.HasHandedOverAll(); });
  }
  // Presses Start with program time on the slow clock until the device has read the start and
  // its first frames wait in the port's input queue, so that a loaded machine cannot let the
  // run's wait for them pass; the stream then runs at the test's speed. A run whose device
  // sends nothing is started at the test's speed: its wait is meant to run out.
  bool StartRun(CGKTempCalibDlg& dlg, bool sends = true) {
    if (!sends) {
      dlg.Button(CGKTempCalibDlg::IDC_START)->click();
      return true;
    }
    const int starts = m_sim.StreamStarts();
    const testsupport::CAnsweredClockScope answered;
    dlg.Button(CGKTempCalibDlg::IDC_START)->click();
    return RunUntil(
        [&] { return m_sim.StreamStarts() > starts && m_sim.HasSentFirstBatch() && m_pty.HasHandedOverAll(); });
  }
  // Starts a run and waits until it is done (Start enabled again) or a box came.
  bool StartAndWait(CGKTempCalibDlg& dlg, bool sends = true) {
    return StartRun(dlg, sends) &&
           RunUntil([&] { return !m_boxes.empty() || Enabled(dlg, CGKTempCalibDlg::IDC_START); });
  }

  // Presses a button whose exchanges are all answered (write, reset) on the slow clock, so
  // that a loaded machine does not let a reply's time-out pass.
  static void PressOnTheAnsweredClock(CGKTempCalibDlg& dlg, int id) {
    const testsupport::CAnsweredClockScope answered;
    dlg.Button(id)->click();
  }

  CClockSpeedScope m_speed{25.0};
  CSimFenwyn m_sim;
  CSimPty m_pty{m_sim};
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_nAnswer = IDOK;
};
}  // namespace

TEST_F(GKTempCalibDlg, RampOfSixDegreesIsCalibratedShownAndWritten) {
  m_sim.SetCalibRun(SIMCALIBRUN::Warming(20, 26, 2100, {3.5, -1.25, 0.8}, 1.0));
  CGKTempCalibDlg dlg(kTempCalibPort);
  // Nothing shown before the first refresh.
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_TEMPERATURE), QStringLiteral("- "));
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X), QStringLiteral("- "));
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_DELTA), QString());
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_START));
  EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_STOP));

  ASSERT_TRUE(StartRun(dlg));
  EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_START));
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_STOP));
  EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_WRITE));
  // A refresh shows the delta to the reference, which came with the first frame (20 °C). A
  // slow user-interface thread may see a later refresh first, so the delta is checked against
  // the temperature shown with it.
  ASSERT_TRUE(RunUntil([&] { return !Text(dlg, CGKTempCalibDlg::IDC_DELTA).isEmpty(); }));
  bool isNumber = false;
  const int shownTemperature = Text(dlg, CGKTempCalibDlg::IDC_TEMPERATURE).toInt(&isNumber);
  ASSERT_TRUE(isNumber);
  EXPECT_GE(shownTemperature, 20);
  EXPECT_LE(shownTemperature, 26);
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_DELTA), QStringLiteral("Delta = %1 °C").arg(shownTemperature - 20));
  // (The factors a refresh shows while the run goes on are checked with a run that cannot end,
  // below: this one may have ended before its first refresh is seen.)

  ASSERT_TRUE(RunUntil([&] { return !m_boxes.empty() || Enabled(dlg, CGKTempCalibDlg::IDC_START); }));
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_FALSE(dlg.IsRunning());
  EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_STOP));
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_WRITE));
  ASSERT_TRUE(dlg.Factors()[0] && dlg.Factors()[1] && dlg.Factors()[2]);
  const std::array<double, 3> factors = {*dlg.Factors()[0], *dlg.Factors()[1], *dlg.Factors()[2]};
  EXPECT_NEAR(factors[0], 3.5, 0.01);
  EXPECT_NEAR(factors[1], -1.25, 0.01);
  EXPECT_NEAR(factors[2], 0.8, 0.01);
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X), QLocale().toString(factors[0], 'f', 3));
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_DELTA), QStringLiteral("Delta = 5 °C"));

  // The device stops streaming once it has read the stop command.
  ASSERT_TRUE(SettleAfterRun());
  EXPECT_TRUE(Sent("stop_calibTemp\r"));
  PressOnTheAnsweredClock(dlg, CGKTempCalibDlg::IDC_WRITE);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("Calibration factors successfully written to the Fenwyn device!"));
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(m_sim.CalibFactors(), (std::array<float, 3>{float(factors[0]), float(factors[1]), float(factors[2])}));
}

TEST_F(GKTempCalibDlg, StopBeforeFiveDegreesAbortsAndLeavesNoFactors) {
  m_sim.SetCalibRun(CalibRamp(22));  // stops rising at 22 °C
  CGKTempCalibDlg dlg(kTempCalibPort);
  ASSERT_TRUE(StartRun(dlg));
  ASSERT_TRUE(RunUntil([&] { return Text(dlg, CGKTempCalibDlg::IDC_TEMPERATURE) == QStringLiteral("22"); }));
  // A refresh of a run that has no factors yet shows none.
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X + axis), QStringLiteral("-")) << axis;
  dlg.Button(CGKTempCalibDlg::IDC_STOP)->click();
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_START));
  EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_STOP));
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_WRITE));
  ASSERT_TRUE(RunUntil([&] { return !m_boxes.empty(); }));
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("A temperature difference of 5C° is needed!\nCalibration aborted"));
  EXPECT_EQ(m_boxes[0].strCaption, QStringLiteral("Error"));
  // The device stops streaming once it has read the stop command.
  EXPECT_TRUE(RunUntil([&] { return !m_sim.IsStreaming(); }));

  dlg.Button(CGKTempCalibDlg::IDC_WRITE)->click();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].strText, kNoFactors);
  EXPECT_FALSE(Sent("set_calibTemp="));
}

TEST_F(GKTempCalibDlg, FailedRunsShowTheirBoxAndHoldTheDialogUntilStop) {
  struct CASE {
    const char* name;
    SIMCALIBRUN run;
    QString box;
    bool sends;  // the device sends bytes after the start
  };
  SIMCALIBRUN silent = CalibRamp(25);
  silent.stopAfterBytes = 0;
  SIMCALIBRUN noEnd = CalibRamp(25);
  noEnd.form = SIMCALIBRUN::FORM::NoFrameEnd;
  noEnd.stopAfterBytes = 200;
  SIMCALIBRUN jump = CalibRamp(25);
  jump.temperatures = {{20, 150}, {25, 1}};  // straight to five degrees: bins 1..4 stay empty
  const CASE cases[] = {
      {"silence", silent, QStringLiteral("No data received from Fenwyn!"), false},
      {"no frame end", noEnd, QStringLiteral("Unable to sync to Fenwyn data!"), true},
      {"jump", jump, QStringLiteral("Best fit failed for X axis!"), true},
  };
  for (const CASE& c : cases) {
    m_boxes.clear();
    m_sim.SetCalibRun(c.run);
    const int starts = m_sim.StreamStarts();
    CGKTempCalibDlg dlg(kTempCalibPort);
    ASSERT_TRUE(StartAndWait(dlg, c.sends)) << c.name;
    ASSERT_EQ(m_boxes.size(), 1u) << c.name;
    EXPECT_EQ(m_boxes[0].strText, c.box) << c.name;
    // The run flag stays set: Close, Escape and the close box are refused.
    EXPECT_TRUE(dlg.IsRunning()) << c.name;
    EXPECT_FALSE(Enabled(dlg, CGKTempCalibDlg::IDC_WRITE)) << c.name;
    dlg.show();
    dlg.Button(CGKTempCalibDlg::IDC_CLOSE)->click();
    dlg.reject();
    EXPECT_FALSE(dlg.close()) << c.name;
    EXPECT_TRUE(dlg.isVisible()) << c.name;
    ASSERT_EQ(m_boxes.size(), 4u) << c.name;
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(m_boxes[i].strText, kStillRunning) << c.name;
    dlg.Button(CGKTempCalibDlg::IDC_STOP)->click();
    // A run whose wait for data ran out may have ended before the device took the start.
    EXPECT_TRUE(RunUntil([&] { return m_sim.StreamStarts() > starts && !m_sim.IsStreaming(); })) << c.name;
    dlg.Button(CGKTempCalibDlg::IDC_WRITE)->click();
    EXPECT_EQ(m_boxes.back().strText, kNoFactors) << c.name;
    EXPECT_FALSE(Sent("set_calibTemp=")) << c.name;
    EXPECT_TRUE(dlg.close()) << c.name;
    QCoreApplication::processEvents();
  }
}

TEST_F(GKTempCalibDlg, CloseAndResetAreRefusedWhileTheWorkerRuns) {
  m_sim.SetCalibRun(CalibRamp(22));
  CGKTempCalibDlg dlg(kTempCalibPort);
  dlg.show();
  ASSERT_TRUE(StartRun(dlg));
  ASSERT_TRUE(RunUntil([&] { return !Text(dlg, CGKTempCalibDlg::IDC_DELTA).isEmpty(); }));
  dlg.Button(CGKTempCalibDlg::IDC_CLOSE)->click();
  EXPECT_TRUE(dlg.isVisible());
  // Reset would write into the stream and close the port under the worker.
  m_nAnswer = IDYES;
  dlg.Button(CGKTempCalibDlg::IDC_RESET)->click();
  ASSERT_EQ(m_boxes.size(), 3u);  // Close, the question, the refusal
  EXPECT_EQ(m_boxes[0].strText, kStillRunning);
  EXPECT_EQ(m_boxes[1].strText, QStringLiteral("Reset the Fenwyn calibration data?"));
  EXPECT_EQ(m_boxes[2].strText, kStillRunning);
  EXPECT_FALSE(Sent("set_calibTemp="));
  // The destructor ends the run: Stop is pressed after the dialog has gone.
}

TEST_F(GKTempCalibDlg, ResetWritesZerosKeepsTheShownFactorsAndWriteStillWorks) {
  m_sim.SetCalibRun(CalibRamp(25));
  CGKTempCalibDlg dlg(kTempCalibPort);
  ASSERT_TRUE(StartAndWait(dlg));
  ASSERT_TRUE(m_boxes.empty());
  const auto factors = dlg.Factors();
  ASSERT_TRUE(factors[0] && factors[1] && factors[2]);
  EXPECT_NEAR(*factors[0], 3.0, 1e-9);
  // A slope of exactly -1 digit per °C is a factor like any other.
  EXPECT_NEAR(*factors[1], -1.0, 1e-9);
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X + 1), QLocale().toString(-1.0, 'f', 3));
  const QString shownX = Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X);

  ASSERT_TRUE(SettleAfterRun());
  m_nAnswer = IDYES;
  PressOnTheAnsweredClock(dlg, CGKTempCalibDlg::IDC_RESET);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].strText, QStringLiteral("Calibration factors of the Fenwyn device successfully reset!"));
  EXPECT_EQ(m_sim.CalibFactors(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(dlg.Factors(), factors);
  EXPECT_EQ(Text(dlg, CGKTempCalibDlg::IDC_FACTOR_X), shownX);

  // Reset closed the port; Write opens it again.
  m_nAnswer = IDOK;
  PressOnTheAnsweredClock(dlg, CGKTempCalibDlg::IDC_WRITE);
  ASSERT_EQ(m_boxes.size(), 3u);
  EXPECT_EQ(m_boxes[2].strText, QStringLiteral("Calibration factors successfully written to the Fenwyn device!"));
  EXPECT_EQ(m_sim.CalibFactors(), (std::array<float, 3>{3.0f, -1.0f, 2.0f}));

  // A No leaves the device alone.
  m_nAnswer = IDNO;
  dlg.Button(CGKTempCalibDlg::IDC_RESET)->click();
  EXPECT_EQ(m_boxes.size(), 4u);
  EXPECT_EQ(m_sim.CalibFactors(), (std::array<float, 3>{3.0f, -1.0f, 2.0f}));
}

TEST_F(GKTempCalibDlg, NoDeviceOnThePortIsReported) {
  CGKTempCalibDlg dlg(kTempCalibNoDevicePort);
  dlg.Button(CGKTempCalibDlg::IDC_START)->click();
  m_nAnswer = IDYES;
  dlg.Button(CGKTempCalibDlg::IDC_RESET)->click();
  ASSERT_EQ(m_boxes.size(), 3u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("Unable to connect to Fenwyn!"));
  EXPECT_EQ(m_boxes[2].strText, QStringLiteral("Unable to connect to Fenwyn!"));
  EXPECT_FALSE(dlg.IsRunning());
  EXPECT_TRUE(Enabled(dlg, CGKTempCalibDlg::IDC_START));
}
