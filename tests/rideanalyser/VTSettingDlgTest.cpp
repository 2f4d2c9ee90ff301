// The replay's settings dialog, alone and as the engine's replay shows it from its thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "ModalDialog.h"
#include "ReplaySummaryRows.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CVTSettingDlg.h"
#include "rideanalyser/RideMonReplay.h"
#include "rideanalyser/RideMonReplayUi.h"
#include "support/WaitUntil.h"

namespace {

// Formats a number with six significant digits in the current locale, so the expected text has the
// same decimal separator as the field: 0.75 reads "0,75" under a German locale.
QString Shown(double v) { return QLocale().toString(v, 'g', 6); }

// Base for the dialog tests: English texts, a profile without stored settings, and message boxes
// that are recorded and answered in code, so no box waits for a user.
class VTSettingDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    QSettings().remove("VT_Settings");
    // Stores the text of each box and answers OK unless a test sets onBox to act while the box is
    // up.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& r) {
      boxes.push_back(r.strText);
      return onBox ? onBox() : IDOK;
    });
  }
  // The hooks are global and outlive the fixture. The box handler captures this, so it has to be
  // removed before the object goes.
  void TearDown() override {
    SetMessageBoxHandler({});
    SetRideMonReplayPrompt({});
    SetRideMonReplayNotice({});
    SetDeviceAlgorithmSimulation(nullptr);
  }
  // Creates the folders on the way and returns the path for direct use. The file closes when the
  // function returns, so its content is written before a dialog reads it.
  QString WriteIni(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  static QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The dialog names its buttons by their decimal control id, so "1" finds the IDOK button. The
  // result is null if there is no such child.
  QPushButton* Button(CVTSettingDlg& dlg, int id) { return dlg.findChild<QPushButton*>(QString::number(id)); }

  std::vector<QString> boxes;
  std::function<int()> onBox;
  QTemporaryDir dir;
};

TEST_F(VTSettingDlgTest, FreshProfileShowsTheDefaults) {
  CVTSettingDlg dlg;
  dlg.SetSettings(ReadVtSettings());
  EXPECT_EQ(dlg.windowTitle(), "Settings VT Algorithms");
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->text(), "200");
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_MAX_TRAVEL_TIME)->text(), "200");
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_RATED_SPEED)->text(), "0");
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_INSPECTION_SPEED)->text(), "0");
  EXPECT_EQ(dlg.Field(1389)->text(), Shown(-0.24));
  EXPECT_EQ(Button(dlg, IDOK)->text(), "Evaluate");
  EXPECT_EQ(Button(dlg, IDCANCEL)->text(), "Cancel");
  EXPECT_EQ(Button(dlg, CVTSettingDlg::IDC_LOAD_INI)->text(), "Use last known INI settings");
}

TEST_F(VTSettingDlgTest, LoadFromIniShowsTheFileAndLeavesItAsItWas) {
  const QString path = WriteIni(dir.filePath("qv.ini"), "[door]\nlast_door_action=0.75\n"
                                                        "[external_hardware]\naps_distance_calc_factor=2.5\n");
  const QByteArray before = FileBytes(path);
  CVTSettingDlg dlg;
  dlg.SetIniPath(path);
  // A typed value that differs from the default, to show that loading replaces entries even where
  // the file has no key for them.
  dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->setText("100");
  Button(dlg, CVTSettingDlg::IDC_LOAD_INI)->click();
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->text(), "200");  // no [control]: the default
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_MANTRAP_TIME)->text(), Shown(0.75));
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_APS_INCREMENT)->text(), Shown(2.5));
  // The default for a key the file lacks is not the one of a fresh profile, which shows 0 here.
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_RATED_SPEED)->text(), "1");
  EXPECT_EQ(dlg.Field(1398)->text(), "-1000");  // weight offset: no group separator
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_TRUE(boxes.empty());

  // A missing file changes nothing and says nothing.
  dlg.SetIniPath(dir.filePath("missing/qv.ini"));
  // 150 is neither the default nor a value from the file read before, so finding it again proves
  // that no field was touched.
  dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->setText("150");
  Button(dlg, CVTSettingDlg::IDC_LOAD_INI)->click();
  EXPECT_EQ(dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->text(), "150");
  EXPECT_TRUE(boxes.empty());
}

// Each case changes one field of otherwise valid defaults, so a refusal can come only from that
// entry. The values stand on both sides of a limit, such as 255 and 256 for field 1377, and "abc"
// covers text that is no number.
TEST_F(VTSettingDlgTest, EvaluateRefusesEntriesOutsideTheirRange) {
  struct CASE {
    int id;
    const char* text;
    bool accepted;
  };
  const CASE cases[] = {
      {CVTSettingDlg::IDC_SAMPLERATE, "0", false},   {CVTSettingDlg::IDC_SAMPLERATE, "400", false},
      {CVTSettingDlg::IDC_SAMPLERATE, "abc", false}, {CVTSettingDlg::IDC_SAMPLERATE, "327", true},
      {CVTSettingDlg::IDC_MAX_TRAVEL_TIME, "0", false}, {CVTSettingDlg::IDC_DOOR_OPEN_POLARITY, "2", false},
      {1377, "256", false},                          {1377, "255", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.text);
    boxes.clear();
    // A new dialog per case, since its result starts as rejected and only an accepted entry
    // changes it.
    CVTSettingDlg dlg;
    dlg.SetSettings(DefaultVtSettings());
    dlg.Field(c.id)->setText(c.text);
    dlg.show();
    Button(dlg, IDOK)->click();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u);
    // The case for field 1377 leaves the sample rate at its default 200; the other accepted case
    // sets it to 327.
    if (c.accepted) EXPECT_EQ(dlg.Settings()[VTS_SAMPLERATE], c.id == 1377 ? 200 : 327);
  }
}

// The replay installed as the program installs it: the dialog and the boxes come up on this
// (the GUI) thread while the evaluation thread waits.
class VTSettingReplayTest : public VTSettingDlgTest {
protected:
  void SetUp() override {
    VTSettingDlgTest::SetUp();
    InstallEvaluationBodies();
    InstallRideMonReplay();
    // The replay looks for its files below this root, in a folder named after the project id: with
    // id 7 the ini is expected under Projects/projdt7.
    g_strDataRoot = dir.path();
    engine.m_nProjectDataId = 7;
    // 20 s at 200 Hz, 4000 samples per axis; the summary must show this duration again.
    const auto n = static_cast<std::uint32_t>(20 * 200);
    ASSERT_TRUE(engine.Allocate(n));
    engine.m_nCountX = engine.m_nCountY = engine.m_nCountZ = n;
    engine.m_dSamplePeriod = 1.0 / 200;
  }
  // Starts the evaluation thread and waits here until it is no longer busy. The call blocks for
  // the whole run, so a test must register its OnModalDialog action beforehand.
  void Run() {
    engine.m_bSimulate = true;
    ASSERT_TRUE(engine.StartEvaluation(1, -1, -1, -1));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !engine.m_bBusy; }));
  }
  CRideEvaluator engine;
};

TEST_F(VTSettingReplayTest, CancelAfterLoadingLeavesProfileAndCounter) {
  const QString ini = WriteIni(dir.filePath("Projects/projdt7/OSTREL/qv.ini"), "[control]\nsamplerate=100\n");
  QString shownRate;
  // The rate is noted inside the callback, as the dialog is gone once Run returns. It proves that
  // the load took effect before Cancel discarded it.
  OnModalDialog([&](QDialog& d) {
    auto& dlg = static_cast<CVTSettingDlg&>(d);
    Button(dlg, CVTSettingDlg::IDC_LOAD_INI)->click();
    shownRate = dlg.Field(CVTSettingDlg::IDC_SAMPLERATE)->text();
    Button(dlg, IDCANCEL)->click();
  });
  Run();
  EXPECT_EQ(shownRate, "100");
  EXPECT_EQ(engine.m_nReplayCount, 0u);
  // Loading fills only the fields; the profile is written on Evaluate, so after Cancel not even
  // the key exists.
  EXPECT_FALSE(QSettings().contains("VT_Settings/Samplerate"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VTSettingReplayTest, EvaluateWritesTheSettingsAndShowsTheSummary) {
  OnModalDialog([&](QDialog& d) {
    auto& dlg = static_cast<CVTSettingDlg&>(d);
    // Typed in the current locale, so that the dialog reads the decimal separator correctly.
    dlg.Field(CVTSettingDlg::IDC_RATED_SPEED)->setText(QLocale().toString(1.6));
    Button(dlg, IDOK)->click();
  });
  Run();
  EXPECT_EQ(engine.m_nReplayCount, 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains(ReplaySummaryRow(947, "20 s"))) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains(ReplaySummaryRow(687, "0"))) << boxes[0].toStdString();
  EXPECT_EQ(ReadVtSettings().Float(VTS_RATED_SPEED), 1.6f);
}

// A view that closes while the run waits for its dialog or a box stops the engine and joins
// the worker from within that dialog's or box's event loop: the worker ends, the join returns.
TEST_F(VTSettingReplayTest, StopWhileTheDialogOrABoxIsUpEndsTheRun) {
  // First case: the stop comes while the settings are still open, so nothing is evaluated and the
  // counter stays at 0.
  OnModalDialog([&](QDialog&) {
    engine.StopEvaluation();
    CloseRideMonReplayDialog();
  });
  Run();
  EXPECT_EQ(engine.m_nReplayCount, 0u);

  OnModalDialog([&](QDialog& d) { static_cast<CVTSettingDlg&>(d).findChild<QPushButton*>("1")->click(); });
  // Second case: the stop comes from within the summary box. The replay has been counted by then,
  // so the counter reaches 1 over both runs.
  onBox = [&] {
    engine.StopEvaluation();
    return IDOK;
  };
  Run();
  EXPECT_EQ(engine.m_nReplayCount, 1u);
  EXPECT_EQ(boxes.size(), 1u);
}

// The real box: a view that closes while the summary is on screen takes the box with it.
TEST_F(VTSettingReplayTest, ABoxOnScreenClosesWithTheView) {
  // Removes the recording handler so that a real box opens and has to be closed.
  SetMessageBoxHandler({});
  bool boxShown = false;
  bool boxStayed = false;
  OnModalDialog([&](QDialog& d) {
    static_cast<CVTSettingDlg&>(d).findChild<QPushButton*>("1")->click();
    // Registered from within the first callback, after the click on Evaluate, so that it acts on
    // the summary box and not on the settings dialog.
    OnModalDialog([&](QDialog& box) {
      boxShown = box.isVisible();
      // What the ride view does when it closes.
      engine.StopEvaluation();
      CloseRideMonReplayDialog();
      // Read directly after the close call: the box must be gone at once, not only when the run
      // has ended.
      boxStayed = box.isVisible();
      if (boxStayed) box.reject();  // a box left up would hold the test
    });
  });
  Run();
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(boxStayed);
  EXPECT_EQ(engine.m_nReplayCount, 1u);
}

}  // namespace
